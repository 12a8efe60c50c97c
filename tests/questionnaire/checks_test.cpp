/*
 * Exercises the checks that a questionnaire runs on itself and its comparisons with another one.
 * Most tests build a document, run a check and compare the findings as one text of type numbers,
 * followed by a colon and the object's name where there is one. The order of findings is part of
 * the expectation. Some checks also repair the document, so later steps in a test can depend on
 * earlier ones.
 */
#include <gmock/gmock.h>

#include "foundation/crc32.h"
#include "foundation/string_table.h"
#include "model/revision.h"
#include "model/survey_tag.h"
#include "model/version.h"
#include "support/document_outlines.h"
#include "support/temporary_folder.h"

namespace velto {
namespace {

using Finding = CQuestionnaireCompatibilityCheckResult;
using Results = CQuestionnaireCompatibilityCheckResultList;
using Type = CompatibilityCheckResultType;
using testing::ElementsAre;

// Takes the check as a member pointer, which covers the const checks that need nothing but a
// result list.
CString Findings(const CQuestionnaire& questionnaire, bool (CQuestionnaire::*check)(Results&) const)
{
    return FindingsOf([&](Results& results) { return (questionnaire.*check)(results); });
}

// Takes the document by non-const reference because the structure check can change it. The one
// switch sets four flags, two of them the opposite way from the other two.
CString StructureFindings(CQuestionnaire& questionnaire, bool strict = true)
{
    return FindingsOf([&](Results& results) {
        return questionnaire.IsQuestionnaireStructureOK(results, !strict, strict, strict, !strict);
    });
}

// The source id is not looked up, so tests can also link to a missing or later question.
void Link(CQuestion& question, int32_t sourceId)
{
    question.SetTypeLiaison(LinkType::All);
    question.SetCodeQuestionSource(sourceId);
}

TEST(CheckFindings, ShowTheirFieldsInEitherLanguage)
{
    Results results;
    const auto text = [&](Type type, uint16_t language) {
        // Every call adds a finding with the same five values, so the expected texts show which of
        // them a message uses: script errors quote 7 and 12, the missing screen quotes the two
        // names.
        Finding& finding = results.Add(type, 7, u"Q5", 3, u"Parent");
        finding.SetScriptError(12);
        return Finding::GetDisplayStringForCompatibilityCheckResultSeverity(&finding, language) + u": " +
               Finding::GetDisplayStringForCompatibilityCheckResult(&finding, language);
    };
    EXPECT_EQ(text(Type::RoutingScriptError, kLanguageEnglish), u"Low: Routing 7 script error 12");
    EXPECT_EQ(text(Type::RoutingScriptError, kLanguageFrench), u"Faible: erreur de script 12 pour le filtre 7");
    EXPECT_EQ(text(Type::ScreenMissing, kLanguageEnglish),
              u"Medium: There is no screen for question 'Q5' in group 'Parent'");
    EXPECT_TRUE(text(Type::ResponseTagRepeated, kLanguageEnglish).EndsWith(u"question is 'Parent' and ID is 3."));
    EXPECT_TRUE(text(Type::CharsetRouting, kLanguageEnglish).StartsWith(u"Low: Survey uses a"));
    // 91 lies just past the types tried below; it has neither a known severity nor a text.
    EXPECT_EQ(text(Type{91}, kLanguageEnglish), u"Unknown: ");
    // A type without a description would leave the text ending right after the severity and its
    // colon.
    for (int type = 1; type <= 90; ++type)
        EXPECT_FALSE(text(Type{type}, kLanguageEnglish).EndsWith(u": ")) << type;
}

TEST(CheckFindings, TravelAsTextAndXml)
{
    Results results;
    results.Add(Type::ShortcutRepeated, 4, u"a \"b\"", 9, u"P").SetScriptError(3);
    CString text;
    results.ToString(text);
    // Reading appends to the list instead of replacing it, so the finding read back is the second
    // one.
    results.FromString(text);
    ASSERT_EQ(results.GetCount(), 2);
    const Finding& read = results.GetAt(1);
    // Quotes in the name survive, but the script error does not: it was set to 3 and reads back as
    // 0.
    EXPECT_EQ(Formatted(u"%d %d %s %d %s %d", read.GetCheckResultType(), read.GetObjectId(), read.GetObjectName(),
                        read.GetParentId(), read.GetParentName(), read.GetScriptError()),
              u"10 4 a \"b\" 9 P 0");

    results.ToXMLString(text);
    EXPECT_TRUE(text.StartsWith(u"<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n\r\n<WarningList>")) << text;
    EXPECT_TRUE(text.Contains(u"<Warning Type=\"10\" Severity=\"4\" ObjectName=\"a &quot;b&quot;\" ParentName=\"P\""))
        << text;
}

TEST(StructureCheck, ReportsEveryFaultInOrderAndRepairsWhatItCan)
{
    SurveyBuilder survey;
    // With no questions at all there is a single finding, 28.
    EXPECT_EQ(StructureFindings(survey.Get()), u"28");
    survey.Language(SurveyBuilder::kFrench);

    CQuestion& first = survey.Multiple(u"P", {u"x", u"y"});
    CQuestion& second = survey.Single(u"B", {u"z"});
    // The two questions link to each other, so the link from P also points forward to a later
    // question.
    Link(first, second.GetCodeQuestion());
    Link(second, first.GetCodeQuestion());
    // More answers than the two responses allow; the check lowers this to 2.
    first.SetNbMaxReponse(10);
    // The shortcut differs from P in case alone and is still reported as repeated, 10.
    CQuestion& number = survey.Numeric(u"p", 5, 5);
    Link(number, 1);
    number.SetMultiple(true);
    // The empty English caption is later filled from the French one.
    number.SetLongCaption(SurveyBuilder::kEnglish, u"");
    number.SetLongCaption(SurveyBuilder::kFrench, u"Combien");
    CQuestion& day = survey.Date(u"my day");
    // Dates count in days and the fraction is the time of day. Both bounds fall on day 10, and the
    // check cuts the lower one to 10.
    day.SetBorneMin(10.25);
    day.SetBorneMax(10.75);
    // No question has the id 99, and Mod has no responses either.
    Link(survey.Single(u"Mod", {}), 99);
    CQuestion& loop = survey.BeginLoop(u"Loop", LoopType::Iteration, {u"same", u"same", u""});
    Link(loop, number.GetCodeQuestion());
    loop.SetLevelLink(true);
    CQuestion& hidden = survey.Open(u"Hidden");
    hidden.SetVisible(false);
    hidden.SetQuota(true);
    survey.End();
    survey.BeginCounterLoop(u"", 0);
    survey.End();
    // The list at the end of the interview stands outside every loop, as does a target that is missing.
    survey.Routing(RoutingType::GoTo, kStartAtEnd, nullptr, &hidden);
    // The structure check does not look into this unfinished script; CheckRoutings reports it at
    // the end of the test as 54.
    survey.Routing(RoutingType::DoNotAsk, first, ScriptTest(u"1 +"));

    EXPECT_EQ(StructureFindings(survey.Get()),
              u"34:P 37:P 37:B 10:p 29:my day 30:Mod 32:Mod 33:Loop 35:Loop 38:Hidden 39:Loop 9 31 11 39 "
              u"41:p 41:my day 44:Mod 46:Loop 45:Loop 40:Hidden 49");
    // These values show what the first run repaired. The second run therefore starts from a
    // changed document and also has its flags reversed, and 10, 29, 30, 32 and 46 no longer
    // appear.
    EXPECT_EQ(first.GetNbMaxReponse(), 2);
    EXPECT_EQ(number.GetLocalisedLongCaption(SurveyBuilder::kEnglish), u"Combien");
    EXPECT_EQ(number.GetTypeLiaison(), LinkType::None);
    EXPECT_FALSE(number.EstMultiple());
    EXPECT_EQ(day.GetBorneMin(), 10);
    EXPECT_TRUE(loop.EstNonReponse());
    // A link to a later question stays for the author to mend.
    EXPECT_EQ(
        StructureFindings(survey.Get(), false),
        u"34:P 37:P 37:B 33:Loop 35:Loop 38:Hidden 39:Loop 9 31 11 39 41:p 41:my day 44:Mod 45:Loop 40:Hidden 49");
    EXPECT_EQ(Findings(survey.Get(), &CQuestionnaire::CheckRoutings), u"62 54 61");
}

TEST(StructureCheck, ComparesEntryCodesAsTheyAreKeyedIn)
{
    // The empty middle code takes part as well: 2, empty, 2 gives two findings where A, empty, A
    // gives one, so the second response counts as 2. Among digits 1 equals 01, but next to the
    // letters AA it is 02 that clashes with the empty code, and 2 does not.
    const std::pair<CStringArray, CString> cases[] = {
        {{u"1", u"", u"01"}, u"48:Q"},  {{u"2", u"", u"2"}, u"48:Q 48:Q"}, {{u"A", u"", u"A"}, u"48:Q"},
        {{u"AA", u"", u"02"}, u"48:Q"}, {{u"AA", u"", u"2"}, u""},         {{u"", u"", u""}, u""},
    };
    for (const auto& [codes, findings] : cases) {
        SurveyBuilder survey;
        CQuestion& question = survey.Single(u"Q", {u"a", u"b", u"c"});
        for (int index = 0; index < 3; ++index)
            question.GetAdrModalite(index)->SetEntryCode(codes[index]);
        EXPECT_EQ(StructureFindings(survey.Get(), false), findings) << codes[0] << codes[2];
    }
}

TEST(StructureCheck, RefusesALinkInsideARotatedChapter)
{
    SurveyBuilder survey;
    CQuestion& chapter = survey.BeginChapter(u"C");
    const CQuestion& source = survey.Single(u"A", {u"x"});
    Link(survey.Single(u"B", {}), source.GetCodeQuestion());
    EXPECT_EQ(StructureFindings(survey.Get(), false), u"");
    // Once the chapter is shuffled, B may be asked before A, whose answers its link needs. In
    // fixed order the same link gave no finding.
    chapter.SetOrdreReponse(RotationType::Random);
    EXPECT_EQ(StructureFindings(survey.Get(), false), u"34:B");
}

TEST(Reachability, FollowsDeletedFlagsUpThePageTree)
{
    SurveyBuilder survey;
    CQuestionnaire& document = survey.Get();
    // The indexes used below follow this order: C is 0, K is 1 and G is 2. C and G are deleted, K
    // is not.
    survey.BeginChapter(u"C").SetDeleted(true);
    survey.Open(u"K");
    survey.Open(u"G").SetDeleted(true);
    survey.End();
    survey.BeginChapter(u"D");
    survey.End();
    GivePages(document);
    // A deleted item is no other's parent, so only the item's own flag counts.
    EXPECT_FALSE(document.IsQuestionReachable(0));
    EXPECT_TRUE(document.IsQuestionReachable(1));
    EXPECT_FALSE(document.IsQuestionReachable(2));

    // Builds a small tree by hand: a merging page holds a page for a question that does not exist,
    // and that page holds a caption. Appending puts an element into the document, adopting gives
    // it its parent.
    CDOMElement& stray = AppendElement(document, CDOMElement::Type::Page);
    stray.SetQuestionId(99);
    stray.RawAdoptChild(-1, &AppendElement(document, CDOMElement::Type::Caption));
    CDOMElement& mergingPage = AppendElement(document, CDOMElement::Type::MergingPage);
    mergingPage.RawAdoptChild(-1, &stray);
    const auto reachable = [&](const CDOMElement* element, bool controlsNeedQuestion) {
        int index = -1;
        document.FindDOMElementByAdr(element, index);
        return document.IsDOMElementReachable(index, controlsNeedQuestion);
    };
    // D is a chapter with nothing to answer, so its control is reachable just when controls may
    // stand without a question.
    const CDOMElement* chapterControl = PageOf(document, u"D").GetChild(0)->GetChild(1);
    EXPECT_TRUE(reachable(PageOf(document, u"K").GetChild(0)->GetChild(0), true));
    // The deleted flag of the question counts for the elements of its page, even when controls
    // need no question.
    EXPECT_FALSE(reachable(PageOf(document, u"G").GetChild(0)->GetChild(0), false));
    EXPECT_FALSE(reachable(chapterControl, true));
    EXPECT_TRUE(reachable(chapterControl, false));
    EXPECT_TRUE(reachable(stray.GetChild(0), true));
    // The flag is set two levels above the caption, so the check has to climb through the page to
    // find it.
    mergingPage.SetDeleted(true);
    EXPECT_FALSE(reachable(stray.GetChild(0), true));
    // An index equal to the count is out of range and answers false.
    EXPECT_FALSE(document.IsDOMElementReachable(document.GetDOMElementCount(), false));
}

TEST(RoutingCheck, ReportsARoutingWithoutAConditionAndGoesOnWithTheOthers)
{
    SurveyBuilder survey;
    const CQuestion& closed = survey.Single(u"Closed", {u"a"});
    // The condition is removed after the routing was made, because a null condition passed to
    // Routing does not leave it without one: the next test passes null and gets no 57.
    survey.Routing(RoutingType::Complete, closed).SetConditionObject(nullptr);
    survey.Routing(RoutingType::Complete, closed, ScriptTest(u"1 +"));
    survey.Routing(RoutingType::Complete, closed, Has(closed, {}));
    const CString findings = Findings(survey.Get(), &CQuestionnaire::CheckRoutings);
    // The first finding must come from the routing without a condition; the others need merely
    // appear somewhere after it.
    EXPECT_EQ(findings.Left(3), u"57 ") << ToUtf8(findings);
    EXPECT_GT(findings.Find(u"54"), 0);
    EXPECT_GT(findings.Find(u"52"), 0);
}

TEST(RoutingCheck, ReportsWhatEachKindOfRoutingLacks)
{
    SurveyBuilder survey;
    const CQuestion& closed = survey.Single(u"Closed", {u"a"});
    const CQuestion& number = survey.Numeric(u"Number");
    const CQuestion& loop = survey.BeginLoop(u"Loop", LoopType::Table, {u"x"});
    const CQuestion& inner = survey.Open(u"Inner");
    survey.End();
    // The argument is unnamed because building the routing, which happens before the body runs, is
    // all that is needed of it. The body then looks at the last routing in the document.
    const auto check = [&](const CFiltre&) {
        const CString findings = Findings(survey.Get(), &CQuestionnaire::CheckRoutings);
        // Deleted routings are skipped by the check, so the next case reports its own findings
        // alone.
        survey.Get().GetAdrFiltre(survey.Get().GetNbreFiltre() - 1)->SetDeleted(true);
        return findings;
    };
    const auto checkCondition = [&](std::unique_ptr<CConditionVirtual> condition) {
        return check(survey.Routing(RoutingType::Complete, closed, std::move(condition)));
    };
    const auto checkAction = [&](RoutingType type, const CQuestion* target = nullptr, const CString& value = {}) {
        // The value serves as script, mail text or code, depending on the type of routing.
        CFiltre& routing = survey.Routing(type, closed, nullptr, target);
        routing.SetValueIfTrue(value);
        return check(routing);
    };

    // Has with response 1 is in order and adds nothing. The other four tests give one finding
    // each, in sequence: no response chosen, bounds reversed from 10 to 5, no upper bound, and a
    // numeric test on an open question.
    EXPECT_EQ(
        checkCondition(Block(
            BlockLogicType::Or, Has(closed, {}), Has(closed, {1}), NumericTest(number, ConditionType::Between, 10, 5),
            NumericTest(number, ConditionType::Between, 10), NumericTest(inner, ConditionType::Less, 1))),
        u"52 59 58 57");
    // Four findings for five scripts: empty, unfinished, a list and a text are refused in that
    // order, while the comparison at the end is accepted.
    EXPECT_EQ(checkCondition(Block(BlockLogicType::And, ScriptTest(u""), ScriptTest(u"1 +"), ScriptTest(u"{1;2}"),
                                   ScriptTest(u"\"a\""), ScriptTest(u"^2^ > 1"))),
              u"53 54 55 56");
    EXPECT_EQ(checkAction(RoutingType::GoTo), u"");
    // Inner lies inside a loop and the routing starts outside it, so it cannot be jumped to.
    EXPECT_EQ(checkAction(RoutingType::GoTo, &inner), u"62");
    EXPECT_EQ(checkAction(RoutingType::DoNotAsk), u"61");
    EXPECT_EQ(checkAction(RoutingType::GoToWithoutSaving, nullptr, u"22"), u"63");
    EXPECT_EQ(checkAction(RoutingType::GoToIncomplete, nullptr, u"21"), u"");
    // Both the target and the script are reported. With a numeric target and an empty value, as in
    // the next line, there is nothing to report, although an empty script as a condition gives 53.
    EXPECT_EQ(checkAction(RoutingType::SetValue, &loop, u"1 +"), u"66 54");
    EXPECT_EQ(checkAction(RoutingType::SetValue, &number), u"");
    EXPECT_EQ(checkAction(RoutingType::IgnoreResponses, &closed), u"65");
    EXPECT_EQ(checkAction(RoutingType::Message), u"64");
    EXPECT_EQ(checkAction(RoutingType::Query), u"67 68");
    EXPECT_EQ(checkAction(RoutingType::ChangeLanguage), u"70");
    EXPECT_EQ(checkAction(RoutingType::SendMail, nullptr, u"To = \"a@b.c\" "), u"72");
    EXPECT_EQ(checkAction(RoutingType::ChangeVersion), u"73");
    EXPECT_EQ(checkAction(RoutingType::StartRecording), u"74");
    EXPECT_EQ(checkAction(RoutingType{29}), u"75");
    // For a routing that starts at the end, the test without a response is not reported; elsewhere
    // it gives 52.
    EXPECT_EQ(check(survey.Routing(RoutingType::GoTo, kStartAtEnd, Has(closed, {}), &inner)), u"62");

    // The routing starts at question 99, which does not exist.
    CFiltre& lost = survey.Routing(RoutingType::GoTo, 99, nullptr, &number);
    lost.SetAfter(false);
    lost.SetOnError(true);
    EXPECT_EQ(check(lost), u"51 60");

    // Comes last because the cleanup in check deletes routings, not resources. All earlier
    // routings are deleted by now, so the module whose script is cut short is the sole finding,
    // listed by its name.
    const auto module = std::make_shared<CMediaResource>();
    module->SetType(ResourceType::Duz);
    module->SetName(u"Broken");
    module->SetFile(CQuestionnaire::GetMemoryFromScript(u"Module ("));
    survey.Get().AddResource(module);
    EXPECT_EQ(Findings(survey.Get(), &CQuestionnaire::CheckRoutings), u"85:Broken");
}

TEST(SingleChecks, FindMissingContentAndPages)
{
    SurveyBuilder survey;
    CQuestionnaire& document = survey.Get();
    // The hidden chapter and the question inside it share the shortcut C, and the loop has neither
    // a shortcut nor any content.
    survey.BeginChapter(u"C").SetVisible(false);
    survey.Open(u"C");
    survey.BeginLoop(u"", LoopType::Table, {u"x"});
    survey.End();
    survey.End();
    EXPECT_EQ(Findings(document, &CQuestionnaire::CheckStructure), u"10:C 9 11 12");

    Results results;
    // The result is true even though a finding was added, so it does not mean that nothing was
    // found.
    EXPECT_TRUE(document.CheckScreenGeneration(results));
    EXPECT_EQ(results.GetAt(0).GetCheckResultType(), Type::NoScreens);
    EXPECT_EQ(Findings(document, &CQuestionnaire::CheckDOMElements), u"13");

    survey.Open(u"Two");
    survey.Open(u"Three");
    GivePages(document);
    // Added after GivePages, so that this question has no page.
    survey.Open(u"None");
    // The page of Two gets a second container, and the container of Three an extra caption.
    PageOf(document, u"Two").RawAdoptChild(-1, &AppendElement(document, CDOMElement::Type::Container));
    PageOf(document, u"Three").GetChild(0)->RawAdoptChild(-1, &AppendElement(document, CDOMElement::Type::Caption));
    EXPECT_EQ(Findings(document, &CQuestionnaire::CheckScreenGeneration), u"14:None");
    EXPECT_EQ(Findings(document, &CQuestionnaire::CheckDOMElements), u"76:Two 77:Three 14:None");
}

TEST(SingleChecks, FindForeignLanguagesAndTags)
{
    SurveyBuilder survey;
    CQuestionnaire& document = survey.Get();
    survey.Language(0x7777);
    CQuestion& question = survey.Single(u"Q", {u"a"});
    question.GetAdrModalite(0)->SetLocalisedLongCaption(1031, u"de");
    // This language is not among the findings: of the two question texts in undeclared languages
    // just the first, 1031, is reported. The custom message in 1033 is reported as well.
    survey.Open(u"Later").SetLongCaption(1040, u"it");
    document.SetCustomErrorMessage(1033, 5, u"us");
    Results results;
    EXPECT_FALSE(document.CheckLanguages(results));
    CString found;
    // The object id of these findings is the language code; 0x7777 shows as 30583.
    for (const Finding& finding : results)
        found.AppendFormat(u"%d:%d ", finding.GetCheckResultType(), finding.GetObjectId());
    EXPECT_EQ(found, u"84:30583 88:1031 88:1033 ");

    document.GetAdrTag(document.AddTag(std::make_unique<CSurveyTag>()))->SetCaption(CString(u't', 255));
    // Tag 1 exists, 8 and 9 do not. An unknown tag is reported for each use and a repetition once
    // per object: one 86 and one 89 for the question, two 87 and one 90 for the response.
    question.SetTags({1, 1, 8});
    question.GetAdrModalite(0)->SetTags({9, 9});
    question.SetVersions({4});
    EXPECT_EQ(Findings(document, &CQuestionnaire::CheckTags), u"86:Q 89:Q 87:a 87:a 90:a");
    document.GetAdrVersion(document.AddVersion(std::make_unique<CVersion>()))->SetShortCaption(CString(u'v', 256));
    // The name in the finding is 256 units long, so the comparison stops at its first letter.
    EXPECT_EQ(Findings(document, &CQuestionnaire::CheckVersions).Left(4), u"83:v");
    document.CheckTagAndVersions();
    // The maxima rise to the highest codes in use, 9 and 4, although no tag or version with these
    // codes exists.
    EXPECT_EQ(std::pair(document.GetCodeTagMax(), document.GetCodeVersionMax()), std::pair(9, 4));
}

TEST(SingleChecks, ListTheResourcesWhoseFilesHaveChanged)
{
    const TemporaryFolder folder;
    CQuestionnaire document;
    for (const CString& path : {folder.Write(u"same", "abc"), folder.Write(u"other", "abd"), folder.Write(u"new", "x"),
                                folder.PathOf(u"gone")})
        document.GetAdrResource(document.AddResource(std::make_shared<CMediaResource>()))->SetPath(path);
    // Checksums are given for the first two files alone. The second has other contents and is
    // listed, the third exists without a checksum and is not, and the fourth is listed because its
    // file is missing.
    const uint32_t checksum = CCrc32::CalcCrc32("abc", 3);
    // The 77 has to vanish, which shows that the check empties the list first.
    std::vector<int32_t> changed{77};
    EXPECT_FALSE(document.CheckResources({{1, checksum}, {2, checksum}}, changed));
    EXPECT_THAT(changed, ElementsAre(2, 4));
}

TEST(SingleChecks, RenumberRepeatedIds)
{
    SurveyBuilder survey;
    CQuestionnaire& document = survey.Get();
    survey.Single(u"A", {u"a", u"b"}).GetAdrModalite(1)->SetCode(40);
    CQuestion& repeat = survey.Single(u"B", {u"c"});
    // Question and response of B now repeat the ids of A, hence the 2 changes counted below. New
    // ids go above the highest so far: the response gets 41 after 40, and the question gets 3, not
    // its former 2.
    repeat.SetCodeQuestion(1);
    repeat.GetAdrModalite(0)->SetCode(1);
    EXPECT_EQ(document.CheckQuestionAndResponseIDs(), 2);
    EXPECT_EQ(ResponseId(repeat, 1), 41);
    int index = -1;
    EXPECT_TRUE(document.FindQuestionById(1, index) && index == 0);
    EXPECT_TRUE(document.FindQuestionById(3, index) && index == 1);

    // The second 5 is the repeat; it becomes 8, one above the highest id, 7.
    for (const int32_t id : {5, 7, 5})
        AppendElement(document, CDOMElement::Type::Page).SetId(id);
    EXPECT_EQ(document.CheckDOMElementsIDs(), 1);
    EXPECT_EQ(document.GetDOMElement(2).GetId(), 8);
}

TEST(Compatibility, ComparesRevisionHistories)
{
    const auto findings = [](const std::vector<double>& own, const std::vector<double>& other) {
        CQuestionnaire documents[2];
        for (const auto& [document, seconds] : {std::pair(&documents[0], own), std::pair(&documents[1], other)}) {
            // Dates count in days, so a second is 1/86400. The fixed day 40000 keeps the two
            // histories comparable.
            for (const double second : seconds)
                document->AddRevision(std::make_unique<CRevision>(document->GetRevisionCount() + 1, u"",
                                                                  COleDateTime(40000 + second / 86400), u""));
        }
        return FindingsOf(
            [&](Results& results) { return documents[0].IsRevisionHistoryCompatibleWith(documents[1], results); });
    };
    // The first revisions have to agree: none at all, or 10 against 15, gives 5 even if later ones
    // match.
    EXPECT_EQ(findings({}, {}), u"5");
    // The other document may have further revisions, but lacking one that this document has gives
    // 6.
    EXPECT_EQ(findings({10, 20}, {10, 20, 30}), u"");
    EXPECT_EQ(findings({10, 20, 30}, {10, 20}), u"6");
    // A difference of 0.3 seconds passes as the same time, 0.7 seconds does not.
    EXPECT_EQ(findings({10, 20}, {10, 20.3}), u"");
    EXPECT_EQ(findings({10, 20}, {10, 20.7}), u"17");
    EXPECT_EQ(findings({10, 20}, {15, 20}), u"5");
    EXPECT_EQ(findings({10}, {15}), u"5");
}

TEST(Compatibility, NoticesChangesThatEndangerAnswers)
{
    SurveyBuilder survey;
    survey.BeginLoop(u"Loop", LoopType::Preliminary, {u"x", u"y"});
    survey.Open(u"Inner");
    survey.End();
    survey.Single(u"Closed", {u"a"});
    const CQuestionnaire& own = survey.Get();
    CQuestionnaire other;
    other = own;
    EXPECT_TRUE(own.WouldGenerateSameMasque(other));
    EXPECT_TRUE(own.VerifyStructureChangesCompatibleWithQuota(other));

    other.GetAdrQuestion(0)->AddModalite(std::make_unique<CModalite>());
    // The comparison has a direction: the other document may have an additional response, but not
    // lack one. The quota check is stricter and refuses the addition.
    EXPECT_TRUE(own.WouldGenerateSameMasque(other));
    EXPECT_FALSE(other.WouldGenerateSameMasque(own));
    EXPECT_FALSE(own.VerifyStructureChangesCompatibleWithQuota(other));

    Named(other, u"Inner").SetAnonymity(AnonymityType::Anonymous);
    Named(other, u"Closed").SetTypeQuestion(QuestionType::Numeric);
    Named(other, u"Closed").SetIndent(2);
    GivePages(other);
    // The added response is not reported here. The leading 5 is the finding for histories without
    // a common first revision, and 78 belongs to the changed anonymity of Inner.
    EXPECT_EQ(FindingsOf([&](Results& results) { return own.IsCompatibleWith(other, true, results); }),
              u"5 78:Inner 15:Closed 16:Closed");
    // This check has a direction too, with its own type number and version text for each side.
    EXPECT_EQ(FindingsOf([&](Results& results) { return own.IsFileVersionCompatibleWith(other, &results); }),
              u"18:6.4");
    EXPECT_EQ(FindingsOf([&](Results& results) { return other.IsFileVersionCompatibleWith(own, &results); }),
              u"19:5.6");
}

}  // namespace
}  // namespace velto
