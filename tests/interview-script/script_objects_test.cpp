/*
 * Checks what scripts read from the objects around the questions, such as the interview, the
 * survey, the browser, a quota and the reply of a web service. Most tests share a fixture that
 * prepares a small survey, creates an interview on it and runs tables of scripts through a
 * language object bound to one entry. They put facts into the interview through its setters and
 * then read them back by script. Two tests stand apart, one with a survey of its own and one with
 * a bare compiled module.
 */
#include "foundation/crypter.h"
#include "foundation/json_parser.h"
#include "interview-script/masque_web_service_language.h"
#include "interview/debugger_messages.h"
#include "interview/masque_saisie.h"
#include "model/version.h"
#include "platform/wnd.h"
#include "quota/quota.h"
#include "quota/quota_question.h"
#include "quota/quota_response.h"
#include "script/precompiled_module.h"
#include "support/interview_walker.h"
#include "support/printers.h"
#include "support/script_checks.h"
#include "support/survey_builder.h"

namespace velto {
namespace {

/// A debugger that writes down what "Assert" reports.
class AssertLog : public CWnd {
public:
    // Grows with each report, a plus for a passed check and a minus for a failed one, so it also
    // keeps their order.
    CString text;

protected:
    LRESULT WindowProc(uint32_t message, WPARAM passed, LPARAM detail) override
    {
        // The text arrives as a pointer inside the LPARAM. The cast fits this message alone, so
        // others must not reach it.
        if (message == DebugMessage::Assert)
            text += *reinterpret_cast<const CString*>(detail) + (passed ? u'+' : u'-');
        return 0;
    }
};

/// The entries are Colour, Age, twice the loop and Why, and Last.
class ScriptObjects : public testing::Test {
protected:
    // In entry numbers, which the tests use throughout, Colour is 0, Age 1, the loop 2 and 4, Why
    // 3 and 5, and Last 6.
    ScriptObjects()
    {
        m_colour = &m_survey.Multiple(u"Colour", {u"Red", u"Green", u"Blue"});
        // Blue is the one response whose entry code and factor are set here, which lets tests tell
        // its code B from its position 3.
        m_colour->GetAdrModalite(2)->SetEntryCode(u"B");
        m_colour->GetAdrModalite(2)->SetValue(2.5);
        m_survey.Numeric(u"Age");
        m_survey.BeginLoop(u"Brands", LoopType::Table, {u"A", u"B"});
        m_survey.Open(u"Why");
        m_survey.End();
        m_survey.Open(u"Last");
        m_survey.Language(SurveyBuilder::kFrench);
        m_interview = std::make_unique<CMasqueSaisie>(&m_survey.Prepare());
        // The first number is the seed and the second the id: scripts read 77 from Interview.Seed
        // and 5 from Interview.Id.
        m_interview->Creer(77, 5, false);
    }

    // Each call makes its own language object at the given entry, so a test can change the
    // interview between calls and read it from another place.
    void Expect(const std::vector<ScriptValue>& rows, int position = 0)
    {
        CMasqueLanguage language(*m_interview, position, 0, nullptr, nullptr);
        ExpectValues(language, rows);
    }

    /// A quota on Colour whose line for green is full.
    CQuota ColourQuota() const
    {
        CQuota quota;
        quota.SetMinimumTarget(100);
        quota.SetMaximumTargetCount(100);
        CQuotaQuestion question;
        question.SetCodeQuestion(m_colour->GetCodeQuestion());
        question.SetQuestionType(CQuotaQuestion::Type::ClosedMultiple);
        // The token stands for the question's place in the quota, and the lines below must be
        // added under it.
        const int token = quota.AddQuestion(CQuotaConstants::kRootToken, question, false, -1, false);
        for (int position = 1; position <= 3; ++position) {
            CQuotaResponse line;
            line.SetCodeResponse(ResponseId(*m_colour, position));
            // Green takes one interview and the others ten, so the single complete interview added
            // at the end fills green alone.
            line.SetMaximumTargetCount(position == 2 ? 1 : 10);
            quota.AddResponse(token, line, false);
        }
        CQuota::Category green;
        // A category is keyed by question code and holds response ids, the same ids that the lines
        // were given.
        green.closedAnswers[m_colour->GetCodeQuestion()] = {ResponseId(*m_colour, 2)};
        quota.AddCompleteInterview(green);
        return quota;
    }

    // Declared before m_interview and so destroyed after it, because the interview is given the
    // address of the questionnaire in here.
    SurveyBuilder m_survey;
    CQuestion* m_colour = nullptr;
    std::unique_ptr<CMasqueSaisie> m_interview;
};

TEST_F(ScriptObjects, InterviewGivesItsIdentityAndDurations)
{
    auto version = std::make_unique<CVersion>();
    version->SetId(4);
    version->SetShortCaption(u"Short");
    m_survey.Get().AddVersion(std::move(version));
    // The scenario that scripts see is the version with this id, named by its short caption.
    m_interview->SetVersionId(4);
    m_interview->SetCurrentUTCOffset(3600);
    m_interview->SetMainInterviewCode(kSpeederCode);
    // These are Colour, Age and Last, and the whole range lasts 5 + 60 + 7 = 72. A limit of 60
    // leaves out Age, which makes 5 + 7 = 12. A range that runs backwards or has a question that
    // does not exist lasts 0.
    for (const auto& [entry, seconds] : {std::pair{0, 5}, {1, 60}, {6, 7}})
        m_interview->GetAdrReponse(entry)->SetDuration(seconds);
    Expect({
        {u"Interview.Id * 100 + Interview.Seed", u"577"},
        {u"Interview.Key", CCrypter::CodeNumber16(77, 0)},
        {u"Interview.IsWeb * 100 + Interview.IsVoice * 10 + Interview.IsFace", u"100"},
        {u"Interview.OffsetToUTC", u"86400"},
        {u"Interview.Scenario + Survey.Scenarios[1]", u"ShortShort"},
        {u"Interview.IsSpeeder()", u"true"},
        {u"Interview.Errors.Count + Interview.OutOfQuotaQuestions.Count", u"0"},
        {u"Interview.Duration(Age)", u"60"},
        {u"Interview.Duration(Colour, Last)", u"72"},
        {u"Interview.Duration(Colour, Last, 60)", u"12"},
        {u"Interview.Duration(Last, Colour)", u"0"},
        {u"Interview.Duration(Colour, Survey.Questions.FindByShortcut(\"None\"))", u"0"},
    });
    // EndOfSurvey lies behind Last, so this range runs backwards too.
    CMasqueRWLanguage writing(*m_interview, 0, 1, nullptr, false, nullptr);
    ExpectValues(writing, {{u"Interview.Duration(EndOfSurvey, Last)", u"0"}});
}

// PercentCompletion does not depend on the place: with the second Why skipped, four questions
// remain, and Age and Last are answered, hence 50 both times. The other two measures move with the
// position, from 0 at the start to 25 and 33 at entry 3.
TEST_F(ScriptObjects, ProgressCountsInThreeWays)
{
    StoreAnswer(*m_interview, 1, u"30");
    StoreAnswer(*m_interview, 6, u"x");
    // Age, entry 1, is the one that causes the skip, and entry 5, the Why of brand B, is the one
    // skipped.
    m_interview->NePasPoser(1, 5, 1, nullptr);
    const CString script = u"Interview.Progress.Round(0) + \" \" + Interview.PercentPosition.Round(0) + \" \" + "
                           u"Interview.PercentCompletion.Round(0)";
    Expect({{u"\"\" + " + script, u"0 0 50"}}, 0);
    Expect({{u"\"\" + " + script, u"25 33 50"}}, 3);
}

TEST_F(ScriptObjects, InterviewKnowsItsFirstAndLastPage)
{
    m_survey.Get().SetMajorVersion(6);
    m_survey.Get().GenerateMissingDOMElementsForAllQuestions();
    // The survey has changed since the fixture made the interview, so it is prepared again and the
    // interview is created anew before any page is asked for.
    m_survey.Prepare();
    m_interview->CreateNew(1, 1, false);
    // The result is 10 on the first page, 1 on the last and 0 in between.
    const CString script = u"Interview.IsFirstPage * 10 + Interview.IsLastPage";
    m_interview->SetReponseActive(0);
    Expect({{script, u"10"}});
    m_interview->GetAdrReponse(0)->SetArret(true);
    m_interview->SetReponseActive(5);
    Expect({{script, u"0"}});
    // Only Last follows entry 5. Once it is skipped nothing is left to ask, and the page of entry
    // 5 becomes the last one without the active entry having moved.
    m_interview->NePasPoser(5, 6, 1, nullptr);
    Expect({{script, u"1"}});
}

// Questions counts entries: Colour, Age and Last once, the loop and Why once for each brand, 3 + 2
// * 2 = 7. ChildQuestions leaves out both Why and gives 5. FindByShortcut stops at the first Why,
// hence brand A.
TEST_F(ScriptObjects, SurveyListsItsQuestionsAndLanguages)
{
    Expect({
        {u"Survey.Questions.Count", u"7"},
        {u"Survey.Questions[7].Shortcut", u"Last"},
        {u"Survey.ChildQuestions.Count", u"5"},
        {u"Survey.Questions.FindByShortcut(\"Why\").ParentLoop.CurrentIteration.Caption", u"A"},
        {u"Survey.DurationMedian = DK", u"1"},
        {u"Survey.Tags.Count + Survey.Speeder", u"2"},
        {u"Survey.Languages[2].Id", u"1036"},
        {u"Survey.Languages[2].CultureInfo + Survey.Languages[2].DecimalSeparator", u"fr-FR,"},
        {u"Interview.Language.Abbr + Interview.Language.ThousandSeparator", u"ENG,"},
    });
}

// A member of Message gives just its name, and Translate turns that into the wording of the
// language. Placeholders count from 0, so "%1 %0 %2" with a and 2 becomes "2 a %2": one without a
// parameter stays as written.
TEST_F(ScriptObjects, ALanguageTranslatesMessages)
{
    // This text is set for French, which scripts reach as Survey.Languages[2]. Both %q and %0 take
    // the first parameter, which gives 5 et 5.
    m_survey.Get().SetCustomErrorMessage(SurveyBuilder::kFrench, 47, u"%q et %0");
    Expect({
        {u"Message.next + Message.expected_0_greather_than_1", u"nextexpected_0_greather_than_1"},
        {u"Interview.Language.Translate(Message.next)", u"Next"},
        {u"Survey.Languages[2].Translate(\"CUSTOM_MESSAGE_3\", 5)", u"5 et 5"},
        {u"Interview.Language.Translate(Message.interview_0_percent_completed, 40)", u"40% completed"},
        {u"Interview.Language.Translate(\"%1 %0 %2\", \"a\", 2)", u"2 a %2"},
    });
}

TEST_F(ScriptObjects, BrowserReadsWhatTheIdentityPagePosted)
{
    m_interview->SetWebIdentity(u"name:\"<b>\",mobile:TRUE");
    m_interview->SetWebResolution(u"window-width:800");
    m_interview->SetWebCapabilities(u"touch:false,svg:False,pdf:\"1.2\"");
    // OS and ScreenWidth were not posted and add nothing to the name or to the 800, so a missing
    // entry causes no error.
    Expect({
        {u"Browser.Name + Browser.OS + Browser.Mobile", u"<b>1"},
        {u"Browser.WindowWidth + Browser.ScreenWidth", u"800"},
        {u"Browser.Support(\"svg\") * 100 + Browser.Support(\"touch\") * 10 + Browser.Support(\"none\")", u"100"},
        {u"Browser.PluginVersion(\"pdf\")", u"1.2"},
    });
    // The name comes from the respondent's side, so piping it into Html escapes it, while the
    // script above reads it as posted.
    EXPECT_EQ(m_interview->Translate(u"!!Browser.Name!!", {.target = TextTarget::Html}), u"&lt;b&gt;");
}

// Double brackets in the expected texts enclose what is marked as coming from outside. Marked
// parts that touch share one pair, and the script's own literals stay outside it. A length is a
// number and has no mark, and reading a marked text without using it leaves the result unmarked.
TEST_F(ScriptObjects, MarkEveryTextThatCameFromOutsideAndOnlyThat)
{
    m_interview->SetAgentName(u"<a>");
    m_interview->SetPassword(u"<p>");
    m_interview->SetBrokerId(u"<b>", u"<n>");
    m_interview->SetIPAddress(u"<i>");
    m_interview->SetWebIdentity(u"name:\"<w>\"");
    StoreAnswer(*m_interview, m_interview->GetNbreReponse() - 1, u"<o>");
    CMasqueLanguage language(*m_interview, 0, 0, nullptr, nullptr);
    ExpectMarkedValues(language, {
                                     {u"\"Last: \" + Last.Value + \".\"", u"Last: [[<o>]]."},
                                     {u"Last", u"[[<o>]]"},
                                     {u"AgentName + \"|\" + IpAddress + \"|\" + Password", u"[[<a>]]|[[<i>]]|[[<p>]]"},
                                     {u"Interview.AgentName + Interview.IPAddress", u"[[<a><i>]]"},
                                     {u"Interview.Broker + \"/\" + Interview.BrokerPanelID", u"[[<b>]]/[[<n>]]"},
                                     {u"\"<u>\" + Browser.Name", u"<u>[[<w>]]"},
                                     {u"Last.Value.Length + Interview.Broker.Length", u"6"},
                                     {u"Dim read = Last.Value + Browser.Name\n\"<u>\"", u"<u>"},
                                 });
}

TEST_F(ScriptObjects, AssertReportsToTheInterview)
{
    AssertLog log;
    m_interview->SetDebugWindow(&log);
    // The condition is rounded to a whole number before it is judged: 0.4 becomes 0 and fails,
    // while -0.6 becomes -1 and passes. Both contexts stay out of the logged text.
    Expect({{u"Assert.AddContext(Age, \"n\").AddContext(Last)\nAssert.Check(0.4, \"a\")\nAssert.Check(-0.6, \"b\")\n"
             u"Assert.ResetContext()\nAssert.Check(1 < 2, \"c\")\n1",
             u"1"}});
    EXPECT_EQ(log.text, u"a-b+c+");
}

// Reading goes on after an unknown question or response, so answers can be filled even when the
// result is false: None:1,Colour:1 still yields response 1. A text with broken syntax, such as a
// brace left open, yields nothing. Quotes mean an entry code and case counts, so 'B' is blue and
// 'b' is not found.
TEST_F(ScriptObjects, ReadAQuotaCategoryFromAText)
{
    const struct {
        CString text;
        // False as soon as one part could not be read, even if others were.
        bool allRead;
        // No value means that no question was read. An empty list means that Colour was found but
        // not its response, as with 99. That row spells out the vector because {} would give no
        // value.
        std::optional<std::vector<int32_t>> responses;
    } rows[] = {
        {u" Colour : 2 ", true, {{2}}},     {u"Colour:{1;3}, Age:5", true, {{1, 3}}},
        {u"Colour:'B'", true, {{3}}},       {u"Colour:{'b';'1'}", false, {{1}}},
        {u"Colour:dk", true, {{-1}}},       {u"Colour:99", false, std::vector<int32_t>()},
        {u"None:1,Colour:1", false, {{1}}}, {u"Colour:1:2", false, {}},
        {u"Colour:{1", false, {}},          {u"", true, {}},
    };
    const CQuota quota = ColourQuota();
    CMasqueLanguage language(*m_interview, 0, 0, nullptr, nullptr);
    for (const auto& row : rows) {
        CMasqueLanguage::ClosedAnswers answers;
        std::vector<int32_t> order;
        EXPECT_EQ(language.CreateQuotaCategoryFromStringParameter(row.text, quota, answers, order), row.allRead)
            << row.text;
        // Colour is the first question and has the code 1, the key under which its answers stand.
        EXPECT_EQ(answers.empty() ? std::nullopt : std::optional(answers.at(1)), row.responses) << row.text;
        EXPECT_EQ(order.size(), answers.size());
    }
}

// The line for green holds one interview of one and is full, while red still has room for ten. The
// same script therefore turns from 0 to 1 when the stored answer changes from 1 to 2.
TEST_F(ScriptObjects, TellWhenTheAnswersReachAQuota)
{
    m_interview->SetQuota(ColourQuota());
    // Colour, at entry 0, now lies before the active entry, as a question already passed.
    m_interview->SetReponseActive(1);
    StoreAnswer(*m_interview, 0, u"1");
    Expect({{u"IsQuotaReached", u"0"}, {u"Interview.OutOfQuotaQuestions.Count", u"0"}}, 1);
    StoreAnswer(*m_interview, 0, u"2");
    Expect({{u"IsQuotaReached", u"1"}, {u"Interview.OutOfQuotaQuestions[1].Shortcut", u"Colour"}}, 1);
}

TEST_F(ScriptObjects, AResponseIsWrittenAsJson)
{
    StoreAnswer(*m_interview, 0, u"3");
    // The input name joins the entry 0 and the position 3, and the rank is 1 because Blue is the
    // only answer.
    Expect({{u"Colour.Responses[3].ToString()",
             u"{\"index\":3,\"entryCode\":\"B\",\"caption\":\"Blue\",\"isExclusive\":false,\"resourceUrl\":\"\","
             u"\"factor\":2.5,\"isSelected\":true,\"rank\":1,\"isSelectable\":true,\"indent\":1,\"isOpen\":false,"
             u"\"userData\":\"\",\"inputName\":\"M0 3\",\"inputValue\":\"3\"}"}});
}

// The text typed in Which becomes the caption of Brand's second response, and Best shows it as
// well because it is linked to the answers of Brand. The typed text must survive the JSON
// unchanged and remain known as the respondent's.
TEST(ResponseJson, KeepsATypedCaptionInsideItsString)
{
    SurveyBuilder survey;
    CQuestion& source = survey.Multiple(u"Brand", {u"<b>A</b>"});
    survey.SemiOpen(source, u"other", u"Which");
    CQuestion& linked = survey.Multiple(u"Best", {});
    linked.SetTypeLiaison(LinkType::Answered);
    linked.SetCodeQuestionSource(source.GetCodeQuestion());
    InterviewWalker walk(survey.Prepare());
    // The quote and the backslash threaten the JSON string, and the tag would end a script element
    // that holds it.
    const CString typed = u"\"\\</script>";
    walk.Store(u"Brand", u"2");
    walk.Store(u"Which", typed);

    CMasqueLanguage language(walk.Interview(), walk.Position(u"Best"), 0, nullptr, nullptr);
    EXPECT_EQ(Evaluate(language, u"Best.Responses[2].Caption"), typed);
    const CString json = Evaluate(language, u"Best.Responses[2].ToString()");
    EXPECT_FALSE(json.Contains(u"</script>")) << ToUtf8(json);
    CDataObject parsed;
    ASSERT_TRUE(CJSONParser().Parse(json, parsed)) << ToUtf8(json);
    EXPECT_EQ(parsed[u"caption"].GetString({}), typed);
    // The author's own markup stays as it is.
    EXPECT_TRUE(Evaluate(language, u"Best.Responses[1].ToString()").Contains(u"\"caption\":\"<b>A</b>\""));
    // A script that reads the typed text knows it for the respondent's, also inside the JSON around it.
    EXPECT_EQ(EvaluateMarked(language, u"Best.Responses[2].Caption + Best.Responses[1].Caption"),
              u"[[" + typed + u"]]<b>A</b>");
    // One typed part marks the whole JSON, from its opening brace on. The response with the
    // author's caption has no mark at all.
    EXPECT_TRUE(EvaluateMarked(language, u"Best.Responses[2].ToString()").StartsWith(u"[[{"));
    EXPECT_FALSE(EvaluateMarked(language, u"Best.Responses[1].ToString()").Contains(u"[["));
}

TEST_F(ScriptObjects, AWebServiceScriptReadsTheResponseAndSetsAnswersButCannotSkip)
{
    // Set-Cookie comes twice, so its JSON value is a list that keeps the order a, c, and index 2
    // picks c. Content-Type comes once and stays a plain text.
    CMasqueWebServiceLanguage language(*m_interview, 0, 1, nullptr, nullptr, 201,
                                       {{u"Set-Cookie", u"a"}, {u"Content-Type", u"b"}, {u"Set-Cookie", u"c"}}, u"41");
    // The body is a text, so it needs ToNumber before the 1 is added: 41 becomes 42 and not 411.
    // SetValue runs first, and Age.Value then reads the new answer.
    ExpectValues(language, {
                               {u"CurrentHttpResponse.StatusCode", u"201"},
                               {u"CurrentHttpResponse.Headers.ToString()",
                                u"{\"Content-Type\":\"b\",\"Set-Cookie\":[\"a\",\"c\"]}"},
                               {u"Age.SetValue(CurrentHttpResponse.Body.ToNumber() + 1)\nAge.Value", u"42"},
                           });
    ExpectMarkedValues(language, {
                                     {u"\"<\" + CurrentHttpResponse.Body", u"<[[41]]"},
                                     {u"CurrentHttpResponse.Headers[\"Set-Cookie\"][2] + \"!\"", u"[[c]]!"},
                                 });
    // This language accepts SetValue but not Skip, and the failure shows up as a text that starts
    // with an error tag.
    EXPECT_TRUE(Evaluate(language, u"Age.Skip()").StartsWith(u"<error"));
}

// The description is compared as an exact text, so its spaces and line breaks count. Functions
// come before variables, although the module declares N ahead of F.
TEST(ModuleDescriptions, ListWhatAModuleExports)
{
    CPlainLanguage language;
    CPrecompiledScript script;
    ScriptFault fault;
    // The lines below read the compiled module, so the test stops here if compiling fails.
    ASSERT_TRUE(language.Compile(u"Module M\nExport Dim N = \"\"\nExport Function F(x As Number) As Number\nReturn x\n"
                                 u"EndFunction\nEndModule",
                                 script, true, fault.code, fault.start, fault.length));
    const CString next = u"                ,\n";
    const CString module = u"{\n\"name\":\"M\",\n   functions:[\n                {\n\"name\":\"F\"" + next +
                           u"\"base\":\"method\"" + next + u"\"type\":\"number\"" + next +
                           u"                    \"args\" : [                   {\n\"name\":\"x\"" + next +
                           u"\"type\":\"number\"                   }\n                    ]                },\n"
                           u"                {\n\"name\":\"N\"" +
                           next + u"\"base\":\"variable\"" + next +
                           u"\"type\":\"string\"                }             ]\n}\n";
    EXPECT_EQ(CMasqueLanguage::CreateModulesAsJson(script), module);
    const CPrecompiledModule* only = script.FindModule(u"M");
    // A script with one module gives a bare object, while a list of modules gives an array with a
    // comma and a line break between its items.
    EXPECT_EQ(CMasqueLanguage::CreateModulesAsJson({only, only}), u'[' + module + u",\n" + module + u']');
}

}  // namespace
}  // namespace velto
