/*
 * Checks that an interview survives being written out and read in again, as XML, as panel or web
 * data, and as JSON. Typically a survey is built in code and prepared, a walker answers it, and
 * the exported text is loaded into a second interview over the same survey. Answers, states and
 * layout are flattened into strings, so that one comparison covers a whole interview. Answers to
 * loops are stored before the values inside them, because an entry in a loop has no item until its
 * loop is answered.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <tuple>

#include "foundation/property_list.h"
#include "platform/markup.h"
#include "quota/quota.h"
#include "support/interview_walker.h"
#include "support/printers.h"
#include "support/survey_builder.h"

namespace velto {
namespace {

// Each call writes into a new CMarkup, so two exports of one interview never run together.
CString XmlOf(const CMasqueSaisie& interview, bool anonymise = false)
{
    CMarkup xml;
    interview.ToXml(xml, anonymise);
    return xml.GetDoc();
}

/// Gives the errors as "code message;".
CString LoadXml(CMasqueSaisie& interview, const CString& text)
{
    // The parser has to stand on the root element before FromXml is called.
    CMarkup xml(text);
    EXPECT_TRUE(xml.FindElem(u"Interview"));
    EntryErrorList errors;
    // True is expected even when errors are listed: a value that is refused is reported and
    // reading goes on. The test with random damage calls FromXml directly, because there either
    // result will do.
    EXPECT_TRUE(interview.FromXml(xml, errors));
    CString report;
    // Only negative codes are shown with their message. A code from zero up appears as "5
    // refused;", so the tests do not depend on its wording.
    for (const auto& error : errors)
        report.AppendFormat(u"%d %s;", error->GetCode(), error->GetCode() < 0 ? error->GetMessage() : u"refused");
    return report;
}

CString Answers(const CMasqueSaisie& interview)
{
    // The bar ends an answer instead of separating two, so empty entries stay countable: 1,
    // nothing and 2 give "1||2|".
    CString answers;
    for (int position = 0; position < interview.GetNbreReponse(); ++position)
        answers += interview.GetReponse(position).GetReponse() + u'|';
    return answers;
}

/// The entry states, with "a" for answered whether or not it is to be asked again.
CString States(const CMasqueSaisie& interview)
{
    // Any other state is shown as its enumerator value, so "000aa" stands for three entries in
    // state 0 followed by two answered ones.
    CString states;
    for (int position = 0; position < interview.GetNbreReponse(); ++position) {
        const EntryState state = interview.GetReponse(position).GetTypeReponse();
        if (state == EntryState::Answered || state == EntryState::AskAgain)
            states += u'a';
        else
            states.AppendFormat(u"%d", static_cast<int>(state));
    }
    return states;
}

/// A chapter, a table loop inside a preliminary one, a counter loop and a last question.
void BuildLoops(SurveyBuilder& survey)
{
    // Chapters and loops take an entry of their own, so Intro is at position 0 and Name at
    // position 1.
    survey.BeginChapter(u"Intro");
    survey.Open(u"Name");
    survey.Date(u"Born");
    survey.End();
    survey.BeginLoop(u"Brands", LoopType::Preliminary, {u"A", u"B", u"C"}).SetArret(true);
    survey.BeginLoop(u"Aspects", LoopType::Table, {u"Taste", u"Price"});
    survey.Numeric(u"Score");
    survey.End();
    survey.End();
    survey.BeginCounterLoop(u"Children", 2).SetArret(true);
    survey.Multiple(u"Toys", {u"Ball", u"Doll"});
    survey.End();
    survey.Numeric(u"Last");
    survey.Screens();
}

// The answers follow the order of asking. After Name and Born, "3;1" chooses two brands, and two
// aspects for each make the four scores 1 to 4. Then "2" children are given toys with "2;1" and
// "2". The table loop itself is not answered, and Last is left open as the current question.
void AnswerLoops(InterviewWalker& walk)
{
    // The name holds a leading blank, markup characters and a line break, which are altered or
    // break the document if the XML is not escaped.
    for (const CString answer : {u" <a & b>\r\n", u"01/02/2003", u"3;1", u"1", u"2", u"3", u"4", u"2", u"2;1", u"2"})
        walk.Answer(answer);
}

TEST(InterviewXml, CarriesAnswersThroughEveryKindOfLoop)
{
    SurveyBuilder survey;
    BuildLoops(survey);
    InterviewWalker walk(survey.Prepare(), 77);
    AnswerLoops(walk);
    ASSERT_EQ(walk.Current(), u"Last");
    walk.Entry(u"Intro").SetDuration(3);
    walk.Entry(u"Name").SetDuration(12.5);
    walk->SetAgentId(12);
    // The last id is not expected to travel: 5 is set here, yet the interview that was read gives
    // -1.
    walk->SetLastId(5);
    // The resolution goes in as text and is read back as a number, 800 for the horizontal one.
    walk->SetWebResolution(u"screen-width:800");
    walk->SetLatitude(48.85);
    walk->SetStartTime(COleDateTime(2021, 3, 4, 5, 6, 7));

    CMasqueSaisie read(&survey.Get());
    EXPECT_EQ(LoadXml(read, XmlOf(walk.Interview())), u"");
    EXPECT_EQ(Answers(read), Answers(walk.Interview()));
    EXPECT_EQ(read.GetCurrentPositionAsString(), u"Last");
    // The duration of a chapter is kept like that of a question: position 0 is Intro and position
    // 1 is Name.
    EXPECT_EQ(read.GetReponse(0).GetDuration(), 3);
    EXPECT_EQ(read.GetReponse(1).GetDuration(), 12.5);
    EXPECT_EQ(read.GetSeed(), 77);
    EXPECT_EQ(read.GetLastId(), -1);
    EXPECT_EQ(read.GetAgentId(), 12);
    EXPECT_EQ(read.GetResolutionX(), 800);
    EXPECT_EQ(read.GetLatitude(), 48.85);
    EXPECT_TRUE(read.GetGUID() == walk->GetGUID());
    EXPECT_EQ(read.GetStartTime().Format(u"%Y-%m-%d %H:%M:%S"), u"2021-03-04 05:06:07");
    EXPECT_EQ(read.GetQuota().GetMaximumTargetCount(false), 1000);
}

// A reader that does not know the mark takes the value for an answer, as it always did.
TEST(InterviewXml, CarriesTheValuesThatNoCommittedPageGave)
{
    SurveyBuilder survey;
    BuildLoops(survey);
    InterviewWalker walk(survey.Prepare(), 77);
    AnswerLoops(walk);
    walk.Entry(u"Born").SetFromUncommittedPage(true);
    const CString xml = XmlOf(walk.Interview());
    // Replace changes the string in place and returns the number of hits, so the marks are counted
    // on a copy and xml stays whole for the load below.
    CString marks = xml;
    EXPECT_EQ(marks.Replace(u" Uncommitted=", u""), 1) << xml;

    CMasqueSaisie read(&survey.Get());
    EXPECT_EQ(LoadXml(read, xml), u"");
    EXPECT_EQ(Answers(read), Answers(walk.Interview()));
    for (int position = 0; position < read.GetNbreReponse(); ++position)
        EXPECT_EQ(read.GetReponse(position).IsFromUncommittedPage(), position == walk.Position(u"Born")) << position;
    // After going back to the start, the first entry to ask is Born and not Name: a committed
    // answer is passed over, while a marked value has to be asked again.
    read.ReculerUpToExactly(0);
    EXPECT_EQ(read.GetFirstEntryToAsk(), walk.Position(u"Born"));
}

// The damaged texts have no expected result. The test passes when reading them, and writing out
// whatever was read, ends without a crash or an uncaught exception.
TEST(InterviewXml, SurvivesRandomDamage)
{
    SurveyBuilder survey;
    BuildLoops(survey);
    InterviewWalker walk(survey.Prepare(), 77);
    AnswerLoops(walk);
    // A typed text is added so that the damage can also hit the part of the XML that holds such
    // texts.
    walk->AddSemiOpen(&survey.Get().GetQuestion(1), u"typed");
    // The characters are copied while the string returned by XmlOf still exists; a view kept
    // beyond this statement would dangle.
    const std::u16string xml(XmlOf(walk.Interview()).View());
    // Besides single characters there are numbers at the edge of their range and whole tags, so
    // damage can also strike the structure of loops and items.
    const std::u16string pieces[] = {u"<",
                                     u">",
                                     u"/",
                                     u"\"",
                                     u"=",
                                     u"0",
                                     u"-1",
                                     u"2147483647",
                                     u"<Loop QuestionId=\"7\">",
                                     u"<Item iteration=\"2\">",
                                     u"</Item>"};
    // The fixed seed repeats the same damage on every run with one standard library. Another
    // library may draw other numbers, since the distributions are not specified exactly.
    std::mt19937 random(5);
    for (int round = 0; round < 1000; ++round) {
        std::u16string damaged = xml;
        // The first change can cut the text down to nothing. Without the test for empty, size() -
        // 1 below would wrap round to the largest size_t.
        for (int change = std::uniform_int_distribution(1, 2)(random); change > 0 && !damaged.empty(); --change) {
            const size_t at = std::uniform_int_distribution<size_t>(0, damaged.size() - 1)(random);
            // The length may reach beyond the end, where erase and substr simply stop, and a
            // length of 0 leaves the text as it is.
            const size_t length = std::uniform_int_distribution<size_t>(0, 8)(random);
            switch (std::uniform_int_distribution(0, 3)(random)) {
            case 0: damaged.replace(at, 1, pieces[random() % std::size(pieces)]); break;
            case 1: damaged.erase(at, length); break;
            case 2: damaged.insert(at, damaged.substr(at, length)); break;
            default: damaged.resize(at); break;
            }
        }
        CMarkup parsed(damaged);
        if (!parsed.FindElem(u"Interview"))
            continue;
        CMasqueSaisie read(&survey.Get());
        EntryErrorList errors;
        read.FromXml(parsed, errors);
        // Writing the result out again walks through everything that was loaded, so a half-filled
        // interview has to be consistent enough for export.
        XmlOf(read);
    }
}

// Question ids count up in building order, from Intro as 1 to Why as 6. Response codes run on from
// one question to the next: Ball and Doll are 1 and 2, Zoo and Park are 3 and 4.
TEST(InterviewXml, ReportsWhatHasNoPlaceAndReadsOn)
{
    SurveyBuilder survey;
    survey.BeginChapter(u"Intro");
    survey.End();
    survey.Multiple(u"Toys", {u"Ball", u"Doll"});
    survey.BeginCounterLoop(u"Children", 1);
    survey.Numeric(u"Age", 0, 20);
    survey.End();
    survey.BeginLoop(u"Visits", LoopType::Iteration, {u"Zoo", u"Park"}).SetNbMaxReponse(1);
    survey.Open(u"Why");
    survey.End();

    CMasqueSaisie interview(&survey.Prepare());
    // Errors come in document order. Of the four values for Toys, 9 is reported and 2 is kept.
    // Children allows one item, so iteration 2 is invalid, and Age refuses 21 as above 20. Visits
    // has room for one item: code 1 belongs to Toys, the item without an id is passed over
    // silently, and 4 takes the place, so the text for item 3 has nowhere to go.
    EXPECT_EQ(LoadXml(interview, uR"(<Interview>
        <Answer QuestionId="4711"><Value>1</Value></Answer>
        <Answer QuestionId="1"/>
        <Answer QuestionId="2"><Value>9</Value><Value>NSP</Value><Value>-100001</Value><Value>2</Value></Answer>
        <Loop QuestionId="3">
            <Item iteration="2"/>
            <Item iteration="1"><Answer QuestionId="4"><Value>21</Value></Answer></Item>
        </Loop>
        <Loop QuestionId="5">
            <Item modalityId="1"/><Item/><Item modalityId="4"/>
            <Item modalityId="3"><Answer QuestionId="6"><Value>late</Value></Answer></Item>
        </Loop></Interview>)"),
              u"-1 Unknown question ID: 4711;-4 Data for question Intro is a chapter;"
              u"-2 Unknown modality 9 in question ID 2;-3 Invalid loop item ID: 2;"
              u"5 refused;-3 Invalid loop item ID: 1;"
              u"-5 No data location for question Why;");
    // The six entries are Intro without an answer, Toys 2, Children 1, Age empty after the
    // refusal, Visits 4 and Why empty.
    EXPECT_EQ(Answers(interview), u"|2|1||4||");
}

// "Don't know" is stored as -1 and no response as an empty text. Both count as answered, so the
// states have to be compared as well as the answers.
TEST(InterviewXml, KeepsADontKnowAnswerApartFromNone)
{
    SurveyBuilder survey;
    survey.Single(u"Drink", {u"Tea", u"Coffee"}).SetNonReponse(true);
    survey.Multiple(u"Moments", {u"Morning", u"Evening"}).SetNonReponse(true);
    survey.Single(u"Brand", {u"A", u"B"});
    survey.Single(u"Snack", {u"Cake"}).SetNonReponse(true);
    survey.Multiple(u"Places", {u"Home", u"Work"}).SetNonReponse(true);
    InterviewWalker walk(survey.Prepare());
    for (const CString answer : {u"-1", u"-1", u"2", u"", u""})
        walk.Answer(answer);
    // The walker was given 2 for Brand but the entry holds a code: Drink and Moments use up 1 to
    // 4, so the second brand is 6.
    ASSERT_EQ(Answers(walk.Interview()), u"-1|-1|6|||");

    CMasqueSaisie read(&survey.Get());
    EXPECT_EQ(LoadXml(read, XmlOf(walk.Interview())), u"");
    EXPECT_EQ(Answers(read), Answers(walk.Interview()));
    EXPECT_EQ(States(read), u"aaaaa");
    // Without "don't know", the value stands for no response.
    EXPECT_EQ(LoadXml(read, uR"(<Interview><Answer QuestionId="3"><Value>NSP</Value></Answer></Interview>)"),
              u"27 refused;");
    // An empty value is no response wherever "don't know" is allowed.
    EXPECT_EQ(LoadXml(read, uR"(<Interview><Answer QuestionId="4"><Value/></Answer>)"
                            uR"(<Answer QuestionId="5"><Value/></Answer></Interview>)"),
              u"");
    // A load replaces the whole interview. The earlier -1 and 6 are gone, and only the two
    // questions named in the last text count as answered.
    EXPECT_EQ(Answers(read), u"|||||");
    EXPECT_EQ(States(read), u"000aa");
}

// In these answers -1 leaves the iteration loop and 0 means no cars. The layout shows the item
// after a colon, and iterations that were not used stay in it without one, as in "Trips:2 Nights:2
// Trips:  Nights".
TEST(InterviewXml, KeepsWhereTheRespondentLeftALoop)
{
    SurveyBuilder survey;
    survey.BeginLoop(u"Trips", LoopType::Iteration, {u"Sea", u"Hills", u"Town"});
    survey.Numeric(u"Nights");
    survey.End();
    survey.BeginCounterLoop(u"Cars", 2);
    survey.Numeric(u"Price");
    survey.End();
    survey.Numeric(u"Last");
    survey.Prepare();
    // Left at once, left after one item, and every item taken.
    const struct {
        std::vector<CString> answers;
        CString layout;
    } cases[] = {
        {{u"-1", u"0"}, u"Trips:  Nights Trips:  Nights Trips:  Nights Cars Price Cars Price Last"},
        {{u"2", u"3", u"-1", u"1", u"9"},
         u"Trips:2 Nights:2 Trips:  Nights Trips:  Nights Cars Price:1 Cars Price Last"},
        {{u"3", u"1", u"1", u"2", u"2", u"4", u"0"},
         u"Trips:3 Nights:3 Trips:1 Nights:1 Trips:2 Nights:2 Cars Price Cars Price Last"},
    };
    for (const auto& [answers, layout] : cases) {
        InterviewWalker walk(survey.Get());
        for (const CString& answer : answers)
            walk.Answer(answer);
        ASSERT_EQ(walk.Current(), u"Last") << ToUtf8(walk.Layout());
        EXPECT_EQ(walk.Layout(), layout);

        // The copy is opened as a walker too, because the layout and the current question are
        // compared along with the answers.
        InterviewWalker read(survey.Get());
        EXPECT_EQ(LoadXml(read.Interview(), XmlOf(walk.Interview())), u"") << ToUtf8(walk.Layout());
        EXPECT_EQ(Answers(read.Interview()), Answers(walk.Interview())) << ToUtf8(walk.Layout());
        EXPECT_EQ(read.Layout(), layout);
        EXPECT_EQ(read.Current(), u"Last");
        // A counter loop answered 0 keeps no text, but it was answered all the same.
        EXPECT_EQ(States(read.Interview()), States(walk.Interview())) << ToUtf8(walk.Layout());
        EXPECT_EQ(read->GetNumericValueFromEntry(read.Position(u"Cars"), false),
                  walk->GetNumericValueFromEntry(walk.Position(u"Cars"), false));
    }
}

TEST(InterviewXml, KeepsTypedTextsUnlessTheyAreAnonymised)
{
    SurveyBuilder survey;
    CQuestion& illness = survey.Single(u"Illness", {u"None"});
    illness.SetSemiOuverte(true);
    illness.SetAnonymity(AnonymityType::Anonymous);
    InterviewWalker walk(survey.Prepare());
    std::unique_ptr<CMasqueEntryError> error;
    // A typed text is stored as its code with the sign turned. The first text gets 100001, so the
    // answer becomes -100001.
    walk->StockerReponseModalite(0, true, std::vector{-walk->AddSemiOpen(&illness, u"gout")}, error);
    walk.Entry(u"Illness").SetDuration(4);

    CMasqueSaisie read(&survey.Get());
    EXPECT_EQ(LoadXml(read, XmlOf(walk.Interview())), u"");
    EXPECT_EQ(Answers(read), u"-100001|");
    EXPECT_EQ(read.GetSemiOpens().at(0)->GetLongCaption(SurveyBuilder::kEnglish), u"gout");
    // Numbering goes on from the texts that were loaded: gout keeps 100001, so flu gets 100002.
    EXPECT_EQ(read.AddSemiOpen(&illness, u"flu"), 100002);

    const CString anonymised = XmlOf(walk.Interview(), true);
    EXPECT_FALSE(anonymised.Contains(u"gout"));
    EXPECT_EQ(LoadXml(read, anonymised), u"");
    // An answer without its typed text would point at nothing, so the entry is to be asked again,
    // while the time spent on it is kept.
    EXPECT_EQ(read.GetReponse(0).GetTypeReponse(), EntryState::ToAsk);
    EXPECT_EQ(read.GetReponse(0).GetDuration(), 4);
}

TEST(InterviewXml, GivesNoTypedTextACodeThatIsInUse)
{
    SurveyBuilder survey;
    CQuestion& illness = survey.Single(u"Illness", {u"None"});
    InterviewWalker walk(survey.Prepare());
    walk->AddSemiOpen(&illness, u"gout");
    const CString xml = XmlOf(walk.Interview());
    ASSERT_TRUE(xml.Contains(u"\"100001\""));

    // The quotes are part of the pattern, so only a whole attribute value is exchanged and not
    // digits within a longer one. The work is done on a copy, which leaves xml ready for the next
    // call.
    const auto withCode = [&xml](std::u16string_view code) {
        CString changed = xml;
        changed.Replace(u"\"100001\"", code);
        return changed;
    };
    CMasqueSaisie read(&survey.Get());
    LoadXml(read, withCode(u"\"100007\""));
    // The next code is one above the code that was loaded, so 100007 leads to 100008.
    EXPECT_EQ(read.AddSemiOpen(&illness, u"flu"), 100008);
    LoadXml(read, withCode(u"\"2147483647\""));
    // 2147483647 is the largest 32-bit integer, so no higher code exists and adding a text has to
    // throw instead of wrapping round.
    EXPECT_THROW(read.AddSemiOpen(&illness, u"flu"), CInvalidArgException);
}

// Returns the question it was given, so that it can be wrapped around the call that builds it.
// Since the question hides once imported, EstVisible tells a test whether a value was taken.
CQuestion& Imported(CQuestion& question, const CString& key, ImportType origin = ImportType::Panel)
{
    question.SetTypeImportation(origin);
    question.SetChaineImportation(key);
    question.SetInvisibleWhenImported(true);
    return question;
}

TEST(ImportedData, NamesResponsesByCaptionPositionOrEntryCode)
{
    struct Case {
        ClosedImportType type;
        CString given;
        CString stored;
        CString exported;
        EntryState state;
    };
    // Letter case is ignored, for Cyrillic too. Names that match nothing are dropped and the
    // others keep their order: "2,9,1" on two responses is stored as "2;1" and exported as "2, 1".
    // When nothing matches, the state differs: a position that is no number gives AskAgain, an
    // unknown caption ToAsk.
    const Case cases[] = {
        {ClosedImportType::ByCaption, u"BLUE", u"2", u"Blue", EntryState::AskAgain},
        {ClosedImportType::ByCaption, u"Pink", u"", u"", EntryState::ToAsk},
        {ClosedImportType::ByCaption, u"blue, Pink, red", u"2;1", u"Blue, Red", EntryState::AskAgain},
        {ClosedImportType::ByPosition, u"2,9,1", u"2;1", u"2, 1", EntryState::AskAgain},
        {ClosedImportType::ByPosition, u"x", u"", u"", EntryState::AskAgain},
        {ClosedImportType::ByEntryCode, u"Ж,r", u"2;1", u"ж, R", EntryState::AskAgain},
        // The entry code of "don't know".
        {ClosedImportType::ByEntryCode, u"1", u"", u"", EntryState::ToAsk},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.given);
        SurveyBuilder survey;
        CQuestion& colour = Imported(survey.Multiple(u"Colour", {u"Red", u"Blue"}), u"c");
        colour.SetClosedImportationType(each.type);
        colour.SetNonReponse(true);
        colour.GetAdrModalite(0)->SetEntryCode(u"R");
        colour.GetAdrModalite(1)->SetEntryCode(u"ж");
        InterviewWalker walk(survey.Prepare());

        CPropertyList list;
        list.SetProperty(u"c", each.given);
        walk->SetPanelData(list);
        EXPECT_EQ(walk.Entry(u"Colour").GetReponse(), each.stored);
        EXPECT_EQ(walk.State(u"Colour"), each.state);
        // The question is hidden only if a value was stored; otherwise the respondent still has to
        // see it.
        EXPECT_EQ(walk.Entry(u"Colour").EstVisible(), each.stored.IsEmpty());
        walk->GetPanelData(list);
        // The export goes into the list that held the given value and must overwrite it, with an
        // empty text when nothing was stored.
        EXPECT_EQ(list.GetPropertyString(u"c", u"missing"), each.exported);
    }
}

TEST(ImportedData, ReadsBackItsOwnExportByEntryCode)
{
    // Codes with blanks around them, and codes that differ in letter case only.
    const CStringArray codeSets[] = {
        {u"A", u"B", u"C"}, {u"11", u"12", u"13"}, {u" A", u"B ", u"C"}, {u"a", u"A", u"b"}, {u"b", u"x", u"B"}};
    for (const CStringArray& codes : codeSets) {
        // The third response is paired with the first and then with the second. For the codes b, x
        // and B the first pair exports "b, B", which comes back right only if an exact match is
        // preferred to one that ignores case.
        for (const auto& [one, other] : {std::pair(0, 2), std::pair(1, 2)}) {
            SCOPED_TRACE(ToUtf8(codes[one] + u"|" + codes[other]));
            SurveyBuilder survey;
            CQuestion& colour = Imported(survey.Multiple(u"Colour", {u"Red", u"Blue", u"Green"}), u"c");
            colour.SetClosedImportationType(ClosedImportType::ByEntryCode);
            for (int index = 0; index < 3; ++index)
                colour.GetAdrModalite(index)->SetEntryCode(codes[index]);
            const CQuestionnaire& prepared = survey.Prepare();
            InterviewWalker first(prepared);
            first.Store(u"Colour",
                        Formatted(u"%ld;%ld", colour.GetModalite(one).GetCode(), colour.GetModalite(other).GetCode()));
            CPropertyList list;
            first->GetPanelData(list);
            // Blanks that belong to a code are exported with it, so " A" and "C" give " A, C".
            EXPECT_EQ(list.GetPropertyString(u"c", u"missing"), codes[one] + u", " + codes[other]);

            InterviewWalker second(prepared);
            second->SetPanelData(list);
            EXPECT_EQ(second.Entry(u"Colour").GetReponse(), first.Entry(u"Colour").GetReponse());
        }
    }
    // A panel may name a code in any case, with blanks around it.
    SurveyBuilder survey;
    CQuestion& colour = Imported(survey.Multiple(u"Colour", {u"Red", u"Blue"}), u"c");
    colour.SetClosedImportationType(ClosedImportType::ByEntryCode);
    colour.GetAdrModalite(0)->SetEntryCode(u"r ");
    colour.GetAdrModalite(1)->SetEntryCode(u"B");
    InterviewWalker walk(survey.Prepare());
    CPropertyList list;
    list.SetProperty(u"c", u" R ,b");
    walk->SetPanelData(list);
    EXPECT_EQ(walk.Entry(u"Colour").GetReponse(), u"1;2");
}

TEST(ImportedData, ReadsBackItsOwnExportByCaptionInTheLanguageOfTheInterview)
{
    SurveyBuilder survey;
    survey.Language(SurveyBuilder::kFrench);
    CQuestion& colour = Imported(survey.Multiple(u"Colour", {u"Red", u"Blue", u"Green"}), u"c");
    colour.GetAdrModalite(0)->SetLongCaption(SurveyBuilder::kFrench, u"Rouge");
    colour.GetAdrModalite(2)->SetLongCaption(SurveyBuilder::kFrench, u"Vert");
    const CQuestionnaire& prepared = survey.Prepare();
    InterviewWalker first(prepared);
    first->SetLanguageId(SurveyBuilder::kFrench);
    first.Store(u"Colour", u"1;2;3");
    CPropertyList list;
    first->GetPanelData(list);
    // A response without a French caption shows its English one.
    EXPECT_EQ(list.GetPropertyString(u"c", u"missing"), u"Rouge, Blue, Vert");

    // The list holds French captions, and an interview in English has to recognise them as well.
    for (const int32_t language : {SurveyBuilder::kFrench, SurveyBuilder::kEnglish}) {
        InterviewWalker second(prepared);
        second->SetLanguageId(language);
        second->SetPanelData(list);
        EXPECT_EQ(second.Entry(u"Colour").GetReponse(), first.Entry(u"Colour").GetReponse()) << language;
    }
    // Blue has no French caption, which an empty value does not name.
    InterviewWalker empty(prepared);
    empty->SetLanguageId(SurveyBuilder::kFrench);
    list.SetProperty(u"c", u"");
    empty->SetPanelData(list);
    EXPECT_EQ(empty.Entry(u"Colour").GetReponse(), u"");
}

/// The import text of a question inside a loop names a value for each item of the loop.
CString ImportKeysOfItems(const CQuestion& loop, const CString& key)
{
    // Items of a counter loop are numbered from 1, those of other loops go by response code and
    // not by position. Key k2 with the codes 4 and 5 gives N4 = "k2_4" N5 = "k2_5".
    std::vector<int32_t> items;
    if (loop.Is(LoopType::Counter)) {
        for (int32_t item = 1; item <= loop.GetNbMaxReponse(); ++item)
            items.push_back(item);
    } else {
        for (int index = 0; index < loop.GetNbreModalite(); ++index)
            items.push_back(loop.GetModalite(index).GetCode());
    }
    CString text;
    for (const int32_t item : items)
        text += Formatted(uR"(N%ld = "%s_%ld" )", item, key, item);
    return text;
}

// Each seed draws a survey of six questions, fills one interview, exports it and imports the
// result into a second one with the same loop answers. The generator starts anew for each seed, so
// a failure can be repeated from the seed in the trace alone.
TEST(ImportedData, ReadsBackItsOwnExportOfGeneratedAnswers)
{
    const ClosedImportType kinds[] = {ClosedImportType::ByCaption, ClosedImportType::ByPosition,
                                      ClosedImportType::ByEntryCode};
    const LoopType loopTypes[] = {LoopType::Table, LoopType::Iteration, LoopType::Preliminary, LoopType::Counter};
    // A caption may hold the ", " that joins the names of an answer, or begin another caption.
    const char16_t* const forms[] = {u"Choice %d", u"c%d, x", u"c%d"};
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const auto pick = [&](int count) { return static_cast<int>(random() % static_cast<uint32_t>(count)); };
        SurveyBuilder survey;
        // Each question with a way to draw its answers, and the loop around it, if any.
        std::vector<std::tuple<const CQuestion*, std::function<CString()>, const CQuestion*>> questions;
        // Pointers to questions and loops are kept while more are added and are used after
        // Prepare, so the builder must not move its questions in memory.
        for (int index = 0; index < 6; ++index) {
            const CString name = Formatted(u"Q%d", index);
            const CString key = Formatted(u"k%d", index);
            CQuestion* loop = nullptr;
            if (pick(2) == 0) {
                const LoopType type = loopTypes[pick(4)];
                CStringArray items = {u"i1", u"i2", u"i3"};
                // Two or three items are kept; a counter loop uses only their number.
                items.resize(static_cast<size_t>(2 + pick(2)));
                loop = type == LoopType::Counter
                           ? &survey.BeginCounterLoop(Formatted(u"L%d", index), static_cast<int16_t>(items.size()))
                           : &survey.BeginLoop(Formatted(u"L%d", index), type, items);
            }
            const auto imported = [&](CQuestion& question) -> CQuestion& {
                return Imported(question, loop ? ImportKeysOfItems(*loop, key) : key);
            };
            switch (pick(4)) {
            case 0: {
                CStringArray captions;
                // The limit is drawn again on every pass. As 2 + pick(4) lies between 2 and 5,
                // there are two to five captions.
                for (int response = 0; response < 2 + pick(4); ++response)
                    captions.push_back(Formatted(forms[pick(3)], response + 1));
                const bool multiple = pick(2) != 0;
                CQuestion& question =
                    imported(multiple ? survey.Multiple(name, captions) : survey.Single(name, captions));
                question.SetClosedImportationType(kinds[pick(3)]);
                // Codes such as 10 or E11 never equal a position, which is 5 at most, so reading
                // one kind as the other would show.
                for (int response = 0; response < question.GetNbreModalite(); ++response)
                    question.GetAdrModalite(response)->SetEntryCode(Formatted(pick(2) ? u"%d" : u"E%d", 10 + response));
                // The lambda runs after this block has ended. The question and pick outlive the
                // block and are held by reference, while multiple is local to it and has to be
                // copied.
                questions.emplace_back(
                    &question,
                    [&pick, &question, multiple] {
                        CString answer;
                        // A single question stops at its first response; a multiple one may give
                        // "1;3". Either can end up empty, and then nothing is stored.
                        for (int response = 0; response < question.GetNbreModalite(); ++response) {
                            if ((multiple || answer.IsEmpty()) && pick(2))
                                answer += Formatted(answer.IsEmpty() ? u"%d" : u";%d", response + 1);
                        }
                        return answer;
                    },
                    loop);
                break;
            }
            case 1:
                questions.emplace_back(
                    &imported(survey.Numeric(name, -100, 100)), [&pick] { return Formatted(u"%d", pick(201) - 100); },
                    loop);
                break;
            case 2:
                // The text contains a comma and a semicolon, which must not be taken for
                // separators between responses.
                questions.emplace_back(
                    &imported(survey.Open(name)), [&pick] { return Formatted(u"a, b; c %d", pick(100)); }, loop);
                break;
            default:
                // Days end at 28, so the date exists in every month.
                questions.emplace_back(
                    &imported(survey.Date(name)),
                    [&pick] { return Formatted(u"%02d/%02d/%d", 1 + pick(28), 1 + pick(12), 1990 + pick(30)); }, loop);
                break;
            }
            if (loop)
                survey.End();
        }
        const CQuestionnaire& prepared = survey.Prepare();
        InterviewWalker first(prepared);
        // The loops are answered alike in both interviews, so that both have the same iterations with the same items.
        std::vector<std::pair<int, CString>> loopAnswers;
        // Table loops are left out: their items are fixed by the survey and need no answer.
        for (const auto& [question, draw, loop] : questions) {
            if (!loop || loop->Is(LoopType::Table))
                continue;
            const int items = loop->Is(LoopType::Counter) ? loop->GetNbMaxReponse() : loop->GetNbreModalite();
            const int chosen = 1 + pick(items);
            std::vector<int> iterations;
            // The loop question has an entry for each iteration, and their positions are gathered
            // in order.
            for (int position = 0; position < first->GetNbreReponse(); ++position) {
                if (first->GetQuestionParNroReponse(position) == loop)
                    iterations.push_back(position);
            }
            if (loop->Is(LoopType::Iteration)) {
                // Each iteration is given an item of its own.
                for (int item = 1; item <= chosen; ++item)
                    loopAnswers.emplace_back(iterations[static_cast<size_t>(item - 1)], Formatted(u"%d", item));
            } else if (loop->Is(LoopType::Counter)) {
                // A counter loop is answered once, at its first iteration, and so is a preliminary
                // loop below.
                loopAnswers.emplace_back(iterations.front(), Formatted(u"%d", chosen));
            } else {
                // One item is drawn first and the others may follow, so with three items the
                // result may be "2;1;3". Looking for a digit inside the text is enough because
                // item numbers stay below 10.
                CString answer = Formatted(u"%d", 1 + pick(items));
                for (int item = 1; item <= items; ++item) {
                    if (pick(2) && !answer.Contains(Formatted(u"%d", item)))
                        answer += Formatted(u";%d", item);
                }
                loopAnswers.emplace_back(iterations.front(), answer);
            }
        }
        // This has to come before the questions are filled, since the name of an entry shows an
        // item only once its loop has been answered.
        for (const auto& [position, answer] : loopAnswers)
            first.Store(position, answer);
        for (const auto& [question, draw, loop] : questions) {
            for (int position = 0; position < first->GetNbreReponse(); ++position) {
                // An iteration that has no item has no value to exchange.
                if (first->GetQuestionParNroReponse(position) != question ||
                    (loop && !first.Name(position).Contains(u':')))
                    continue;
                if (const CString answer = draw(); !answer.IsEmpty())
                    first.Store(position, answer);
            }
        }
        CPropertyList list;
        first->GetPanelData(list);
        InterviewWalker second(prepared);
        // Positions found in the first interview hold for the second because both are opened on
        // the same prepared survey.
        for (const auto& [position, answer] : loopAnswers)
            second.Store(position, answer);
        second->SetPanelData(list);
        EXPECT_EQ(Answers(second.Interview()), Answers(first.Interview())) << ToUtf8(first.Layout());
    }
}

TEST(ImportedData, FillsTheQuestionsOfItsOriginsAndRunsTheirRoutings)
{
    SurveyBuilder survey;
    CQuestion& age = Imported(survey.Numeric(u"Age", 0, 99), u"age", ImportType::WebParameter);
    Imported(survey.Numeric(u"Size", 0, 9), u"age");
    Imported(survey.Open(u"PanelOnly"), u"age", ImportType::PanelOnly);
    Imported(survey.Date(u"Born"), u"born");
    Imported(survey.Open(u"All"), {}, ImportType::AllWebParameters);
    survey.BeginLoop(u"Brands", LoopType::Table, {u"A", u"B"});
    Imported(survey.Open(u"Photo"), uR"(N1 = "first" N2 = "second")");
    survey.BeginLoop(u"Inner", LoopType::Table, {u"X"});
    // X has code 3, after A and B, so N3 names the item of the inner loop. Deep is nevertheless
    // expected to stay empty.
    Imported(survey.Open(u"Deep"), uR"(N3 = "age")");
    survey.End();
    survey.End();
    // Nobody answers Age here, so Skipped changes state only if the import runs the routings of
    // the question it fills.
    survey.Routing(RoutingType::DoNotAsk, age, nullptr, &survey.Open(u"Skipped"));
    InterviewWalker walk(survey.Prepare());

    CPropertyList list;
    list.SetFromMap({{u"age", u"42"}, {u"born", u"45000"}, {u"second", u"lurl:a.png"}});
    walk->SetImportedDataWeb(list);
    // Web data fills Age and also Born, whose origin is Panel, but not PanelOnly. The whole list
    // lands in All as JSON. Photo gets a value only for the second brand, as the list has no
    // "first".
    EXPECT_EQ(Answers(walk.Interview()),
              uR"(42|||45000|{"age":"42","born":"45000","second":"lurl:a.png"}|1||3||2|lurl:a.png|3|||)");
    // Size shares its key with Age, but 42 is above its limit of 9, so it stays empty and visible.
    EXPECT_TRUE(walk.Entry(u"Size").EstVisible());
    EXPECT_EQ(walk.State(u"Skipped"), EntryState::Skipped);

    std::map<int, CString> files;
    walk->FindLocalFilesToUpload(files);
    // Brands starts at position 5 and each brand takes four entries, which puts the second Photo
    // at 10. The file name comes without the "lurl:" in front.
    EXPECT_EQ(files, (std::map<int, CString>{{10, u"a.png"}}));
}

TEST(FraudState, TravelsAsJsonAndKeepsTheInterviewsOwnCoefficients)
{
    const CString json = uR"({"durationMedian":60,"questions":[{"interviewCoefficient":1,"questionCoefficient":0.5,)"
                         uR"("questionID":3},{"questionCoefficient":2,"questionID":4}],"speedMedian":1.5})";
    CMasqueSaisie interview;
    EXPECT_EQ(interview.GetFraudInformationAsJson(), uR"({"durationMedian":0,"questions":[],"speedMedian":0})");
    interview.SetFraudInformationFromJson(json);
    // Empty text, broken JSON, an array, and questions without an id must all leave the state as
    // it was, including the two medians.
    for (const CString ignored : {u"", u"{", u"[1]", uR"({"questions":[7,{"questionCoefficient":1}]})"})
        interview.SetFraudInformationFromJson(ignored);
    EXPECT_EQ(interview.GetFraudInformationAsJson(), json);

    CFraudDetectionState survey;
    survey.SetQuestionOpposedCoefficients({{3, 0.25}});
    // Question 3 takes the new 0.25 and keeps its interview coefficient of 1. Question 4
    // disappears because the survey's state does not name it.
    interview.SetFraud(survey);
    EXPECT_TRUE(interview.GetFraudInformationAsJson().Contains(
        uR"([{"interviewCoefficient":1,"questionCoefficient":0.25,"questionID":3}])"));
}

TEST(FraudState, CountsOnlyWhatTheRespondentEntered)
{
    SurveyBuilder survey;
    CQuestion& name = survey.Open(u"Name");
    survey.Multiple(u"Toys", {u"Ball", u"Doll"});
    survey.Date(u"Born");
    CQuestion& fetched = survey.Open(u"Fetched");
    survey.Open(u"Hidden").SetVisible(false);
    survey.Routing(RoutingType::DoNotAsk, name, nullptr, &fetched);
    survey.Routing(RoutingType::WebService, name, nullptr, &fetched);
    InterviewWalker walk(survey.Prepare());
    // A std::map runs in key order and not in survey order, which does no harm as each entry is
    // found by its name.
    for (const auto& [entry, answer] : std::map<CString, CString>{
             {u"Name", u"Sabin"}, {u"Toys", u"1;2"}, {u"Born", u"1/2/2003"}, {u"Fetched", u"x"}, {u"Hidden", u"y"}}) {
        walk.Store(entry, answer);
        walk.Entry(entry).SetDuration(6);
    }
    walk->EvaluateClicksAndKeyStroke();
    EXPECT_EQ(walk->GetKeyStrokeCount(), 15);
    // The clicks are the two responses chosen for Toys.
    EXPECT_EQ(walk->GetClickCount(), 2);
    // Five entries of 6 each make 30, so the time of Fetched and Hidden is included.
    EXPECT_EQ(walk->GetDuration(), 30);
    EXPECT_DOUBLE_EQ(walk->GetSpeed(), 14);
}

}  // namespace
}  // namespace velto
