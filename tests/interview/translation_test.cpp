/*
 * Checks how an interview turns a caption into text by resolving question-mark markers,
 * exclamation-mark expressions and percent-brace script blocks. A test builds a questionnaire,
 * prepares it, gives it to an interview, stores answers and compares the translation made at a
 * given position with a literal text. The position decides which loop iteration and which current
 * question a marker sees, and the target decides how piped answers are escaped. Much of the code
 * guards one rule: text that came from an answer is data, so it is not run or expanded as the
 * author's own text is. The rest covers compiled scripts that must follow edits, the limit on
 * captions that contain themselves, and the lists written as XML.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <span>

#include "foundation/property_list.h"
#include "platform/database/driver.h"
#include "platform/database/sql_lexer.h"
#include "platform/numbers.h"
#include "support/interview_walker.h"
#include "support/printers.h"
#include "support/survey_builder.h"
#include "support/temporary_folder.h"

namespace velto {
namespace {

/// An open question Q, a number N and a choice C whose captions hold markers. Texts are translated after them.
class Translation : public testing::Test {
protected:
    static constexpr int kOpen = 0;
    static constexpr int kChoice = 2;
    static constexpr int kLast = 3;

    Translation()
    {
        // The backslash in the closing marker keeps two question marks and the next character from
        // spelling a trigraph, for compilers that still replace those. The text itself holds plain
        // question marks.
        m_survey.Open(u"Q").SetLongCaption(SurveyBuilder::kEnglish, u"<i>??Q?\?</i>");
        m_survey.Numeric(u"N");
        // Responses 1 and 3 pipe other answers, so piping C needs a second round of translation.
        // Responses 2 and 4 lead back to C itself, one by markers and one by an expression, each
        // twice, so unchecked expansion would double at each level.
        m_survey.Multiple(u"C", {u"O'Neil ??N??", u"??C????C??", u"<u>??Q?\?</u>",
                                 u"!!C.Answers[1].Caption + C.Answers[1].Caption!!"});
        m_survey.Open(u"Last");
        m_interview.SetQuestionnaire(&m_survey.Prepare());
        // The 7 is what the Seed marker writes in the first test.
        m_interview.CreateNew(7, 1, true);
        StoreAnswer(m_interview, 1, u"42");
    }

    // Translates at the last question, behind Q, N and C. The response code 9 is there for the
    // itemno marker to write.
    CString Translate(const CString& text, TextTarget target = TextTarget::Plain)
    {
        return m_interview.Translate(text, {.position = kLast, .responseCode = 9, .target = target});
    }
    // Keeps the result as mixed text instead of a plain string, because SplitArguments and ToSql
    // treat an answer's characters differently from the author's, which a flat string could not
    // tell them.
    CMixedText Mixed(const CString& text, TextTarget target)
    {
        return m_interview.TranslateMixed(CMixedText(text), {.position = kLast, .target = target});
    }
    // A failed ASSERT leaves this helper but not the test that called it, which then goes on with
    // the previous answer.
    void Type(const CString& answer) { ASSERT_TRUE(StoreAnswer(m_interview, kOpen, answer)); }

    // Declared before the interview, which is handed a pointer to this survey's questionnaire.
    // Members are destroyed in reverse order, so the questionnaire outlives the interview.
    SurveyBuilder m_survey;
    CMasqueSaisieErrorStoring m_interview{nullptr};
};

TEST_F(Translation, ResolvesTheThreeKindsOfMarkerInTurn)
{
    Type(u"Ann");
    StoreAnswer(m_interview, kChoice, u"3;1");
    m_interview.SetResourcePathForCaption(u"media");
    // Besides plain lookups, the rows fix what happens to faulty input. An unknown marker or an
    // expression that does not compile writes nothing, while an empty or unclosed one stays as
    // typed. The text from the first block to the last is one script, so Nonsense also takes the
    // valid block and the b before it, leaving ac. Markers are resolved after scripts, so one that
    // a script pieces together from its own strings still becomes 42. Quotes and backslashes
    // between blocks must come out unchanged.
    const std::pair<CString, CString> cases[] = {
        {u"??Q?? is ??N??: ??C??", u"Ann is 42: <u>Ann</u>, O'Neil 42"},
        {u"??itemno?? ??RESPONSENO?? ??Seed?? ??RESPATH?? [??Unknown??]", u"9 3 7 media/ []"},
        {u"!!N + 1!! !!!! [!!1 +!!] !!open ??N??", u"43 !!!! [] !!open 42"},
        {u"{%= N %} {%= C %} !!C!! {% Write(C) %}", u"42 3;1 3;1 3;1"},
        {u"a{% Dim i %}b{% For i = 1 To 2 %}\"{%= i %}{% Next %}c", u"ab\"1\"2c"},
        {u"{%= \"<\" %}{%:= \"<\" %}{%:= \"?\" + \"?N?\" + \"?\" %}", u"&lt;<42"},
        {u"a{%= 1 %}b{% Nonsense( %}c", u"ac"},
        {u"a{%= 1 %}b{%= N ??N??", u"a{%= 1 %}b{%= N 42"},
        {u"{%=1%}", u"{%=1%}"},
        {u"{%= 1 %}a\\{%= 2 %}\\\"b\\\\\"\\n{%= 3 %}\\\\{%= 4 %}", u"1a\\2\\\"b\\\\\"\\n3\\\\4"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Translate(text), expected) << testing::PrintToString(text);

    // A name that no question carries is looked up in the properties passed with the call.
    CPropertyList properties;
    properties.SetProperty(u"Extra", CString(u"x"));
    EXPECT_EQ(m_interview.Translate(u"??Extra??", {.properties = &properties}), u"x");
    // Before the first entry and at the end, where start and end routings translate, no entry is named.
    for (const int position : {-1, kLast + 1}) {
        // N keeps its answer at these positions, the three lists come out empty, and the position
        // is written as it is: the results end in -1 and in 4.
        EXPECT_EQ(m_interview.Translate(u"??N??|??LabelsAsXml??|??LoopImagesAsXml??|??SemiOpensAsXml??|??ResponseNo??",
                                        {.position = position}),
                  u"42||||" + IntegerText(position));
    }
}

TEST_F(Translation, NeverRunsAnAnswerAndEscapesItOnceForHtml)
{
    // What one answer becomes by three routes: html when piped into an HTML text, encoded when
    // written by an encoding block into plain text, and written when a raw block writes it into an
    // HTML text.
    struct Case {
        CString answer;
        CString html;
        CString encoded;
        CString written;
    };
    // In HTML the characters that could form a marker become numeric entities, so a later round
    // finds nothing to run. A raw block keeps the answer's tags and quotes but still has its
    // marker characters replaced. An encoding block in plain text does the reverse: it escapes the
    // markup and leaves the markers as typed.
    const Case cases[] = {
        {u"!!1+1!!", u"&#33;&#33;1+1&#33;&#33;", u"!!1+1!!", u"&#33;&#33;1+1&#33;&#33;"},
        {u"{%:= 1+1 %}", u"{&#37;:= 1+1 &#37;}", u"{%:= 1+1 %}", u"{&#37;:= 1+1 &#37;}"},
        {u"??Q????Q??", u"&#63;&#63;Q&#63;&#63;&#63;&#63;Q&#63;&#63;", u"??Q????Q??",
         u"&#63;&#63;Q&#63;&#63;&#63;&#63;Q&#63;&#63;"},
        {u"<b>&'\"", u"&lt;b&gt;&amp;&#39;&quot;", u"&lt;b&gt;&amp;'&quot;", u"<b>&'\""},
        {u"!!ReadTextFile(\"x\")!!", u"&#33;&#33;ReadTextFile(&quot;x&quot;)&#33;&#33;",
         u"!!ReadTextFile(&quot;x&quot;)!!", u"&#33;&#33;ReadTextFile(\"x\")&#33;&#33;"},
    };
    for (const auto& [answer, html, encoded, written] : cases) {
        SCOPED_TRACE(testing::PrintToString(answer));
        Type(answer);
        // The third form computes a new string from the answer, and the result must still count as
        // the answer's text.
        for (const CString marker : {u"??Q??", u"!!Q!!", u"!!Q.Value.Trim()!!"}) {
            EXPECT_EQ(Translate(marker), answer);
            EXPECT_EQ(Translate(u"<p>" + marker, TextTarget::Html), u"<p>" + html);
        }
        // A question named without a member stands for its answer.
        for (const CString value : {u"Q.Value", u"Q"}) {
            EXPECT_EQ(Translate(u"{%= " + value + u" %}"), encoded);
            EXPECT_EQ(Translate(u"{%:= " + value + u" %}"), answer);
        }
        // Escaping must happen once along the whole route: a typed less-than sign gives &lt; and
        // not &amp;lt;, although both the block and the HTML target escape.
        EXPECT_EQ(Translate(u"{%= Q.Value %}<br>??N??{%= Q.Value %}", TextTarget::Html), html + u"<br>42" + html);
        EXPECT_EQ(Translate(u"{%:= Q.Value %}", TextTarget::Html), written);
        // The caption's own italic tags stay markup, while the answer piped between them is
        // escaped.
        EXPECT_EQ(Translate(u"!!Q.LongCaption!!", TextTarget::Html), u"<i>" + html + u"</i>");
        // Here the encoding block escapes the author's tags too, yet the answer inside, already
        // escaped, is not escaped a second time.
        EXPECT_EQ(Translate(u"{%= Q.LongCaption %}", TextTarget::Html), u"&lt;i&gt;" + html + u"&lt;/i&gt;");
        EXPECT_EQ(Translate(u"{%:= Q.LongCaption %}"), u"<i>" + answer + u"</i>");
    }
}

TEST(CaptionScripts, WriteTheAnswerOfAQuestionNamedWithoutAMember)
{
    SurveyBuilder survey;
    survey.Numeric(u"N");
    survey.BeginLoop(u"Shops", LoopType::Table, {u"a", u"b"});
    survey.Numeric(u"Spent");
    survey.End();
    survey.Open(u"Last");
    InterviewWalker walk(survey.Prepare());
    walk.Store(u"N", u"42");
    walk.Store(u"Spent:1", u"5");
    // The same text is translated at different entries, so differences come from the position
    // alone: it selects the iteration for Spent and the question that CurrentQuestion stands for.
    const auto translate = [&](const CString& at) {
        return walk->Translate(u"{%= N %}|{%= Spent %}|{% Write(CurrentQuestion) %}", {.position = walk.Position(at)});
    };
    EXPECT_EQ(translate(u"Spent:1"), u"42|5|5");
    // Outside its loop a question has no one answer, and writes nothing; the rest of the caption stays.
    EXPECT_EQ(translate(u"N"), u"42||42");
    // Last has no answer yet, so the third part is empty as well.
    EXPECT_EQ(translate(u"Last"), u"42||");
}

/// A survey whose captions' scripts depend on the names, kinds, places and types of its questions. The other one has
/// the same shortcuts with other types.
void BuildCaptionSurvey(SurveyBuilder& survey, bool other)
{
    survey.Open(u"Name");
    // The type of N decides what N + 1 means, so a script compiled for the number is wrong for the
    // open question.
    if (other)
        survey.Open(u"N");
    else
        survey.Numeric(u"N");
    survey.Single(u"C", {u"a", u"b", u"c"});
    CQuestion& scale = survey.Single(u"S", {u"low", u"high"});
    // The caption with $$S$$ depends on this flag: the edit that clears it must change what that
    // caption writes.
    scale.SetEchelle(!other);
    scale.GetAdrModalite(1)->SetValue(10);
    survey.BeginLoop(u"Loop", LoopType::Table, {u"x", u"y"});
    survey.Numeric(u"Inner");
    survey.End();
    survey.Open(u"Last");
}

/// An interview translates the same captions again after the questionnaire, the interview or a file that a caption's
/// script imports has changed in any way that a compilation depends on: each time it writes what a copy of the
/// interview, which has compiled nothing yet, writes.
TEST(CaptionScripts, FollowEveryChangeOfWhatTheirCompilationDependsOn)
{
    const TemporaryFolder folder;
    const CString library = folder.Write(u"lib.vs", "' Nothing but a comment\n");
    // Each text leans on a different fact, such as a type, a place in a loop, an imported file or
    // the number of questions. Z names nothing until an edit renames N to it.
    const CString captions[] = {
        u"{%= N + 1 %}",
        u"{%= C.Value + 1 %}",
        u"{%= C.Value.Count %}",
        u"{%= Inner %}|{% Write(CurrentQuestion) %}",
        u"{%= Name %}",
        u"{%= Z %}",
        u"{%= $$S$$ %}",
        u"!!N + 1!!|!!Z!!",
        u"{% ImportFile \"" + library + u"\" %}{%= 7 %}",
        u"{%= Survey.Questions.Count %}",
    };
    struct Fixture {
        SurveyBuilder survey;
        SurveyBuilder other;
        std::unique_ptr<InterviewWalker> walk;
        std::vector<int> positions;
        // Looks the question up by its present shortcut, so an edit that renames must use the new
        // name from then on. A missing name fails the test but still returns the question at index
        // 0.
        CQuestion& Question(const CString& shortcut)
        {
            int index = 0;
            EXPECT_TRUE(survey.Get().FindQuestionByShortcut(shortcut, index, false)) << shortcut;
            return *survey.Get().GetAdrQuestion(index);
        }
        void Answer()
        {
            for (const auto& [name, answer] :
                 {std::pair{u"Name", u"Ann"}, {u"N", u"42"}, {u"C", u"2"}, {u"S", u"2"}, {u"Inner:1", u"7"}})
                walk->Store(name, answer);
        }
        /// The captions at the last question and in the loop's first iteration, by `interview`.
        CString TranslateAll(const CMasqueSaisie& interview, const std::span<const CString> texts) const
        {
            CString all;
            for (const int position : positions) {
                for (const CString& text : texts)
                    all += interview.Translate(text, {.position = position}) + u"\n";
            }
            return all;
        }
    };
    const struct {
        const char16_t* edit;
        // False where the edit need not alter the text. The comparison with a fresh copy is still
        // made.
        bool changesCaptions;
        std::function<void(Fixture&)> apply;
    } cases[] = {
        {u"a question is renamed", true, [](Fixture& f) { f.Question(u"N").SetShortcut(u"Z"); }},
        {u"two questions swap names", true,
         [](Fixture& f) {
             // The swap goes through a third name, because Question finds by shortcut: renaming
             // Name to N at once would leave two questions called N.
             f.Question(u"N").SetShortcut(u"Swap");
             f.Question(u"Name").SetShortcut(u"N");
             f.Question(u"Swap").SetShortcut(u"Name");
         }},
        {u"a number becomes an open question", true,
         [](Fixture& f) { f.Question(u"N").SetTypeQuestion(QuestionType::Open); }},
        {u"a single choice becomes a multiple one", true,
         [](Fixture& f) {
             f.Question(u"C").SetMultiple(true);
             f.Question(u"C").SetNbMaxReponse(3);
         }},
        {u"a question leaves its loop", true, [](Fixture& f) { f.Question(u"Inner").SetIndent(1); }},
        {u"a question is marked deleted", true, [](Fixture& f) { f.Question(u"N").SetDeleted(true); }},
        {u"a scale stops being one", true, [](Fixture& f) { f.Question(u"S").SetEchelle(false); }},
        {u"the questionnaire is assigned another in place", true, [](Fixture& f) { f.survey.Get() = f.other.Get(); }},
        {u"the interview moves to another questionnaire", true,
         [](Fixture& f) {
             // The answers are stored again in the newly created interview, so that the captions
             // have values to write under the other questionnaire's types.
             f.walk->Interview().SetQuestionnaire(&f.other.Get());
             ASSERT_TRUE(f.walk->Interview().Creer(5, 1, true));
             f.Answer();
         }},
        {u"the file that a caption imports is gone", true,
         [&](Fixture&) { std::filesystem::remove(std::filesystem::path(library.GetString())); }},
        {u"the language and the mode change", false,
         [](Fixture& f) {
             f.walk->Interview().SetLanguageId(f.walk->Interview().GetLanguageId() + 1);
             f.walk->Interview().SetMode(InterviewMode::Windows);
         }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(CString(test.edit));
        // Written again for every case, since one of them deletes it.
        folder.Write(u"lib.vs", "' Nothing but a comment\n");
        Fixture f;
        BuildCaptionSurvey(f.survey, false);
        BuildCaptionSurvey(f.other, true);
        // Two of the edits take this questionnaire straight from the builder, so it has to be
        // prepared beforehand.
        f.other.Prepare();
        f.walk = std::make_unique<InterviewWalker>(f.survey.Prepare());
        f.Answer();
        // Worked out once, before the edit, so both sides of each later comparison use the same
        // numbers. The loop entry is needed because Inner has a single answer only inside its
        // loop.
        f.positions = {f.walk->Position(u"Last"), f.walk->Position(u"Inner:1")};
        const CMasqueSaisie& interview = f.walk->Interview();
        // This first pass makes the interview compile the captions. Without it nothing could be
        // out of date after the edit, and the test would prove nothing.
        const CString before = f.TranslateAll(interview, captions);
        EXPECT_EQ(before, f.TranslateAll(CMasqueSaisie(interview), captions));
        test.apply(f);
        const CString after = f.TranslateAll(interview, captions);
        EXPECT_EQ(after, f.TranslateAll(CMasqueSaisie(interview), captions));
        // Guards against an edit that has no effect, with which the comparison above would hold
        // trivially.
        if (test.changesCaptions)
            EXPECT_NE(after, before);
    }
}

TEST_F(Translation, FormsNoMarkerAcrossTheEdgeOfAnAnswer)
{
    Type(u"!1+1!");
    // The author's outer exclamation marks meet those of the answer. Taken together they would
    // read as an expression and give 2, but the text stays as it is.
    EXPECT_EQ(Translate(u"!{%:= Q.Value %}!"), u"!!1+1!!");
    // What a script writes of its own stays the author's, even after it has read the answer.
    EXPECT_EQ(Translate(u"{% Dim x %}{% x = Q.Value %}!!1+1!!{%:= x %}"), u"2!1+1!");
    // The script's own exclamation mark and the answer's first one stand side by side without
    // opening an expression.
    EXPECT_EQ(Translate(u"{%:= \"!\" %}{%:= Q.Value %}"), u"!!1+1!");
    Type(u"?N?");
    // The same characters written by a script itself become 42 in the first test. Here the inner
    // part is an answer, so they stay.
    EXPECT_EQ(Translate(u"?!!Q!!?"), u"??N??");
    Type(u"\" + (1 + 1) + \"");
    // The answer closes the author's string and adds a sum. An expression with answer text inside
    // is left unevaluated as a whole.
    EXPECT_EQ(Translate(u"!!\"{%:= Q.Value %}\"!!"), u"!!\"\" + (1 + 1) + \"\"!!");

    // The middle piece, marked as coming from outside, holds a quote, a bracket, a line break and
    // a block of its own. It must neither end the string that carries it into the script nor run,
    // while the author's blocks around it write 1 and 3.
    CMixedText message(u"{%= 1 %}");
    message.Append(u"\")\n{%= 2 %}", TextOrigin::Outside);
    message.Append(u"{%= 3 %}");
    EXPECT_EQ(m_interview.TranslateMixed(message, {}).Text(), u"1\")\n{%= 2 %}3");
}

TEST_F(Translation, EscapesForQueriesAddressesArgumentsAndJson)
{
    Type(u"a' b&\u00e9");
    StoreAnswer(m_interview, kChoice, u"1;3");
    // Apostrophes are doubled in piped text, including the author's own in O'Neil, but those typed
    // directly in the query remain as its delimiters.
    EXPECT_EQ(Translate(u"'??Q?\?' '!!Q!!' '{%:= Q.Value %}' '??C?\?'", TextTarget::Sql),
              u"'a'' b&\u00e9' 'a'' b&\u00e9' 'a'' b&\u00e9' 'O''Neil 42, <u>a'' b&\u00e9</u>'");
    EXPECT_EQ(Translate(u"http://h/p?x=??Q??&y=!!Q!!", TextTarget::Url),
              u"http://h/p?x=a%27%20b%26%C3%A9&y=a%27%20b%26%C3%A9");
    // An answer that is itself an address is encoded in full, even at the very start of the text,
    // so it cannot supply the scheme or host.
    Type(u"http://h/p?a=1");
    EXPECT_EQ(Translate(u"??Q??&n=??N??", TextTarget::Url), u"http%3A%2F%2Fh%2Fp%3Fa%3D1&n=42");

    Type(u"x\" -y \\");
    // Quotes, blanks and backslashes of an answer do not split or end an argument: the bare marker
    // gives one argument, and the quoted one joins its b.
    EXPECT_EQ(Mixed(u"-a ??Q?? \"b !!Q!!\" !!1 + 1!!", TextTarget::ProgramArgument).SplitArguments(),
              (CStringArray{u"-a", u"x\" -y \\", u"b x\" -y \\", u"2"}));
    Type(u"\"\n</script>");
    // The less-than sign is written as a Unicode escape, so the answer cannot close a script
    // element that holds the JSON.
    EXPECT_EQ(Translate(u"\"??Q??\"", TextTarget::JsonString), u"\"\\\"\\n\\u003c/script>\"");

    // Outside quotes, ToSql takes an answer made of numbers, such as 1, -2.5, and refuses words,
    // which would be read as SQL.
    const std::pair<CString, bool> unquoted[] = {{u"7", true}, {u"1, -2.5", true}, {u"id", false}, {u"1 OR id", false}};
    for (const auto& [answer, safe] : unquoted) {
        Type(answer);
        for (const CString marker : {u"??Q??", u"!!Q!!", u"{%= Q.Value %}"}) {
            CString statement, refusal;
            // The answer also stands between quotes, where any text is accepted, so a refusal
            // comes from the unquoted place.
            const CMixedText query = Mixed(u"n='??Q?\?' AND id IN (" + marker + u")", TextTarget::Sql);
            EXPECT_EQ(query.ToSql(DatabaseEngine::Sqlite, statement, refusal), safe);
        }
    }
}

TEST_F(Translation, StopsCaptionsThatContainThemselvesButNotLongTexts)
{
    // Response 2 contains itself through markers and response 4 through an expression. The
    // expansion must stop, and the markers on either side must still resolve.
    for (const CString choice : {u"2", u"4"}) {
        StoreAnswer(m_interview, kChoice, choice);
        const CString text = Translate(u"??N?? ??C?? ??N??");
        EXPECT_TRUE(text.StartsWith(u"42 ") && text.EndsWith(u" 42"));
        EXPECT_LT(text.GetLength(), 10000);
    }
    // An ASSERT, because calling back on an empty list is undefined.
    ASSERT_FALSE(m_interview.GetErrors().empty());
    EXPECT_EQ(m_interview.GetErrors().back().kind, CMasqueSaisieErrorStoring::ErrorKind::InfiniteLoop);

    CString markers;
    for (int count = 0; count < 5000; ++count)
        markers += u"??N??";
    // The errors from above are still stored, so the count is compared rather than expected to be
    // zero. 5000 markers of two characters each give 10000, which shows that many markers side by
    // side do not count as a loop.
    const size_t reports = m_interview.GetErrors().size();
    EXPECT_EQ(Translate(markers).GetLength(), 10000);
    EXPECT_EQ(m_interview.GetErrors().size(), reports);
}

// A respondent reads a number with the decimal point of his language; a program reads it with a point. A counter loop
// is read as the caption of its item, whatever the target.
TEST(AnswersInCaptions, WriteANumberForItsReaderAndACounterLoopAsItsItem)
{
    SurveyBuilder survey;
    survey.Language(1031);
    survey.Numeric(u"Price", 0, 250).SetNbreDecimal(2);
    CQuestion& cars = survey.BeginCounterLoop(u"Cars", 2);
    survey.Response(cars, u"first car");
    survey.Response(cars, u"second car");
    survey.Open(u"Make");
    survey.End();
    InterviewWalker walk(survey.Prepare());
    walk->SetLanguageId(1031);
    walk.Store(u"Price", u"12.5");
    // The stored 2 is the number of items, yet the marker at Make writes the caption of the
    // current item, first car.
    walk.Store(u"Cars", u"2");

    const struct {
        TextTarget target;
        const char16_t* text;
    } kCases[] = {{TextTarget::Html, u"12,5|first car"}, {TextTarget::Plain, u"12.5|first car"}};
    for (const auto& row : kCases) {
        EXPECT_EQ(walk->Translate(u"??Price??|??Cars??", {.position = walk.Position(u"Make"), .target = row.target}),
                  row.text)
            << static_cast<int>(row.target);
    }
}

TEST(InlineScripts, MapScriptPositionsBackToTheCaption)
{
    CString head;
    CString script;
    CString tail;
    std::map<int, int> positions;
    const CString caption = u"a{%= x %}lit{% y %}z";
    // The text before the first block and after the last stays outside the script, and the literal
    // between blocks becomes a Write call. The map records where the pieces came from.
    ASSERT_TRUE(CMasqueSaisie::AddInLineScriptWriteEncodedRaw(caption, head, script, tail, positions));
    EXPECT_EQ(head + u"|" + script + u"|" + tail, u"a|WriteEncoded( x )\nWrite(\"lit\")\n y \n|z");
    // Positions count from 1, hence the added one after Find. The blank before x is at 14 in the
    // script and 5 in the caption, and lit is at 26 and 10.
    for (const CString word : {u" x", u"lit", u" y"})
        EXPECT_EQ(CMasqueSaisie::AdjustInLineScriptStart(script.Find(word) + 1, positions), caption.Find(word) + 1);
}

TEST(CaptionLists, GiveVisibleResponsesAndKeepTypedTextsInert)
{
    SurveyBuilder survey;
    CQuestion& first = survey.Multiple(u"First", {u"A&B ??SEED??", u"Hidden"});
    survey.SemiOpen(first, u"Other", u"Typed");
    CQuestion& loop = survey.BeginLoop(u"Loop", LoopType::Table, {u"X", u"Y"});
    // Declared without responses of its own: the link set below supplies those answered in First.
    CQuestion& linked = survey.Single(u"Linked", {});
    survey.End();
    linked.SetTypeLiaison(LinkType::Answered);
    linked.SetCodeQuestionSource(first.GetCodeQuestion());
    linked.SetSemiOuverte(true);
    survey.Routing(RoutingType::IgnoreResponses, first, nullptr, &first).SetIgnoredReponses(u"2");
    InterviewWalker walk(survey.Prepare());
    // Code 3 is the semi-open response Other, which follows the two listed ones. Code 2 is the one
    // that the routing hides.
    walk.Store(u"First", u"1;3");
    walk.Store(u"Typed", u"<\"??SEED??");
    walk->AddSemiOpen(&linked, u"a<!");
    walk.Store(u"Linked", u"3");

    const auto translate = [&](const CString& text, const CString& entry) {
        return walk->Translate(text, {.position = walk.Position(entry), .target = TextTarget::Html});
    };
    const CString typed = u"&lt;&quot;&#63;&#63;SEED&#63;&#63;";
    // The author's marker in the first label is resolved to the seed, 1, and Hidden is left out.
    EXPECT_EQ(translate(u"??LabelsAsXml??", u"First"),
              u"<labels><label>A&amp;B 1</label><label>Other</label></labels>");
    // Through the link, response 3 shows the text typed for it instead of Other, and the marker in
    // that text stays inert.
    EXPECT_EQ(translate(u"??LabelsAsXml??", u"Linked"),
              u"<labels><label>A&amp;B 1</label><label>" + typed + u"</label></labels>");
    EXPECT_EQ(translate(u"??Linked??", u"Linked"), typed);
    // The loop's two items give two images. The second marker adds nothing, as Linked lies in a
    // single loop.
    EXPECT_EQ(translate(u"??LoopImagesAsXml????LoopLoopLabelsAsXml??", u"Linked"),
              u"<images><image>1</image><image>1</image></images>");
    EXPECT_EQ(translate(u"??SubQuestionsAsXml??", loop.GetShortcut()),
              u"<questions><question>Linked</question></questions>");
    EXPECT_TRUE(translate(u"??SemiOpensAsXml??", u"Linked").Contains(u"<response>a&lt;&#33;</response>"));

    // A text typed in place of a response is the answer that a caption pipes.
    walk.Store(u"Linked", Formatted(u"%d", -walk->GetSemiOpenCode(&linked, u"a<!")));
    EXPECT_EQ(translate(u"??Linked??", u"Linked"), u"a&lt;&#33;");
    // Read directly rather than through a caption, the answer comes back unescaped.
    EXPECT_EQ(walk->DonnerReponseClair(walk.Position(u"Linked")), u"a<!");
}

}  // namespace
// Inside a loop, its shortcut between question marks names the item of the iteration, as the author wrote it.
TEST(CaptionLists, NameTheCurrentItemOfALoopInsideIt)
{
    SurveyBuilder survey;
    survey.BeginLoop(u"Brands", LoopType::Table, {u"Alpha", u"<b>B</b>"});
    survey.Single(u"Rating", {u"Good", u"Poor"});
    survey.End();
    InterviewWalker walk(survey.Prepare());
    for (const auto& [entry, item] : {std::pair{u"Rating:1", u"Alpha"}, std::pair{u"Rating:2", u"<b>B</b>"}}) {
        // The first two closing question marks end the marker and the third is the sentence's own.
        // The item's bold tags stay unescaped in HTML, since the author wrote them.
        EXPECT_EQ(
            walk->Translate(u"How good is ??Brands???", {.position = walk.Position(entry), .target = TextTarget::Html}),
            CString(u"How good is ") + item + u"?");
    }
}

}  // namespace velto
