/*
 * Runs scripts that can write to an interview, and checks what they skip, store, move and refuse.
 * The fixture builds one small survey; a test adds scripts at Q1 or modules to it and then calls
 * Start, which prepares the survey and opens an interview on it. Scripts take effect in two ways:
 * through the answers given to the walker, or directly through Run, which evaluates them at entry
 * 0 and returns the names of the entries they skip.
 */
#include "interview-script/masque_rw_language.h"
#include "interview-script/scripted_interview.h"
#include "model/media_resource.h"
#include "model/version.h"
#include "routing/value_scripts.h"

namespace velto {
namespace {

using testing::ElementsAre;

class ScriptRoutings : public ScriptedInterview {
protected:
    static constexpr int32_t kRoutingId = 40;

    ScriptRoutings()
    {
        survey.BeginChapter(u"Pair");
        survey.Single(u"Q2", {u"a", u"b"});
        survey.Single(u"Q3", {u"x", u"y"});
        survey.End();
        survey.BeginLoop(u"Shops", LoopType::Table, {u"s1", u"s2"});
        survey.Numeric(u"Spent");
        survey.End();
        survey.Open(u"Why");
    }

    CString Stored(const CString& script)
    {
        return TranslatedScript(script, ScriptMode::ByShortcut, ScriptDialect::ReadWrite, survey.Get(), -1);
    }

    // Translates the script against the survey as it stands at the call and hangs it on Q1, so
    // that it runs when Q1 is answered.
    void AddScript(const CString& script) { survey.Routing(RoutingType::RunScript, q1).SetValueIfTrue(Stored(script)); }

    /// A module with a path can also be read by "ImportFile".
    void AddModule(const CString& text, const CString& path = {})
    {
        auto resource = std::make_shared<CMediaResource>();
        resource->SetType(ResourceType::Duz);
        resource->SetPath(path);
        resource->SetFile(CQuestionnaire::GetMemoryFromScript(text));
        survey.Get().AddResource(resource);
    }

    /// Runs a script at Q1 and names the entries that it reports as skipped.
    CString Run(const CString& script, bool skipOnly = false)
    {
        CMasqueRWLanguage dialect(Interview(), 0, kRoutingId, nullptr, skipOnly, nullptr);
        const CString outcome = Evaluate(dialect, script);
        // Checked before the names are read, because an empty list alone could not tell a failed
        // script from one that skips nothing.
        EXPECT_FALSE(outcome.StartsWith(u"<error") || outcome.StartsWith(u"<stopped")) << ToUtf8(outcome);
        CString names;
        for (const int entry : dialect.GetImpactedResponses())
            names += walk->Name(entry) + u' ';
        return names.Trim();
    }

    // Initialised before the constructor body runs, so Q1 comes first in the survey and is the
    // entry 0 at which Run evaluates.
    CQuestion& q1 = survey.Numeric(u"Q1");
};

TEST_F(ScriptRoutings, GiveBackWhatTheyNoLongerSkip)
{
    AddScript(u"If Q1 = 1 Then\nQ3.Skip()\nEndIf");
    Start();
    // Q1 = 1 skips Q3, so the answer to Q2 leads straight into the loop. With Q1 = 2 the condition
    // fails, and Q3 is asked after Q2 again.
    walk->Answer(u"1");
    EXPECT_EQ(walk->Answer(u"1"), u"Spent:1");
    walk->BackTo(u"Q1");
    walk->Answer(u"2");
    EXPECT_EQ(walk->Answer(u"1"), u"Q3");
}

TEST_F(ScriptRoutings, ReportEveryEntryThatTheySkip)
{
    // Skipping a group takes what is inside it, and a range includes both its ends, but one that
    // runs to EndOfSurvey skips nothing. GoTo skips what lies between Q1 and its target: for Q3
    // that is the entry of Pair and Q2, although Q3 is itself in Pair.
    const ScriptValue rows[] = {
        {u"Pair.Skip()", u"Pair Q2 Q3"},
        {u"Shops.SkipAndKeepData()", u"Shops Spent:1 Shops Spent:2"},
        {u"Spent.Iteration(2).Skip()", u"Spent:2"},
        {u"Range(Q2, Q3).Skip()", u"Q2 Q3"},
        {u"Range(Q2, EndOfSurvey).Skip()\nEndOfSurvey.Skip()\nEndOfSurvey.ParentQuestion.Skip()", u""},
        {u"Interview.GoTo(Q3)", u"Pair Q2"},
        {u"Interview.GoTo(EndOfSurvey)", u"Pair Q2 Q3 Shops Spent:1 Shops Spent:2 Why"},
    };
    for (const ScriptValue& row : rows) {
        // A new interview for each row, so that no skip of an earlier row is left in it.
        Start();
        EXPECT_EQ(Run(row.script), row.value) << ToUtf8(row.script);
    }
}

TEST_F(ScriptRoutings, SetAnswersUnlessTheyRunForTheirSkipsAlone)
{
    Start();
    // With skipOnly the script still runs through to its skip, but SetValue leaves Q1 empty.
    EXPECT_EQ(Run(u"Q1.SetValue(5)\nQ2.Skip()", true), u"Q2");
    EXPECT_EQ(walk->Entry(u"Q1").GetReponse(), u"");

    CMasqueLanguageContext cache;
    CMasqueRWLanguage dialect(Interview(), 0, kRoutingId, &cache, false, nullptr);
    // Q3 must be read again after the write, although a cache is in use: "before" held no answer,
    // so (before = DK) counts as 1, and 1 + 2 = 3. In the second row the answer outlives the skip
    // that hides Why.
    ExpectValues(dialect, {
                              {u"Dim before = ??Q3??\nQ3.SetValue(2)\n(before = DK) + ??Q3??", u"3"},
                              {u"Why.SetValue(\"kept\").SkipAndKeepData()\nWhy.Value", u"kept"},
                          });
    EXPECT_EQ(walk->State(u"Why"), EntryState::Hidden);
}

TEST_F(ScriptRoutings, ChangeTheLanguageTheScenarioAndThePosition)
{
    survey.Language(SurveyBuilder::kFrench);
    auto version = std::make_unique<CVersion>();
    version->SetShortCaption(u"Short");
    survey.Get().AddVersion(std::move(version));
    Start({{u"Q3", u"1"}});

    // The language and the scenario are found whatever their case: "short" selects "Short".
    Run(u"Interview.SetLanguage(\"FR-fr\").SetScenario(\"short\")\nInterview.SetPosition(Q3)");
    // None of these three calls may undo what the run before has set.
    Run(u"Interview.SetLanguage(\"xx\")\nInterview.SetScenario(\"yy\")\nInterview.SetPosition(EndOfSurvey)");
    EXPECT_EQ(Interview().GetLanguageId(), SurveyBuilder::kFrench);
    EXPECT_EQ(Interview().GetVersionId(), survey.Get().GetVersion(0).GetId());
    EXPECT_EQ(walk->Current(), u"Q3");
    EXPECT_EQ(walk->State(u"Q3"), EntryState::AskAgain);
    EXPECT_EQ(Interview().GetErrors().size(), 2U);
}

TEST_F(ScriptRoutings, GetEachQuestionsOwnResponsesAfterAReordering)
{
    for (const char16_t* swap : {u"Pair.ChangeSubQuestionsOrder({2;1})", u"Q3.SetNextQuestion(Q2)"}) {
        // Removes the scripts of the pass before. The order of the next three matters: the first
        // reads the responses of Q2 before the questions trade places, so a list found again by
        // its old position would give the last script "a" from Q2 instead of "x" from Q3.
        survey.Get().DeleteRoutings();
        AddScript(u"Dim read = Q2.Responses.Count");
        AddScript(swap);
        AddScript(u"Why.SetValue(Q3.Responses[1].Caption)");
        Start();
        EXPECT_EQ(walk->Answer(u"1"), u"Q3");
        EXPECT_EQ(walk->Entry(u"Why").GetReponse(), u"x");
    }

    const CString layout = walk->Layout();
    // Spent lies inside the loop and Q1 outside it, and the layout must stay as it is.
    Run(u"Q1.SetNextQuestion(Spent)");
    EXPECT_EQ(walk->Layout(), layout);
}

TEST_F(ScriptRoutings, AreKnownToSkipThroughFunctionsAndModules)
{
    AddModule(u"Module Lib\nExport Function Drop(q As Question) As Number\nq.Skip()\nReturn 1\nEndFunction\nEndModule");
    // Compiles the text without running it, so the flag comes from the code alone.
    const auto skips = [&](const CString& text) {
        CPrecompiledScript script;
        ScriptFault fault;
        EXPECT_TRUE(CMasqueRWLanguage(survey.Prepare(), -1)
                        .Compile(text, ScriptMode::ByShortcut, script, true, fault.code, fault.start, fault.length));
        return script.IsCallingSkip();
    };
    // F calls itself before the body is reached, so its own call must not hide a skip that
    // follows. Lib is imported in every variant: the last check shows that importing a function
    // that skips does not count until something calls it.
    const auto through = [](const CString& body) {
        return u"Import Lib\nFunction F(n As Number) As Number\nIf n > 0 Then\nF(n - 1)\nEndIf\n" + body +
               u"\nReturn 1\nEndFunction\nF(2)";
    };
    EXPECT_TRUE(skips(u"Import Lib\nLib::Drop(Q2)"));
    EXPECT_TRUE(skips(through(u"Q2.Skip()")));
    EXPECT_TRUE(skips(through(u"Lib::Drop(Q2)")));
    EXPECT_FALSE(skips(through(u"Q2.SetValue(1)")));

    // The modules of a file that a function imports start with every run, whether the function is called or not.
    AddModule(u"Module Skipper\nQ3.Skip()\nEndModule", u"C:\\lib\\skipper.duz");
    const CString importing = u"Function F() As Number\nImportFile \"skipper.duz\"\nReturn 1\nEndFunction\n1";
    EXPECT_TRUE(skips(importing));
    Start();
    EXPECT_EQ(Run(importing), u"Q3");
}

TEST_F(ScriptRoutings, LendNoWriteMethodToAConditionThroughAModule)
{
    const CString tail = u"\nReturn 1\nEndFunction\nEndModule";
    // Outer imports Writer, which is added after it.
    AddModule(u"Module Outer\nImport Writer\nExport Function Put() As Number\nWriter::Put()" + tail);
    AddModule(Stored(u"Module Writer\nExport Function Put() As Number\nQ1.SetValue(1)" + tail));
    AddModule(Stored(u"Module Mover\nQ1.SetValue(1)\nExport Function Move() As Number\nQ3.SetNextQuestion(Q2)" + tail));
    AddModule(u"Module Relay\nImport Writer\nExport Dim done = Writer::Put()\nEndModule", u"C:\\lib\\relay.duz");
    Start();
    const CString layout = walk->Layout();

    // Positions count from 1: "Import Writer" and its line break take 14 characters and "Writer::"
    // 8 more, so Put starts at 23. In the last row, 12 and 11 cover the file name with its quotes.
    ExpectErrorsAt(u"Q1", {
                              {u"Import Writer\nWriter::Put()", ScriptError::ForbiddenKeyword, 23, 3},
                              {u"Import Outer\nFunction F() As Number\nReturn Outer::Put()\nEndFunction\nF()",
                               ScriptError::ForbiddenKeyword},
                              // A file compiles when read alone, so the refusal is kept, at the name of the file.
                              {u"ImportFile \"relay.duz\"\n1", ScriptError::ForbiddenKeyword, 12, 11},
                          });
    // Mover does compile for a condition, but neither its SetValue nor its SetNextQuestion has an
    // effect; the call just returns 1.
    ExpectAt(u"Q1", {{u"Import Mover\nMover::Move()", u"1"}});
    EXPECT_EQ(walk->Layout(), layout);
    EXPECT_EQ(walk->Entry(u"Q1").GetReponse(), u"");
}

TEST_F(ScriptRoutings, LoseOnlyTheModulesThatCannotBeCompiled)
{
    AddModule(u"Module Hen\nImport Egg\nEndModule");
    AddModule(u"Module Egg\nImport Hen\nEndModule");
    AddModule(u"Module Broken\n(\nEndModule");
    AddModule(u"Module Fine\nEndModule");
    std::vector<int> failed;
    std::vector<int> errors;
    EXPECT_FALSE(survey.Get().PrepareExtensions(false, failed, errors));
    // These are indices in the order of adding, and each error belongs to the failure at the same
    // place. Broken (2) fails on its own text; Hen (0) and Egg (1) need each other, so neither can
    // be compiled first.
    EXPECT_THAT(failed, ElementsAre(2, 0, 1));
    EXPECT_THAT(errors,
                ElementsAre(ScriptError::MissingParenthesis, ScriptError::UnknownModule, ScriptError::UnknownModule));
    const CPrecompiledModule* module = nullptr;
    // The lookup ignores case, and Fine is still there after the three failures.
    EXPECT_TRUE(survey.Get().FindScriptExtension(u"fine", module));
}

}  // namespace
}  // namespace velto
