/*
 * Renders packages against a small survey and compares the produced texts, result codes and
 * reported script errors. A test describes a package with PackageBuilder, adds it to the fixture's
 * survey as a resource, and passes that resource to Run, which collects the output id and the
 * head, body and foot texts in a Rendering. The fixture's interview supplies the answer to Name
 * and gathers the error reports. Page templates take another path: they are run directly and give
 * a master page.
 */
#include <thread>

#include "design-packages/qmc_control.h"
#include "design-packages/qmx_page.h"
#include "interview/masque_saisie_error_storing.h"
#include "platform/numbers.h"
#include "screens/dom_element.h"
#include "support/interview_walker.h"
#include "support/package_builder.h"
#include "support/printers.h"
#include "support/survey_builder.h"
#include "web-pages/internet_page_state.h"

namespace velto {
namespace {

using enum QmcErrorType;
using ErrorKind = CMasqueSaisieErrorStoring::ErrorKind;

// Positions follow the order in which the fixture's constructor adds the questions, so both must
// change together.
constexpr int kAge = 0;
constexpr int kName = 1;

// Holds what one or more runs produced. Passing it back to Run lets the next control add to the
// same page.
struct Rendering {
    QmcErrorType result = Success;
    CString output;
    CString head;
    CString html;
    CString foot;
};

class PackageRendering : public testing::Test {
protected:
    PackageRendering()
    {
        m_survey.Numeric(u"Age");
        m_survey.Open(u"Name");
        m_survey.Prepare();
        m_interview = Start(u"Ann");
    }

    // Makes an independent interview on the shared survey, so that threads can each render with
    // their own answer. The resource path set here is the /res prefix of the links expected below.
    std::unique_ptr<CMasqueSaisieErrorStoring> Start(const CString& name)
    {
        auto interview = std::make_unique<CMasqueSaisieErrorStoring>(&m_survey.Get());
        interview->Creer(1, 1, false);
        interview->SetResourcePath(u"/res");
        StoreAnswer(*interview, kName, name);
        return interview;
    }

    /// Renders as the control of an element, after what `page` holds.
    static Rendering Run(const CMediaResource& resource, const CMasqueSaisie& interview, int position = kName,
                         const CString& outputId = {}, Rendering page = {})
    {
        // The element ties the run to the resource by its portal id and to the question by its
        // position, as a control placed on a page would be.
        CDOMElement element;
        element.SetControlId(resource.GetPortalId());
        element.SetPositionSaisie(position);
        bool defaultGeneration = false;
        page.result = CQmcControl::Run(resource.GetControl(), outputId, interview, position, page.output, page.head,
                                       page.html, page.foot, defaultGeneration, {CInternetPageState(), &element});
        return page;
    }

    Rendering Run(const PackageBuilder& control) { return Run(control.AddTo(m_survey.Get()), *m_interview); }

    // Counts over the whole life of the interview, so a test that looks at a single run must
    // compare two counts.
    int CountReports(ErrorKind kind) const
    {
        const auto& errors = m_interview->GetErrors();
        return static_cast<int>(std::ranges::count(errors, kind, &CMasqueSaisieErrorStoring::CErrorInfo::kind));
    }

    SurveyBuilder m_survey;
    std::unique_ptr<CMasqueSaisieErrorStoring> m_interview;
};

TEST_F(PackageRendering, WritesEachKindOfContent)
{
    const char* const attributes = "<attribute name='Type'><value>module</value></attribute>"
                                   "<attribute name='title'><value>??Name?\?</value></attribute>";
    const char* const yield = "<yield>[??Name??]</yield>";
    // Each row is one content at the foot, whose file holds !!1+1!!. Shared files link to /res/f,
    // static ones to /res/C/f below the package's name, and dynamic ones are written inline with
    // the marker evaluated to 2. A yield replaces the link of a static file, but dynamic HTML
    // ignores it. The Type attribute replaces the script's default type despite its capital, while
    // a video, which has no default, gets it as it is spelled. The yield of a binary file is
    // written with its marker untouched.
    const struct {
        const char* mode;
        const char* type;
        const char* children;
        CString html;
        QmcErrorType result = Success;
    } rows[] = {
        {"share", "css", "", u"<link rel=\"stylesheet\" type=\"text/css\" href=\"/res/f\" />\r\n"},
        {"dynamic", "css", "", u"<style type=\"text/css\">2</style>\r\n"},
        {"static", "css", yield, u"[Ann]"},
        {"modules", "css", "", u""},
        {"static", "javascript", attributes, u"<script type=\"module\" src=\"/res/C/f\" title=\"Ann\"></script>\r\n"},
        {"dynamic", "javascript", "", u"<script type=\"text/javascript\">2</script>\r\n"},
        {"dynamic", "html", yield, u"2"},
        {"static", "html", "", u"", MissingContent},
        {"dynamic", "text", "", u"2"},
        {"static", "text", yield, u"", StaticText},
        {"share", "video", attributes, u"<video src=\"/res/f\" title=\"Ann\" Type=\"module\"></video>\r\n"},
        {"dynamic", "image", "", u"", DynamicBinary},
        {"static", "binary", yield, u"[??Name??]"},
        {"static", "binary", "", u"", BinaryWithoutYield},
        {"dynamic", "flash", yield, u"", DynamicBinary},
    };
    for (const auto& row : rows) {
        const Rendering page =
            Run(PackageBuilder::Control("C").Content(row.mode, row.type, "foot", "f", "!!1+1!!", row.children));
        // The file name and type in the message are needed to tell which row failed.
        EXPECT_EQ(page.result, row.result) << row.mode << ' ' << row.type;
        EXPECT_EQ(page.foot, row.html);
    }
    EXPECT_TRUE(Run(PackageBuilder::Control("C").Content("static", "flash", "head", "m.swf"))
                    .head.Contains(u"\r\n\t<param name=\"movie\" value=\"/res/C/m.swf\"/>\r\n"));
}

TEST_F(PackageRendering, GivesTheSameTextFromAFileFromMemoryAndFromAFolder)
{
    PackageBuilder control = PackageBuilder::Control("Étoilé");
    // The result 42 needs the package's own module to be found and compiled, whichever source the
    // package came from.
    control.Html("{% Import Sums %}é{%= Sums::Twice(21) %}")
        .Content("modules", "vsx", "none", "sums.vsx",
                 "Module Sums\nExport Function Twice(n As Number) As Number\nReturn n * 2\nEndFunction\nEndModule")
        .Content("static", "image", "placeholder", "img/a.png")
        .Content("static", "image", "placeholder", "img1.png");
    const TemporaryFolder folder;
    CMediaResource& resource = control.AddTo(m_survey.Get());
    const CString expected =
        u"é42<img src=\"/res/Étoilé/img/a.png\"></img>\r\n<img src=\"/res/Étoilé/img1.png\"></img>\r\n";
    EXPECT_EQ(Run(resource, *m_interview).html, expected);

    // The same resource is loaded again from another source; the survey and interview stay as they
    // are, so a difference in the text can only come from loading.
    resource.SetPath(control.WriteZip(folder, u"c.qmc"));
    ASSERT_TRUE(resource.PrepareQmxObject(folder.PathOf(u"web"), nullptr));
    EXPECT_EQ(Run(resource, *m_interview).html, expected);

    resource.SetPath(control.WriteFolder(folder, u"unpacked"));
    ASSERT_TRUE(resource.PrepareQmxObjectFromDirectory({}, nullptr));
    EXPECT_EQ(Run(resource, *m_interview).html, expected);

    resource = CMediaResource(resource);
    EXPECT_EQ(Run(resource, *m_interview).html, expected) << "a copy compiles modules of its own";
}

TEST_F(PackageRendering, ReadsAPackageSavedInTheCodePageAlikeFromAFileFromMemoryAndFromAFolder)
{
    // The bytes E9 are not valid UTF-8 here, so both the name and the HTML must be decoded in the
    // code page. The name matters because it becomes part of the image's link.
    PackageBuilder control = PackageBuilder::Control("R\xE9glette");
    control.Html("D\xE9sol\xE9 {%= 6 * 7 %}").Content("static", "image", "placeholder", "a.png");
    const TemporaryFolder folder;
    CMediaResource& resource = control.AddTo(m_survey.Get());
    const CString expected = u"Désolé 42<img src=\"/res/Réglette/a.png\"></img>\r\n";
    EXPECT_EQ(Run(resource, *m_interview).html, expected);

    resource.SetPath(control.WriteZip(folder, u"c.qmc"));
    ASSERT_TRUE(resource.PrepareQmxObject(folder.PathOf(u"web"), nullptr));
    EXPECT_EQ(Run(resource, *m_interview).html, expected);

    resource.SetPath(control.WriteFolder(folder, u"unpacked"));
    ASSERT_TRUE(resource.PrepareQmxObjectFromDirectory({}, nullptr));
    EXPECT_EQ(Run(resource, *m_interview).html, expected);
}

TEST_F(PackageRendering, ChoosesAnOutputForEachQuestionAndEachInterview)
{
    PackageBuilder control = PackageBuilder::Control("C");
    // Contents added after an output belong to it. The first output whose condition holds is
    // chosen: Age takes number, Name takes text, and fallback has no condition.
    control.Output("number", "CurrentQuestion.Type = \"numeric\"", "manageLoopDepth='{%= 1 + 1 %}'")
        .Content("share", "javascript", "head", "all.js")
        .Html("N")
        .Output("text", "CurrentQuestion.Type = \"open\"")
        .Content("share", "javascript", "head", "all.js")
        .Html("[{%= CurrentQuestion.Value %}]")
        .Output("fallback");
    const CMediaResource& resource = control.AddTo(m_survey.Get());

    // The inner run for Age comes first and its texts are handed on, which gives N and then [Ann].
    // Both outputs ask for all.js, yet the head holds the script once, because the second run
    // finds it there.
    const Rendering page = Run(resource, *m_interview, kName, {}, Run(resource, *m_interview, kAge));
    EXPECT_EQ(page.html, u"N[Ann]");
    EXPECT_EQ(page.head, u"<script type=\"text/javascript\" src=\"/res/all.js\"></script>\r\n");
    // A given output id overrides the conditions: Name would otherwise choose text. An unknown id
    // ends at fallback, not at text.
    EXPECT_EQ(Run(resource, *m_interview, kName, u"number").output, u"number");
    EXPECT_EQ(Run(resource, *m_interview, kName, u"unknown").output, u"fallback");
    int output = -1;
    // The depth is itself a script, 1 + 1, evaluated for the output chosen for Age, which is
    // number at index 0.
    EXPECT_EQ(resource.GetControl()->ComputeManagedLoopDepth(*m_interview, kAge, output), 2);
    EXPECT_EQ(output, 0);
    // Two questions have positions 0 and 1, so 2 is the first one out of range.
    EXPECT_THROW(Run(resource, *m_interview, 2), CInvalidArgException);

    // A fresh resource is needed because the one above was compiled by the earlier runs; here the
    // threads meet at the first compilation.
    const CMediaResource& notYetCompiled = control.AddTo(m_survey.Get());
    // Destroying the vector joins the threads, which happens at the end of the test body, before
    // the fixture's survey and the captured references go away.
    std::vector<std::jthread> threads;
    for (int number = 0; number < 8; ++number) {
        // The name is made at capture, since number changes while the threads run. A different
        // answer in each thread would expose a text mixed up between interviews.
        threads.emplace_back([&, name = IntegerText(number)] {
            const auto interview = Start(name);
            for (int pass = 0; pass < 20; ++pass)
                EXPECT_EQ(Run(notYetCompiled, *interview).html, u'[' + name + u']');
        });
    }
}

TEST_F(PackageRendering, FailsWithoutAnOutputOrOnABadCondition)
{
    EXPECT_EQ(Run(PackageBuilder::Control("C")).result, NoOutput);
    const CMediaResource& resource =
        PackageBuilder::Control("C").Output("bad", "1 +").Output("good", "1").Output("last").AddTo(m_survey.Get());
    // Rendering stops at the broken condition, although good would hold. FindSelectedOutput passes
    // over it instead and returns index 1.
    EXPECT_EQ(Run(resource, *m_interview).result, ConditionFailed);
    EXPECT_EQ(resource.GetControl()->FindSelectedOutput(*m_interview, kName), 1);
}

TEST_F(PackageRendering, RunsTheFilesMarkersButNoneInAnAnswer)
{
    m_interview = Start(u"!!1+1!!<b>");
    // Exclamation marks are escaped along with the angle brackets, so the answer contains no
    // marker that a later step could evaluate. Had it run, the text would start with 2 in place of
    // the escaped 1+1.
    const CString answer = u"&#33;&#33;1+1&#33;&#33;&lt;b&gt;";
    EXPECT_EQ(
        Run(PackageBuilder::Control("C").Html("!!1+1!!{%= ^Name^.Value %}<i>!!1+1!!{%= 3 %}!!1+1!! ??Name??")).html,
        u"2" + answer + u"<i>232 " + answer);
    // An answer in a yield or in an attribute value follows the same rule as one in the file's
    // text.
    EXPECT_EQ(
        Run(PackageBuilder::Control("C").Content("share", "css", "head", "f", "", "<yield>??Name?\?</yield>")).head,
        answer);
    EXPECT_EQ(Run(PackageBuilder::Control("C").Content("static", "image", "head", "f", "",
                                                       "<attribute name='alt'><value>??Name?\?</value></attribute>"))
                  .head,
              u"<img src=\"/res/C/f\" alt=\"" + answer + u"\"></img>\r\n");
}

TEST_F(PackageRendering, EscapesAnAnswerThatAFileWritesForThePlaceWhereItLands)
{
    m_interview = Start(u"a\" b");
    EXPECT_EQ(Run(PackageBuilder::Control("C").Html(
                      "<script>var s = \"{%= ^Name^.Value %}\";</script><p title={%= ^Name^.Value %}>"))
                  .html,
              u"<script>var s = \"a\\u0022\\u0020b\";</script><p title=a&#34;&#32;b>");
}

TEST_F(PackageRendering, CompilesAFileThatFailsToCompileOnlyOnce)
{
    const CMediaResource& resource = PackageBuilder::Control("C").Html("a{%= 1 + %}b").AddTo(m_survey.Get());
    // The failing block leaves nothing behind, and the text around it is still written.
    EXPECT_EQ(Run(resource, *m_interview).html, u"ab");
    const int first = CountReports(ErrorKind::InlineScript);
    EXPECT_EQ(Run(resource, *m_interview).html, u"ab");
    // Each render translates the raw text, whose failing block is reported again; only the first compiles the file.
    EXPECT_EQ(CountReports(ErrorKind::InlineScript) - first, first - 1);
}

TEST_F(PackageRendering, EndsAFileThatIncludesItself)
{
    // The file asks for its own text twice, so the calls double at each level: twenty levels would
    // already make about a million. The run must therefore stop the recursion early, and it still
    // counts as a success.
    const char* const text = "{% Dim own = CurrentQMC.GetContent(\"dynamic/a\")\nWrite(own.ToText() + own.ToText()) %}";
    EXPECT_EQ(Run(PackageBuilder::Control("C").Content("dynamic", "html", "head", "a", text)).result, Success);
    EXPECT_GT(CountReports(ErrorKind::InfiniteLoop), 0);
    // The same interview then renders another control normally, so the interrupted recursion
    // leaves no trace in it.
    EXPECT_EQ(Run(PackageBuilder::Control("C").Html("{%= 1 %}")).html, u"1");
}

TEST_F(PackageRendering, APageTemplateGivesItsMasterPageAndDropsWhatStandsAtThePlaceholder)
{
    const std::string master = "{%= CurrentQMP.OutputId %}" + std::string(PackageBuilder::kMaster);
    PackageBuilder builder = PackageBuilder::Page("P");
    // The condition compares the active question, so it holds only because Name is made active
    // below, before the run.
    builder.Master("second", master, "CurrentQuestion.Shortcut = \"Name\"")
        .Content("dynamic", "text", "foot", "foot.txt", "??Name??")
        .Html("dropped")
        .Master("other");
    const CQmxPage& page = *builder.AddTo(m_survey.Get()).GetPage();
    m_interview->SetReponseActive(kName);

    // The state carries the page, which the master's script reads through CurrentQMP.
    CInternetPageState state(nullptr, nullptr, nullptr, &page, nullptr, nullptr, nullptr);
    Rendering texts;
    int output = -1;
    CMixedText masterPage;
    EXPECT_EQ(page.Run(*m_interview, output, texts.head, masterPage, texts.foot, {}, state), Success);
    EXPECT_EQ(output, 0);
    // The script at the start of the master page has been replaced by the id of the chosen output.
    EXPECT_TRUE(masterPage.Text().StartsWith(u"second<velto-head/>")) << masterPage.Text();
    // Joining both texts also shows that the head stays empty and that the placeholder's HTML
    // reached neither.
    EXPECT_EQ(texts.head + texts.foot, u"Ann");

    const CQmxPage& failing = *PackageBuilder::Page("F")
                                   .Master("bad", PackageBuilder::kMaster, "1 +")
                                   .Master("good", PackageBuilder::kMaster, "1")
                                   .AddTo(m_survey.Get())
                                   .GetPage();
    // As with controls, a broken condition ends the run before good is tried; the index is set
    // back to -1 from the 0 of the run above.
    EXPECT_EQ(failing.Run(*m_interview, output, texts.head, masterPage, texts.foot, {}, state), ConditionFailed);
    EXPECT_EQ(output, -1);
}

}  // namespace
}  // namespace velto
