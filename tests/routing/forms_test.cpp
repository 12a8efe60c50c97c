/*
 * Takes routings and their conditions through the forms in which they are kept: the archive in
 * several versions, the survey XML, the exchange XML and the stored condition fields. The fixture
 * builds routings in a small survey, a test writes them in one form and reads them into fresh
 * objects, and the Describe overloads turn both sides into text for comparison. Other tests fix
 * the exact bytes or text that a writer gives, or feed damaged input and check that the reader
 * refuses it, names the reason and keeps nothing half read.
 */
#include <gmock/gmock.h>

#include "model/version.h"
#include "platform/markup.h"
#include "support/archives.h"
#include "support/interview_walker.h"
#include "support/printers.h"
#include "support/survey_builder.h"

namespace velto {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using Type = ConditionType;

constexpr int32_t kEnglish = SurveyBuilder::kEnglish;
constexpr int32_t kFrench = SurveyBuilder::kFrench;

// Turns a condition tree into text, so that two trees can be compared and a failure shows the
// difference. It calls itself for the children of a block and accepts null, for which it gives
// "none".
CString Describe(const CConditionVirtual* condition)
{
    if (!condition)
        return u"none";
    if (const CCondition* leaf = condition->AsLeaf()) {
        CString text = Formatted(u"%d on %d: %g %g '%s'", leaf->GetConditionType(), leaf->GetQuestionId(),
                                 leaf->GetValueMin(), leaf->GetValueMax(), leaf->GetScript());
        // The ids are appended in stored order, so two leaves with the same responses in another
        // order count as different.
        for (const int32_t id : leaf->GetResponseIds())
            text.AppendFormat(u" %d", id);
        return text;
    }
    const CConditionBlock::Children& children = condition->AsBlock()->GetConditions();
    // A block with a single child reads like the child alone. A test that compares descriptions
    // therefore does not notice when such a block is replaced by its only condition.
    if (children.size() == 1)
        return Describe(children.front().get());
    // A block without children ends up as the bare word "and" or "or", which keeps the two empty
    // kinds apart from each other and from a missing condition.
    CString text = condition->AsBlock()->IsAnd() ? u"and" : u"or";
    for (const auto& child : children)
        text += u"(" + Describe(child.get()) + u")";
    return text;
}

/// Everything that decides what a routing does.
CString Describe(const CFiltre& r)
{
    // Filled by ToCommonString, which hands back the two values through its parameters.
    CString valueTrue;
    CString valueFalse;
    r.ToCommonString(valueTrue, valueFalse);
    // The routing's own id and its order are not part of the text, so a test that depends on them
    // has to check them separately.
    return Formatted(u"type %d from %d to %d, timings %d%d%d%d%d%d, blocking %d, '%s' '%s', values '%s' '%s', "
                     u"ignores '%s', %d versions, messages %s, if %s",
                     r.GetTypeFiltre(), r.GetCodeQuestionDepart(), r.GetCodeQuestionArrivee(), r.IsBefore(),
                     r.IsDuring(), r.IsAfter(), r.IsEdits(), r.IsOnError(), r.IsEvenWhenSkipped(), r.EstBloquant(),
                     r.GetName(), r.GetDescription(), valueTrue, valueFalse, r.GetIgnoredReponses(),
                     CountOf(r.GetVersions()), r.GetAllMessages(), Describe(r.GetConditionObject()));
}

// The references are bound in declaration order, with the survey first. Age gets the code 1 and
// Brand the code 2, and the scripts, XML texts and expected strings below contain these numbers.
class RoutingForms : public testing::Test {
protected:
    // Adds a version, so that routings restricted to version 1 or switching to it have one to
    // refer to.
    RoutingForms() { questionnaire.AddVersion(std::make_unique<CVersion>()); }

    // Adds a routing without a condition that starts at Age. Brand becomes the target where the
    // type needs one, and for WebService in addition, whatever IsArrivalQuestionNeeded says of
    // that type.
    CFiltre& Add(RoutingType type, const CString& ifTrue = {}, const CString& ifFalse = {})
    {
        const bool hasTarget = CFiltre::IsArrivalQuestionNeeded(type) || type == RoutingType::WebService;
        CFiltre& routing = survey.Routing(type, age, nullptr, hasTarget ? &brand : nullptr);
        routing.SetValueIfTrue(ifTrue);
        routing.SetValueIfFalse(ifFalse);
        return routing;
    }

    // Covers the routing types with settings that are easy to lose on the way: flags that differ
    // from one routing to the next, both kinds of value, and texts that need escaping.
    void AddOneOfEachForm()
    {
        // A fraction and a large number, so that both limits depend on how numbers are written and
        // read.
        survey.Routing(RoutingType::GoTo, age, NumericTest(age, Type::Between, 2.5, 1e10), &brand).SetVersions({1});
        survey.Routing(RoutingType::DoNotAsk, age, NumericTest(age, Type::Less), &brand).SetOnError(true);
        // The name holds characters that have a meaning in XML and must be escaped to come back
        // unchanged.
        survey.Routing(RoutingType::GoBack, age, Has(brand, {2, kDontKnowCode}), &age).SetName(u"Back <&>");
        // Starts at the end of the survey instead of at a question, and nests an AND within an OR.
        survey.Routing(RoutingType::Complete, kStartAtEnd,
                       Block(BlockLogicType::Or, Has(brand, {1}),
                             Block(BlockLogicType::And, NumericTest(age, Type::NotAsked), Has(brand, {2}))));
        Add(RoutingType::GoToIncomplete, u"21", u"7").SetEvenWhenSkipped(true);
        // An XML parser turns a literal CR LF into LF, so this description survives only if the
        // writer escapes the carriage return.
        Add(RoutingType::Query, u"DSN=x", u"SELECT 1").SetDescription(u"Two\r\nlines");
        Add(RoutingType::StartProgram, u"run", u"").SetEdits(true);
        Add(RoutingType::ConjointCard, u"card").SetBefore(true);
        Add(RoutingType::StartRecording, u"prefix").SetAfter(false);
        Add(RoutingType::IgnoreResponses).SetIgnoredReponses(u"1;2");
        Add(RoutingType::ChangeLanguage).SetLanguageId(kFrench);
        Add(RoutingType::ChangeCharset).SetCharset(161);
        Add(RoutingType::ChangeVersion).SetVersionId(1);
        Add(RoutingType::SendMail).SetLocalisedMailField(kEnglish, CFiltre::RoutingCaptionType::To, u"a@example.org");

        CFiltre& message = Add(RoutingType::Message);
        message.SetBloquant(true);
        message.SetDuring(true);
        // Only French has a message, and it contains a character outside ASCII.
        message.SetMessage(kFrench, u"Seulement en fran\u00E7ais");

        CFiltre& service = Add(RoutingType::WebService);
        service.SetWsURL(u"https://example.org/?a=1&b=2");
        service.SetWsMethod(u"POST");
        service.SetWsBody(u"{\"a\": 1}");
        service.SetWsWait(false);
        service.SetWsInterfaceType(2);
        // Two names with one value: the second header goes through the forms with an empty value.
        service.SetWsHeaders({u"Accept", u"Empty"}, {u"text/plain"});
    }

    /// Reads Routing elements as the top routings of `target`; gives the id of the one that fails, or 0.
    static int32_t Read(const CString& routings, CQuestionnaire& target)
    {
        // The Next element stands behind the list so that the check further down can tell where
        // the reader has left the position.
        CMarkup xml(u"<Survey><Routings>" + routings + u"</Routings><Next/></Survey>");
        int32_t failedId = 0;
        const bool read = CFiltre::FromXML(xml, nullptr, &target, failedId);
        // The return value and the id must agree: a failure has to name a routing, and a success
        // must leave 0.
        EXPECT_EQ(read, failedId == 0);
        // Next must be within reach after a failure as well, or the caller could not go on reading
        // behind the list.
        EXPECT_TRUE(xml.FindChildElem(u"Next"));
        return failedId;
    }

    SurveyBuilder survey;
    CQuestionnaire& questionnaire = survey.Get();
    CQuestion& age = survey.Numeric(u"Age");
    CQuestion& brand = survey.Multiple(u"Brand", {u"a", u"b"});
};

TEST_F(RoutingForms, SurviveTheArchiveAndBothXmlForms)
{
    AddOneOfEachForm();
    for (int index = 0; index < questionnaire.GetNbreFiltre(); ++index) {
        CFiltre& routing = *questionnaire.GetAdrFiltre(index);
        CFiltre archived;
        // The archive of the newest version used in these tests, which has room for every field
        // that Describe prints.
        RoundTrip(routing, archived, 604, &questionnaire);
        EXPECT_EQ(Describe(archived), Describe(routing));

        CMarkup exchange;
        // The routing is written as a child of Root, where FromXMLForExchange looks for it once
        // the position is reset.
        exchange.AddElem(u"Root");
        exchange.IntoElem();
        routing.ToXMLForExchange(exchange, questionnaire);
        exchange.ResetPos();
        // Its own export reads the same whether or not the reader looks for entry codes.
        for (const bool byEntryCode : {false, true}) {
            // Reading moves the position behind the routing, so the second pass would find nothing
            // without this.
            exchange.ResetPos();
            CFiltre exchanged;
            EXPECT_TRUE(exchanged.FromXMLForExchange(exchange, questionnaire, byEntryCode));
            EXPECT_EQ(Describe(exchanged), Describe(routing)) << byEntryCode;
        }

        // The questions of a survey are read after its top routings.
        CMarkup xml;
        // Tells ToXML that the surrounding list is already open. It then writes the bare Routing
        // element, which Read wraps in a list of its own.
        bool listOpen = true;
        routing.ToXML(xml, listOpen, nullptr, questionnaire);
        // This survey has no questions, so the routing must keep the codes of its start, its
        // target and its conditions without looking them up.
        SurveyBuilder withoutQuestions;
        ASSERT_EQ(Read(xml.GetDoc(), withoutQuestions.Get()), 0);
        EXPECT_EQ(Describe(withoutQuestions.Get().GetFiltre(0)), Describe(routing));
        // Describe leaves out the id, so it is compared here.
        EXPECT_EQ(withoutQuestions.Get().GetFiltre(0).GetCodeFiltre(), routing.GetCodeFiltre());
    }
}

// A block without conditions is a block like any other: an AND of nothing holds and an OR of nothing does not. Every
// form writes it, so every form reads it back, and the routing runs after a round trip exactly when it ran before.
TEST_F(RoutingForms, KeepABlockWithoutConditionsInEachForm)
{
    using enum BlockLogicType;
    const auto empty = [](BlockLogicType logic) { return std::make_unique<CConditionBlock>(logic); };
    // The order matters, because the array of expected results further down is matched by index
    // with the routings made from these trees.
    std::unique_ptr<CConditionVirtual> trees[] = {
        empty(And),
        empty(Or),
        Block(And, empty(And)),
        Block(Or, empty(Or), empty(And)),
        Block(And, Has(brand, {1}), empty(And)),
        Block(And, empty(Or), Has(brand, {1})),
        Block(Or, Has(brand, {2}), empty(Or)),
        Block(Or, empty(And), Has(brand, {2})),
        Block(And, NumericTest(age, Type::Greater, 3), Block(Or, empty(And), Has(brand, {2}))),
    };
    // The trees move into the routings and are null afterwards; from here on the conditions are
    // reached through the questionnaire.
    for (auto& tree : trees)
        survey.Routing(RoutingType::GoTo, age, std::move(tree), &brand);
    survey.End();
    InterviewWalker walk(survey.Prepare());
    bool changed = false;
    // Brand holds 1 and Age holds 5. So the test for response 1 and the test for more than 3 hold,
    // and the test for response 2 does not.
    walk.Entry(u"Brand").SetReponse(u"1", changed);
    walk.Entry(u"Brand").SetTypeReponse(EntryState::Answered);
    walk.Entry(u"Age").SetReponse(u"5", changed);
    walk.Entry(u"Age").SetTypeReponse(EntryState::Answered);
    // A missing condition counts as not running instead of being dereferenced. A form that dropped
    // an empty block thus fails a check and does not crash the test.
    const auto runs = [&](const CFiltre& routing) {
        const CConditionVirtual* condition = routing.GetConditionObject();
        return condition && condition->EvaluateCondition(walk.Interview(), walk.Position(u"Age"), nullptr, routing);
    };
    // Two of them traced: the sixth is an AND over an empty OR, which is false, so response 1
    // cannot save it. The last is 5 > 3 together with an OR whose empty AND is true, so it runs
    // although response 2 is not given.
    const bool expected[] = {true, false, true, true, true, false, false, true, true};

    CMarkup written;
    questionnaire.GetQuestionsAsXML(written, true, false);
    CMarkup document(written.GetDoc());
    CQuestionnaire fromXml;
    ASSERT_TRUE(fromXml.FromXML(document)) << ToUtf8(fromXml.GetLastError());
    ASSERT_EQ(fromXml.GetNbreFiltre(), questionnaire.GetNbreFiltre());
    for (int index = 0; index < questionnaire.GetNbreFiltre(); ++index) {
        const CFiltre& routing = questionnaire.GetFiltre(index);
        SCOPED_TRACE(ToUtf8(Describe(routing.GetConditionObject())));
        EXPECT_EQ(runs(routing), expected[index]);

        // The routing read from each form is collected with the name of that form. One loop at the
        // end can then put them all to the same two checks, and a failure says which form it was.
        std::vector<std::pair<const char*, std::unique_ptr<CFiltre>>> read;
        read.emplace_back("Survey XML", std::make_unique<CFiltre>(fromXml.GetFiltre(index)));
        // One version from before and one from after the format changes that the byte test below
        // pins down between 407 and 604.
        for (const int32_t version : {403, 604}) {
            auto archived = std::make_unique<CFiltre>();
            RoundTrip(*questionnaire.GetAdrFiltre(index), *archived, version, &questionnaire);
            read.emplace_back(version == 403 ? "archive 403" : "archive 604", std::move(archived));
        }
        CMarkup exchange;
        exchange.AddElem(u"Root");
        exchange.IntoElem();
        routing.ToXMLForExchange(exchange, questionnaire);
        exchange.ResetPos();
        read.emplace_back("exchange XML", std::make_unique<CFiltre>());
        EXPECT_TRUE(read.back().second->FromXMLForExchange(exchange, questionnaire, false));
        // What the questionnaire file and the portal store keep.
        Type type{};
        CString text;
        CString values;
        // Splits the condition into a type, a text and a list of values, which are handed to
        // SetStoredCondition together.
        routing.GetStoredCondition(type, text, values, questionnaire);
        read.emplace_back("stored", std::make_unique<CFiltre>());
        // The start question is not among the three stored parts, so it has to be set before they
        // are read.
        read.back().second->SetCodeQuestionDepart(routing.GetCodeQuestionDepart());
        CString reason;
        EXPECT_TRUE(read.back().second->SetStoredCondition(type, text, values, questionnaire, reason)) << reason;

        // The text comparison finds a changed tree even where the result happens to be the same,
        // and the evaluation finds a tree that reads the same but runs differently.
        for (const auto& [form, again] : read) {
            EXPECT_EQ(Describe(again->GetConditionObject()), Describe(routing.GetConditionObject())) << form;
            EXPECT_EQ(runs(*again), expected[index]) << form;
        }
    }
}

TEST_F(RoutingForms, CarryTheScriptsOfEachDialectByShortcut)
{
    Add(RoutingType::SetValue, u"^1^ + 1", u"??1?? + 2").SetCondition(u"^1^ > 3");
    Add(RoutingType::IgnoreResponses, u"^1^").SetIgnoreResponseByGUI(false);
    Add(RoutingType::OrderResponses, u"^1^");
    Add(RoutingType::RunScript, u"^1^.SetValue(4)");
    Add(RoutingType::WebService, u"^1^.SetValue(5)", u"^1^.SetValue(6)");
    Add(RoutingType::SetQmxProperties, u"Dim n = ^1^.Value");
    // The string in this script has no end. It cannot be compiled, but it must still come back
    // unchanged.
    Add(RoutingType::OrderQuestions, u"1 + \"never closed");
    const auto scriptsOf = [](const CFiltre& routing) {
        return CStringArray{routing.GetCondition(), routing.GetValueIfTrue(), routing.GetValueIfFalse()};
    };

    CMarkup written;
    questionnaire.GetQuestionsAsXML(written, true, false);
    // Find gives a negative number when the text is absent. The code must not appear in the
    // export, yet the scripts read back contain it again, so the reader has to turn the shortcut
    // back into the code.
    EXPECT_LT(written.GetDoc().Find(u"^1^"), 0);
    CMarkup document(written.GetDoc());
    CQuestionnaire read;
    ASSERT_TRUE(read.FromXML(document));
    ASSERT_EQ(read.GetNbreFiltre(), questionnaire.GetNbreFiltre());

    for (int index = 0; index < questionnaire.GetNbreFiltre(); ++index) {
        const CFiltre& routing = questionnaire.GetFiltre(index);
        EXPECT_EQ(scriptsOf(read.GetFiltre(index)), scriptsOf(routing));

        CMarkup exchange;
        exchange.AddElem(u"Root");
        exchange.IntoElem();
        routing.ToXMLForExchange(exchange, questionnaire);
        exchange.ResetPos();
        CFiltre exchanged;
        EXPECT_TRUE(exchanged.FromXMLForExchange(exchange, questionnaire, false));
        // The exchange form must restore the scripts as exactly as the survey XML does.
        EXPECT_EQ(scriptsOf(exchanged), scriptsOf(routing));
    }
}

TEST_F(RoutingForms, LeaveImplicitRoutingsOutOfTheSurveyXmlAndTheArchive)
{
    // Each semi-open response brings about a routing that nobody added by hand.
    survey.SemiOpen(brand, u"Other", u"Text");
    survey.SemiOpen(brand, u"Else", u"More");
    // Preparing several times, with and without a reset, must leave exactly one such routing for
    // each of the two semi-open responses, under the same ids.
    for (const bool reset : {true, false, true})
        questionnaire.PrepareSurveyForCollection(reset);
    std::vector<int32_t> ids;
    for (int index = 0; index < questionnaire.GetNbreFiltre(); ++index)
        ids.push_back(questionnaire.GetFiltre(index).GetCodeFiltre());
    ASSERT_THAT(ids, ElementsAre(10001, 10002));

    CMarkup xml;
    questionnaire.GetQuestionsAsXML(xml, true, false);
    // The blank after the name matters: without it the search would also find an empty Routings
    // list.
    EXPECT_LT(xml.GetDoc().Find(u"<Routing "), 0);
    CQuestionnaire read;
    // The questionnaire that is written still holds the two routings, so the 0 below shows that
    // the archive leaves them out.
    LoadBytes(StoredBytes(0, [&](CArchiveVersion& archive) { questionnaire.Serialize(archive, {}, -1); }), 0,
              [&](CArchiveVersion& archive) { read.Serialize(archive, {}, -1); });
    EXPECT_EQ(read.GetNbreFiltre(), 0);
}

TEST_F(RoutingForms, AreArchivedFieldByField)
{
    // Each field set here differs from the default that an older version falls back to, so a field
    // that is written or read out of place changes the result.
    CFiltre& routing = survey.Routing(RoutingType::Message, brand, Has(brand, {2}));
    routing.SetBloquant(true);
    routing.SetVersions({1});
    routing.SetRoutingOrder(6);
    routing.SetOnError(true);
    routing.SetMessage(kFrench, u"M");

    const std::string empty = "FFFEFF00 ";
    // The part that begins the record in each of the versions below. Later versions add their
    // fields behind it.
    const std::string always = "01000000 0200 02000000 FFFFFFFF 0C00" + empty + "01000000 FFFEFF01 3200" + empty +
                               empty + empty + "00000000 00000000 01000000 00000000 00000000";
    const std::string from408 = "00000000 0100 01000000";
    const std::string from501 = empty + "00000000";
    // The messages close the record in each version, so a new field goes in before them and not at
    // the end.
    const std::string messages = "01000000 0C040000 FFFEFF01 4D00";
    // Each row gives a version and its whole record. Compared with the row before, 408, 501, 502,
    // 504 and 604 each insert one more piece in front of the messages, and a reader that misses
    // one would take the messages from the wrong place.
    const std::pair<int32_t, std::string> cases[] = {
        {407, always + messages},
        {408, always + from408 + messages},
        {501, always + from408 + from501 + messages},
        {502, always + from408 + from501 + "06000000" + messages},
        {504, always + from408 + from501 + "06000000 01" + messages},
        {604, always + from408 + from501 + "06000000 01" + empty + messages},
    };
    for (const auto& [version, hex] : cases) {
        EXPECT_EQ(Hex(StoredBytes(version, [&](CArchiveVersion& archive) { routing.Serialize(archive); })),
                  Hex(Bytes(hex)));
        // The target begins as a full copy of the routing, so the load must reset what an old
        // record lacks. Below 502 the order goes from 6 to 0, and below 504 the flag for errors
        // goes from true to false.
        CFiltre read(routing);
        LoadBytes(Bytes(hex), version, [&](CArchiveVersion& archive) { read.Serialize(archive); });
        // Records from before 501 do not hold this flag, and for them it reads as true and not as
        // false.
        EXPECT_EQ(read.IsEvenWhenSkipped(), version < 501);
        EXPECT_EQ(read.GetRoutingOrder(), version < 502 ? 0 : 6);
        EXPECT_EQ(read.IsOnError(), version >= 504);
    }
}

// A mail routing of version 506 can carry both a value text and stored messages. On reading, the
// value replaces the English message, and the French one stays because the value says nothing
// about it.
TEST_F(RoutingForms, LetTheValueTextOfAnOldMailRoutingWinOverItsStoredMessage)
{
    CFiltre old;
    old.SetTypeFiltre(RoutingType::SendMail);
    old.SetValueIfTrue(u"from the value");
    old.SetMessage(kEnglish, u"stored");
    old.SetMessage(kFrench, u"autre");
    CFiltre read;
    RoundTrip(old, read, 506, &questionnaire);
    EXPECT_EQ(read.GetLocalisedMessage(kEnglish), u"from the value");
    EXPECT_EQ(read.GetLocalisedMessage(kFrench), u"autre");
}

TEST_F(RoutingForms, ArchiveAConditionTreeAndRefuseABottomlessOne)
{
    // Contains closed leaves with and without responses, a script, a numeric range and a nested
    // block.
    const auto tree = Block(BlockLogicType::Or, Has(brand, {1, 2}), ScriptTest(u"1"),
                            Block(BlockLogicType::And, NumericTest(age, Type::Outside, 0.5, 2), Has(brand, {})));
    std::unique_ptr<CConditionVirtual> read;
    // ReadNode returns the whole tree, which replaces what the previous load has left in the
    // variable.
    const auto load = [&](CArchiveVersion& archive) { read = CConditionVirtual::ReadNode(archive); };
    LoadBytes(StoredBytes(604, [&](CArchiveVersion& archive) { tree->Serialize(archive); }), 604, load);
    EXPECT_EQ(Describe(read.get()), Describe(tree.get()));

    // Each repetition becomes the child of the one before, so the bytes announce a tree 100000
    // levels deep. The reader must give up with an archive error before its recursion uses up the
    // stack.
    std::string nested;
    for (int depth = 0; depth < 100000; ++depth)
        nested += Bytes("1B00 00000000 01000000");
    EXPECT_EQ(LoadFailure(nested, 604, load), CArchiveException::Cause::BadIndex);
}

TEST_F(RoutingForms, WriteTheirXmlInAFixedOrder)
{
    CFiltre& routing =
        survey.Routing(RoutingType::GoToWithoutSaving, age, NumericTest(age, Type::Greater, 2.5), &brand);
    routing.SetValueIfTrue(u"22");
    routing.SetAfter(false);
    routing.SetDuring(true);
    routing.SetVersions({1});
    routing.SetName(u"N");
    CMarkup xml;
    // With the list not yet open, ToXML has to write the Routings element itself, as the expected
    // text shows.
    bool listOpen = false;
    // Age is passed as the owner of the list, and the expected text then names no start question.
    routing.ToXML(xml, listOpen, &age, questionnaire);

    // Line breaks, tabs and blanks in front of a tag are removed, so the comparison covers names,
    // values and order but not the layout.
    CString text = xml.GetDoc();
    for (const char16_t layout : {u'\r', u'\n', u'\t'})
        text.Remove(layout);
    // One call shortens a run of blanks by one, so the replacement is repeated until nothing is
    // found. The blank before a closing slash stays, because no tag begins there.
    while (text.Replace(u" <", u"<") > 0) {
    }
    EXPECT_EQ(text, uR"(<Routings><Routing ID="1" Type="3" TargetQuestion="2" Primary="-1" Secondary="0" After="0" )"
                    uR"(During="1" Versions="1"><Condition ConditionType="19" QuestionID="1" Value1="2.5" />)"
                    uR"(<Name>N</Name></Routing></Routings>)");
}

TEST_F(RoutingForms, DropTheWholeListForOneUnreadableCondition)
{
    // A readable routing stands before and after the bad one, to show that neither is kept.
    const CString good = u"<Routing ID='1'><Condition ConditionType='10'/></Routing>";
    // In turn: a block type in lower case, an inner block without a type, a misspelt condition
    // element, and a Query in a routing whose type has not been given.
    for (const CString bad : {u"<ConditionBlock LogicalType='and'><Condition/></ConditionBlock>",
                              u"<ConditionBlock LogicalType='OR'><ConditionBlock/></ConditionBlock>",
                              u"<Name>N</Name><Conditon ConditionType='10'/>", u"<Query/>"}) {
        // The id must be that of the bad routing, 7, and not that of its neighbours.
        EXPECT_EQ(Read(good + u"<Routing ID='7'>" + bad + u"</Routing>" + good, questionnaire), 7) << bad;
        EXPECT_EQ(questionnaire.GetNbreFiltre(), 0);
    }

    // A missing condition is no error, in contrast to an unreadable one. A Query element is
    // accepted here because the routing has the type 6.
    ASSERT_EQ(Read(u"<Routing><Name>N</Name></Routing><Routing Type='6'><Query>Q</Query></Routing>", questionnaire), 0);
    EXPECT_EQ(questionnaire.GetFiltre(0).GetName(), u"N");
    EXPECT_EQ(questionnaire.GetFiltre(1).GetValueIfFalse(), u"Q");
    // Neither routing states an order, so the second gets 2 from its place in the list.
    EXPECT_EQ(questionnaire.GetFiltre(1).GetRoutingOrder(), 2);
    EXPECT_EQ(questionnaire.GetFiltre(1).GetConditionObject(), nullptr);
}

TEST_F(RoutingForms, NameWhyABlockCannotBeRead)
{
    // Pairs each text with the error it must give. A missing type and an unknown one share an
    // error, while a foreign element within a valid block has its own.
    const std::pair<CString, int> cases[] = {
        {u"not xml", ConditionError::NotXml},
        {u"<ConditionBlock/>", ConditionError::BadBlock},
        {u"<ConditionBlock LogicalType='XOR'><Condition/></ConditionBlock>", ConditionError::BadBlock},
        {u"<ConditionBlock LogicalType='AND'><Other/></ConditionBlock>", ConditionError::UnexpectedElement},
    };
    for (const auto& [text, expected] : cases) {
        CFiltre routing;
        int error = 0;
        int start = 0;
        int end = 0;
        EXPECT_FALSE(routing.CreateConditionBlockFromXML(text, questionnaire, error, start, end));
        EXPECT_EQ(error, expected) << text;

        // Such a routing has never run, and must not start to: no writer gives any of these, and a store refuses them
        // as damaged.
        CString reason;
        // The same text must be refused on the way in from a store. Only the text that is no XML
        // at all gets the reason about well-formedness.
        EXPECT_FALSE(routing.SetStoredCondition(Type::Block, text, u"", questionnaire, reason));
        EXPECT_EQ(reason.StartsWith(u"it is not well-formed XML: "), expected == ConditionError::NotXml) << reason;
        // Although the block was refused, Preparer must leave the routing with a leaf, since the
        // next line uses it unchecked, and that leaf must not hold.
        routing.Preparer(questionnaire);
        EXPECT_FALSE(routing.GetConditionObject()->AsLeaf()->EvaluateClosedCondition({}, true));
    }
}

// A store keeps a block as the text that its writer gives, which holds every attribute that each condition needs.
// What it reads back is the block that was written; what no writer gives is a damaged field, which the read refuses
// with the tree as it was, rather than test something else.
TEST_F(RoutingForms, ReadFromAStoreEveryBlockThatAWriterGivesAndNoOther)
{
    // Gives the text that a store would keep for a condition. Ownership passes to a temporary
    // routing, so a caller that needs the tree afterwards hands in a clone.
    const auto stored = [&](std::unique_ptr<CConditionVirtual> condition) {
        CFiltre routing;
        routing.SetCodeQuestionDepart(age.GetCodeQuestion());
        routing.SetConditionObject(std::move(condition));
        Type type{};
        CString text;
        CString values;
        routing.GetStoredCondition(type, text, values, questionnaire);
        EXPECT_EQ(type, Type::Block);
        return text;
    };
    // The routing starts with a known tree, response 2 of Brand. When the read fails, that tree
    // must still be there, so each refusal also checks that nothing was changed.
    const auto read = [&](const CString& text, CString& reason) {
        auto routing = std::make_unique<CFiltre>();
        routing->SetCodeQuestionDepart(age.GetCodeQuestion());
        routing->SetConditionObject(Has(brand, {2}));
        // Cleared first, so that a reason left by an earlier call cannot pass for one of this
        // call.
        reason.Empty();
        if (!routing->ReadStoredConditionBlock(text, questionnaire, reason))
            EXPECT_EQ(Describe(routing->GetConditionObject()), Describe(Has(brand, {2}).get())) << "changed";
        return routing;
    };

    // Each type of condition, with each attribute that it has, in nested blocks of both kinds.
    auto written = Block(BlockLogicType::Or, Has(brand, {1, kDontKnowCode}), ClosedTest(brand, Type::HasNone, {}),
                         ClosedTest(brand, Type::HasAll, {1, 2}), ClosedTest(brand, Type::HasAndNoOther, {2}),
                         ClosedTest(brand, Type::HasAllAndNoOther, {kNotAskedCode}),
                         ClosedTest(brand, Type::NotAsked, {}), ScriptTest(u"^1^ > 5 AND ^2^ <> 1"));
    // The limits include a negative fraction, 0, 0.1 and 1e300, which come back equal only if the
    // writer keeps the full range and enough digits.
    written->AddCondition(Block(
        BlockLogicType::And, NumericTest(age, Type::Less, -2.5), NumericTest(age, Type::LessOrEqual, 1e300),
        NumericTest(age, Type::Greater, 0), NumericTest(age, Type::GreaterOrEqual, 7),
        NumericTest(age, Type::Equal, 0.1), NumericTest(age, Type::NotEqual), NumericTest(age, Type::Between, 1, 9),
        NumericTest(age, Type::Outside, -1, 1), NumericTest(age, Type::DontKnow), NumericTest(age, Type::Always)));
    auto unknown = std::make_unique<CCondition>();
    // The type is cast from a bare number and must come through the text with that same number.
    unknown->SetConditionType(static_cast<Type>(226));
    unknown->SetQuestionId(age.GetCodeQuestion());
    written->AddCondition(Block(BlockLogicType::And, std::move(unknown)));
    CString reason;
    // A clone is stored because the original is compared with the result on the next line.
    const CString text = stored(written->Clone());
    EXPECT_EQ(Describe(read(text, reason)->GetConditionObject()), Describe(written.get())) << reason;
    EXPECT_EQ(reason, u"");

    // A block without conditions, anywhere in the tree, is read as written; an empty text leaves the tree as it is.
    const std::unique_ptr<CConditionVirtual> trees[] = {
        std::make_unique<CConditionBlock>(BlockLogicType::Or),
        Block(BlockLogicType::And, Has(brand, {1}), Block(BlockLogicType::Or))};
    for (const auto& tree : trees) {
        const CString empty = stored(tree->Clone());
        SCOPED_TRACE(ToUtf8(empty));
        EXPECT_EQ(Describe(read(empty, reason)->GetConditionObject()), Describe(tree.get()));
        EXPECT_EQ(reason, u"");
    }
    // The starting tree is expected here, since an empty text brings no condition of its own.
    EXPECT_EQ(Describe(read(CString(), reason)->GetConditionObject()), Describe(Has(brand, {2}).get()));

    // Valid as the child of a block. Standing alone it is refused, because the root must be a
    // block.
    const CString leaf = uR"(<Condition ConditionType="12" QuestionID="2" Responses="3"/>)";
    // Puts a fragment behind a valid empty block within a valid outer one, so that the fragment is
    // the only thing that can be refused.
    const auto in = [](const CString& children) {
        return uR"(<ConditionBlock LogicalType="AND"><ConditionBlock LogicalType="OR"/>)" + children +
               u"</ConditionBlock>";
    };
    // Each text has one defect, and the reason must match word for word. Trailing characters as in
    // 1x are refused, and so is 70000, which is all digits but out of range. A script leaf without
    // a QuestionID is refused too, and 3,5 is not read as 3.5.
    const std::pair<CString, CString> damaged[] = {
        {in(uR"(<Conditiom ConditionType="12" QuestionID="2" Responses="3"/>)"),
         uR"(the element "Conditiom" stands where a condition must)"},
        {in(uR"(<ConditionBlock LogicalType="OR"><Name/></ConditionBlock>)"),
         uR"(the element "Name" stands where a condition must)"},
        {leaf, uR"(its root element is not "ConditionBlock")"},
        {uR"(<ConditionBlock LogicalType="and">)" + leaf + u"</ConditionBlock>",
         uR"(the LogicalType "and" of a block is neither AND nor OR)"},
        {in(u"<ConditionBlock/>"), u"a block has no LogicalType"},
        {in(u"<ConditionBlock Logicaltype='AND'>" + leaf + u"</ConditionBlock>"), u"a block has no LogicalType"},
        {in(uR"(<Condition QuestionID="2" Responses="3"/>)"), u"a condition has no ConditionType"},
        {in(uR"(<Condition ConditionType="1x" QuestionID="2" Responses="3"/>)"),
         uR"(the ConditionType "1x" of a condition cannot be read)"},
        {in(uR"(<Condition ConditionType="70000" QuestionID="2"/>)"),
         uR"(the ConditionType "70000" of a condition cannot be read)"},
        {in(uR"(<Condition ConditionType="11">^1^ > 5</Condition>)"), u"a condition has no QuestionID"},
        {in(uR"(<Condition ConditionType="12" QuestionID="" Responses="3"/>)"),
         uR"(the QuestionID "" of a condition cannot be read)"},
        {in(uR"(<Condition ConditionType="12" QuestionID="2"/>)"), u"a condition has no Responses"},
        {in(uR"(<Condition ConditionType="14" QuestionID="2" Responses="3;x"/>)"),
         uR"(the Responses "3;x" of a condition cannot be read)"},
        {in(uR"(<Condition ConditionType="19" QuestionID="1" Value2="3"/>)"), u"a condition has no Value1"},
        {in(uR"(<Condition ConditionType="23" QuestionID="1" Value1="2" Value2="3,5"/>)"),
         uR"(the Value2 "3,5" of a condition cannot be read)"},
        {in(uR"(<Condition ConditionType="12" QuestionID="2" Responses="3"><Responses>4</Responses></Condition>)"),
         uR"(a condition holds an element "Responses")"},
    };
    for (const auto& [text, expected] : damaged) {
        SCOPED_TRACE(ToUtf8(text));
        // The result is not needed: the helper has already compared the tree with the one it
        // started from.
        read(text, reason);
        EXPECT_EQ(reason, expected);
    }
}

TEST_F(RoutingForms, RefuseAnExchangeRoutingWithANumberThatCannotBeRead)
{
    // Each row reads whole with the damaged text put back as its writer gives it.
    struct Row {
        // The routing that must be refused, its readable twin, and the attribute that the report
        // of the damage must name.
        const char16_t* damaged;
        const char16_t* whole;
        const char16_t* named;
    };
    // Damaged and whole differ in one detail each: 1x for 1, the letter O for a zero in 1036, 4,5
    // for 4.5, and 2x for 2.
    const Row rows[] = {
        {uR"(<Routing StartQuestion="Age" Type="1x" TargetQuestion="Brand"/>)",
         uR"(<Routing StartQuestion="Age" Type="1" TargetQuestion="Brand"/>)", u"attribute Type"},
        {uR"(<Routing StartQuestion="Age" Type="8" LanguageID="1O36"/>)",
         uR"(<Routing StartQuestion="Age" Type="8" LanguageID="1036"/>)", u"attribute LanguageID"},
        {uR"(<Routing StartQuestion="Age" Type="0" TargetQuestion="Brand"><Condition ConditionType="19" Value1="4,5"/></Routing>)",
         uR"(<Routing StartQuestion="Age" Type="0" TargetQuestion="Brand"><Condition ConditionType="19" Value1="4.5"/></Routing>)",
         u"attribute Value1"},
        {uR"(<Routing StartQuestion="Brand" Type="0" TargetQuestion="Age"><Condition ConditionType="12" Responses="1;2x"/></Routing>)",
         uR"(<Routing StartQuestion="Brand" Type="0" TargetQuestion="Age"><Condition ConditionType="12" Responses="1;2"/></Routing>)",
         u"attribute Responses"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(ToUtf8(row.damaged));
        // The whole text is read first. It proves that the rest of the row is acceptable, so the
        // refusal below can only come from the damaged number.
        CMarkup whole(CString(u"<Root>") + row.whole + u"</Root>");
        CFiltre read;
        EXPECT_TRUE(read.FromXMLForExchange(whole, questionnaire, false));
        EXPECT_EQ(whole.GetDamage(), u"");

        CMarkup damaged(CString(u"<Root>") + row.damaged + u"</Root>");
        CFiltre refused;
        EXPECT_FALSE(refused.FromXMLForExchange(damaged, questionnaire, false));
        // The refusal alone is not enough, since the markup must also say which attribute was at
        // fault.
        EXPECT_THAT(ToUtf8(damaged.GetDamage()), HasSubstr(ToUtf8(row.named)));
    }
}

TEST_F(RoutingForms, ConvertOldTypesAndReadResponsesByEntryCode)
{
    // The entry code A stands for response 1 and 07 for response 2, so a list read by entry code
    // gives other ids than its numbers suggest.
    brand.GetAdrModalite(0)->SetEntryCode(u"A");
    brand.GetAdrModalite(1)->SetEntryCode(u"07");
    brand.SetNonReponse(true);
    CMarkup xml(uR"(<Root><Routing StartQuestion="Brand" Type="0" TargetQuestion="Nowhere">
        <ConditionBlock LogicalType="OR">
            <Condition ConditionType="101"><Responses>7</Responses><Responses>Z</Responses><Responses>A</Responses>
                <Responses>-1</Responses><Responses>-2</Responses></Condition>
            <Condition ConditionType="203" QuestionID="1" Value1="4"/>
            <Condition ConditionType="226" QuestionID="1"/>
            <Condition ConditionType="226"/>
        </ConditionBlock></Routing><Routing StartQuestion="7"/></Root>)");

    CFiltre routing;
    ASSERT_TRUE(routing.FromXMLForExchange(xml, questionnaire, true));
    // No question is called Nowhere. The routing is still read, with -1 as its target.
    EXPECT_EQ(routing.GetCodeQuestionArrivee(), -1);
    std::vector<int> types;
    for (const CCondition* leaf : routing.GetConditionObject()->GetLeaves())
        types.push_back(static_cast<int>(leaf->GetConditionType()));
    // The old types 101 and 203 become 13 and 20. The type 226 stays as it is when a question is
    // named and becomes 26 when none is.
    EXPECT_THAT(types, ElementsAre(13, 20, 226, 26));
    // 7 matches the entry code 07 and gives 2, Z matches nothing and is dropped, A gives 1, and
    // the negative codes pass through unchanged. The order of the list is kept.
    EXPECT_THAT(routing.GetConditionObject()->GetLeaves().front()->GetResponseIds(), ElementsAre(2, 1, -1, -2));

    CFiltre second;
    // Each call goes on from where the last one stopped, so this one reads the second routing. Its
    // start question 7 is not found, which is no error either.
    ASSERT_TRUE(second.FromXMLForExchange(xml, questionnaire, true));
    EXPECT_EQ(second.GetCodeQuestionDepart(), kNoStartQuestion);
    // No routing is left in the markup, so the read fails.
    EXPECT_FALSE(second.FromXMLForExchange(xml, questionnaire, true));
}

}  // namespace
}  // namespace velto
