// What the host makes of the survey files that it finds, and what it tells their author.

#include <sstream>

#include "host_fixture.h"
#include "model/media_resource.h"
#include "platform/file.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"
#include "support/source_tree.h"

namespace velto {
namespace {

using testing::HasSubstr;
using testing::Not;

/// A survey whose only routing has a condition that no reader knows.
constexpr char kUnreadableRouting[] = R"(<Survey>
  <Questions>
    <Question ID="1" Shortcut="Drink" ElementType="question" QuestionType="open">
      <Routings><Routing ID="1" Type="0" TargetQuestion="-1"><Conditon ConditionType="10"/></Routing></Routings>
    </Question>
  </Questions>
</Survey>)";

// Each unreadable file stands beside a good "demo", so the test shows both that every refusal
// names its file with its own reason and that none of them keeps the host from serving the rest.
TEST_F(HostTest, ServesTheReadableSurveysAndNamesTheOthersWithTheirReason)
{
    WriteSurvey("demo", survey);
    surveys.Write(u"broken.xml", kUnreadableRouting);
    surveys.Write(u"torn.xml", "<Survey><Questions>");
    // The three quota cases reuse the survey that "demo" serves, so only the quota file beside
    // each one can be the cause of its error.
    WriteSurvey("torn-quota", survey);
    WriteQuota("torn-quota", "<Quota><Question Type=\"1\">");
    WriteSurvey("other-quota", survey);
    WriteQuota("other-quota", "<Quotas/>");
    WriteSurvey("damaged-quota", survey);
    // The markup is well formed and only the byte 0xFF is wrong. Counted from 0, `<Quota
    // MaxTarget="` fills offsets 0 to 17 and the "4" is at 18, which gives the offset 19 expected
    // below.
    WriteQuota("damaged-quota", "<Quota MaxTarget=\"4\xFF\"/>");
    Start();

    const std::string errors = host->Errors();
    EXPECT_THAT(errors, HasSubstr("broken.xml: not a readable \"Survey\" XML file: Cannot read the condition of "
                                  "routing 1"));
    // The expected text stops at the colon, so the wording of the parser's own reason is left open
    // here.
    EXPECT_THAT(errors, HasSubstr("torn.xml: not a readable \"Survey\" XML file: "));
    EXPECT_THAT(errors, HasSubstr("torn-quota.quota.xml: not a readable quota: "));
    EXPECT_THAT(errors, HasSubstr("other-quota.quota.xml: not a readable quota: it has no \"Quota\" element"));
    EXPECT_THAT(errors,
                HasSubstr("damaged-quota.quota.xml: not a readable quota: Bytes that are no UTF-8 at offset 19"));
    EXPECT_THAT(host->Greeting(), HasSubstr("demo: "));
    EXPECT_THAT(host->Greeting(), Not(HasSubstr("broken: ")));
    // The XML of this survey is readable, yet it must be missing from the greeting: a quota that
    // cannot be read withholds the whole survey instead of serving it without its quota.
    EXPECT_THAT(host->Greeting(), Not(HasSubstr("damaged-quota: ")));

    Browser browser = NewBrowser();
    Begin(browser);
    browser.Submit({{u"U0", u"1"}});
    EXPECT_THAT(browser.Page(), Holds(u"Age"));
    // A new browser asks for the refused survey, so the page checked cannot be one left over from
    // the "demo" interview.
    Browser other = NewBrowser();
    other.Get("/cgi-bin/VeltoExt.dll?Action=StartSurvey&Survey=broken");
    EXPECT_THAT(other.Page(), Not(Holds(u"SetIdentity")));
}

TEST_F(HostTest, ServesTheOtherSurveysAndNamesAnArchiveCutInsideItsResources)
{
    // "demo" is written before the picture is added to the same survey object, so the picture goes
    // only into the archive built below.
    WriteSurvey("demo", survey);
    auto picture = std::make_shared<CMediaResource>();
    picture->SetPath(u"logo.png");
    // The content doubles as a marker: the text "PIXELS" is searched for in the finished archive
    // to find where the resource's data lies.
    picture->SetFile({'P', 'I', 'X', 'E', 'L', 'S'});
    survey.Get().AddResource(picture);
    CMemFile file;
    ASSERT_TRUE(survey.Get().SaveToExchangeFormat(file, {}, -1));
    const std::string bytes = file.Detach();
    // Keeping three bytes after the start of the marker ends the file at "PIX", in the middle of
    // the resource. This relies on the archive holding the picture's bytes unchanged; if they were
    // stored in another form, find would not hit and the cut would fall elsewhere.
    surveys.Write(u"cut.qex", bytes.substr(0, bytes.find("PIXELS") + 3));
    Start();

    const std::string cut = ToUtf8(surveys.PathOf(u"cut.qex"));
    // The path is expected twice, once from the host's "not served" prefix and once from the error
    // of the file access itself.
    EXPECT_THAT(host->Errors(), HasSubstr("not served: " + cut + ": Attempted to access " + cut + " past its end."));
    EXPECT_THAT(host->Greeting(), HasSubstr("demo: "));
    EXPECT_THAT(host->Greeting(), Not(HasSubstr("cut: ")));
    Browser browser = NewBrowser();
    Begin(browser);
    browser.Submit({{u"U0", u"1"}});
    EXPECT_THAT(browser.Page(), Holds(u"Age"));
    Browser other = NewBrowser();
    other.Get("/cgi-bin/VeltoExt.dll?Action=StartSurvey&Survey=cut");
    EXPECT_THAT(other.Page(), Not(Holds(u"SetIdentity")));
}

TEST_F(HostTest, ServesAnArchiveWrittenFromASampleWhosePageTemplateIsAFolder)
{
    // Written as a program that embeds the library does, from the sample's XML and with the folder beside it.
    const CString samples = FromUtf8(SourceTreePath("examples/surveys/"));
    CMarkup xml;
    ASSERT_TRUE(xml.Load(samples + u"coffee.xml"));
    CQuestionnaire written;
    ASSERT_TRUE(written.FromXML(xml)) << written.GetLastError();
    ASSERT_TRUE(written.SaveToExchangeFormat(surveys.PathOf(u"coffee-archive.qex"), samples, -1))
        << written.GetLastError();

    // The archive is read back directly before the host sees it, so a failure in writing or
    // reading it shows up here and not as a survey that the host does not list.
    CQuestionnaire read;
    TemporaryFolder extracted;
    ASSERT_TRUE(read.ReadFromExchangeFormat(surveys.PathOf(u"coffee-archive.qex"), extracted.Path() + u"/"))
        << read.GetLastError();
    ASSERT_EQ(read.GetResourceCount(), 1);
    // A size above zero shows that the template folder was packed with content, not just entered
    // by its name.
    EXPECT_GT(read.GetAdrResource(0)->GetFileSize(), 0);

    Start();
    EXPECT_THAT(host->Errors(), Not(HasSubstr("coffee-archive")));
    EXPECT_THAT(host->Greeting(), HasSubstr("coffee-archive: "));
    Browser browser = NewBrowser();
    Begin(browser, "coffee-archive");
    EXPECT_THAT(browser.Page(), Holds(u"Which hot drink"));
}

// One file has the right root element but an unreadable routing, the other is well formed with a
// wrong root. With no good survey beside them, the host has to end with 1 after giving both
// reasons.
TEST_F(HostTest, RefusesToStartWhenNoSurveyOfTheFolderCanBeServed)
{
    surveys.Write(u"broken.xml", kUnreadableRouting);
    surveys.Write(u"other.xml", "<NotASurvey/>");
    std::string output;
    // The host is run to its end here instead of through Start, because its result and output are
    // what is tested. Port 0 lets the system pick a free port, so a port in use cannot be the
    // cause of the failure.
    EXPECT_EQ(RunHostToEnd({"--surveys", ToUtf8(surveys.Path()), "--data", ToUtf8(data.Path()), "--port", "0"}, output),
              1);
    EXPECT_THAT(output, HasSubstr("broken.xml: not a readable \"Survey\" XML file: Cannot read the condition of "
                                  "routing 1"));
    EXPECT_THAT(output,
                HasSubstr("other.xml: not a readable \"Survey\" XML file: The document has no \"Survey\" element"));
    EXPECT_THAT(output, HasSubstr("can be served"));
}

TEST_F(HostTest, LogsACaptionScriptThatDoesNotCompileOnceWithItsQuestionAndWhere)
{
    why.SetLongCaption(SurveyBuilder::kEnglish, u"Why {% If Age > Then %}so{% EndIf %}?");
    WriteSurvey("demo", survey);
    Start();
    // Two respondents reach the same caption, so a message written per page or per interview would
    // appear twice.
    for (int respondent = 0; respondent < 2; ++respondent) {
        Browser browser = NewBrowser();
        Begin(browser);
        browser.Submit({{u"U0", u"1"}});
        browser.Submit({{u"C1", u"30"}});
        // Without this check a caption that was never shown would look like one that was logged
        // too seldom.
        ASSERT_THAT(browser.Page(), Holds(u"Why")) << ToUtf8(browser.Page());
    }

    const std::string errors = host->Errors();
    const size_t found = errors.find("does not compile");
    ASSERT_NE(found, std::string::npos) << errors;
    // Searching again from one past the first hit must find nothing, which proves that the message
    // occurs exactly once.
    EXPECT_EQ(errors.find("does not compile", found + 1), std::string::npos) << errors;
    // If the message is on the first line, rfind returns npos, and adding 1 wraps it to 0, the
    // start of the text.
    const size_t start = errors.rfind('\n', found) + 1;
    const std::string line = errors.substr(start, errors.find('\n', found) - start);
    // The script fails at ">", which has nothing after it, the 15th character of the caption.
    EXPECT_EQ(line, "velto-host: demo: question Why: a caption script does not compile: Syntax error : expected value, "
                    "at character 15 of the caption");
}

TEST_F(HostTest, LogsOnceTheExpressionsAndNamesOfCaptionsThatShowNothingWithTheQuestionOfTheirPage)
{
    // The unknown name is in the caption of a response, while the message expected below names the
    // question, Gender, on whose page it appears.
    gender.GetAdrModalite(1)->SetLongCaption(SurveyBuilder::kEnglish, u"Woman ??Agee??");
    why.SetLongCaption(SurveyBuilder::kEnglish, u"Why, at !!Age +!!?");
    WriteSurvey("demo", survey);
    Start();
    for (int respondent = 0; respondent < 2; ++respondent) {
        Browser browser = NewBrowser();
        Begin(browser);
        browser.Submit({{u"U0", u"1"}});
        browser.Submit({{u"C1", u"30"}});
        // The expression that does not compile leaves nothing in its place, so "Why, at !!Age
        // +!!?" is shown as "Why, at ?".
        ASSERT_THAT(browser.Page(), Holds(u"Why, at ?")) << ToUtf8(browser.Page());
    }

    const std::string errors = host->Errors();
    // Counts the places where a text occurs. The lines passed in end with a newline, so a message
    // with anything added at its end does not count.
    const auto count = [&errors](const std::string& line) {
        size_t found = 0;
        for (size_t at = errors.find(line); at != std::string::npos; at = errors.find(line, at + 1))
            ++found;
        return found;
    };
    EXPECT_EQ(count("velto-host: demo: question Gender: a text names \"??Agee??\", which is no question, keyword or "
                    "property, and shows nothing\n"),
              1)
        << errors;
    // "+", which has nothing after it, is the 5th character of the expression.
    EXPECT_EQ(count("velto-host: demo: question Why: the script \"Age +\" does not compile: Syntax error : "
                    "expected value, at character 5 of the script\n"),
              1)
        << errors;
}

TEST_F(HostTest, LogsEachRoutingScriptThatDoesNotCompileOnceWithItsQuestionAndWhere)
{
    // "Count" is a word of the script language, so a script cannot name the question so called.
    const CQuestion& count = survey.Numeric(u"Count", 0, 9);
    // The routings are numbered in the messages in the order in which they are added here, 1 to 4,
    // so moving one changes the expected lines. The first two carry their script as a value and
    // the last two as a condition, so both kinds are covered.
    survey.Routing(RoutingType::RunScript, age).SetValueIfTrue(u"Count.SetValue(2)");
    survey.Routing(RoutingType::SetValue, age, nullptr, &count).SetValueIfTrue(u"Age +");
    survey.Routing(RoutingType::DoNotAsk, age, nullptr, &why).SetCondition(u"Gender Has {1} And");
    // A character that the language does not know leaves the text as written, with its shortcuts.
    survey.Routing(RoutingType::DoNotAsk, age, nullptr, &why).SetCondition(u"Age > 3 #");
    WriteSurvey("demo", survey);
    Start();
    for (int respondent = 0; respondent < 2; ++respondent) {
        Browser browser = NewBrowser();
        Begin(browser);
        browser.Submit({{u"U0", u"1"}});
        browser.Submit({{u"C1", u"30"}});
        // Routings 3 and 4 would skip this question if their conditions held. Reaching it shows
        // that a condition that does not compile does not skip its target.
        ASSERT_THAT(browser.Page(), Holds(u"Why")) << ToUtf8(browser.Page());
    }

    std::vector<std::string> lines;
    std::istringstream errors(host->Errors());
    for (std::string line; std::getline(errors, line);) {
        // Other output of the host is left out, but repeated messages are kept: one logged again
        // for the second respondent would be a fifth line and fail the match, which ignores only
        // the order.
        if (line.find("does not compile") != std::string::npos)
            lines.push_back(line);
    }
    // Each place is counted from 1 in the script as written, with the shortcuts that the survey keeps as ids: "Count"
    // at its start, "+" with nothing after it, and "And" with nothing after it.
    EXPECT_THAT(lines, testing::UnorderedElementsAre(
                           "velto-host: demo: question Age: the script \"Count.SetValue(2)\" of routing 1 does not "
                           "compile: A property needs to be called with '.' eg Object.Property, at character 1 of the "
                           "script",
                           "velto-host: demo: question Age: the script \"Age +\" of routing 2 does not compile: "
                           "Syntax error : expected value, at character 5 of the script",
                           "velto-host: demo: question Age: the script \"Gender Has {1} And\" of routing 3 does not "
                           "compile: Syntax error : expected value, at character 16 of the script",
                           "velto-host: demo: question Age: the script \"Age > 3 #\" of routing 4 does not compile: "
                           "Missing date marker (#), at character 9 of the script"))
        << host->Errors();
}

}  // namespace
}  // namespace velto
