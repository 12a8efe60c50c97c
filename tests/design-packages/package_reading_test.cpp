/*
 * Builds small packages with PackageBuilder, as an archive or as a folder, reads them back as a
 * control or a page, and compares the error code, the error text and the files left on disk. The
 * fixture's temporary folder takes both the built package and the extracted files, so a test that
 * counts entries must allow for the archive itself. Some tests change one builder between reads,
 * which makes the order of their steps matter.
 */
#include "design-packages/qmc_control.h"
#include "design-packages/qmx_page.h"
#include "platform/file_system.h"
#include "support/package_builder.h"
#include "support/printers.h"

namespace velto {
namespace {

using enum QmcErrorType;
using namespace std::string_literals;

class PackageReading : public testing::Test {
protected:
    // Writes the archive under the same name at each call, so repeated calls in a test leave one
    // package.zip, and extracts to a/web beside it. The package type is a parameter so that the
    // same archive can be read as a page.
    template <class Package = CQmcControl>
    QmcErrorType Extract(const PackageBuilder& builder)
    {
        return Package().Read(builder.WriteZip(m_folder, u"package.zip"), true, m_folder.PathOf(u"a/web"), m_error);
    }

    TemporaryFolder m_folder;
    CString m_error;
};

TEST_F(PackageReading, ExtractsSharedAndStaticFiles)
{
    PackageBuilder control = PackageBuilder::Control("Slider");
    control.Content("share", "css", "head", "all.css", "shared")
        .Content("static", "image", "none", "img\\A.png", "first")
        .Content("static", "image", "none", "img1.png", "second")
        .Html("not served");
    // The stale copy shows that extraction overwrites: the read below must find the package's
    // text.
    m_folder.Write(u"a/web/all.css", "an older copy");

    ASSERT_EQ(Extract(control), Success);
    // A shared file lands directly in the target, a static one in a subfolder named after the
    // package. The backslash in img\A.png becomes a folder level.
    EXPECT_EQ(m_folder.Read(u"a/web/all.css"), "shared");
    EXPECT_EQ(m_folder.Read(u"a/web/Slider/img/A.png"), "first");
    EXPECT_EQ(m_folder.Read(u"a/web/Slider/img1.png"), "second");
    // The two entries are all.css and Slider; the HTML content is not written out.
    EXPECT_EQ(ListFolder(m_folder.PathOf(u"a/web")).size(), 2u);
}

TEST_F(PackageReading, WritesNothingOutsideTheTargetFolder)
{
    // Seen from a/web, ../../x would land beside package.zip and ..\x in a.
    EXPECT_EQ(Extract(PackageBuilder::Control("C").Content("share", "css", "head", "../../x")), MissingContent);
    EXPECT_EQ(Extract(PackageBuilder::Control("C").Content("share", "css", "head", "..\\x")), MissingContent);
    // Static files go below the package's name, so here the name itself would lead x out to a.
    EXPECT_EQ(Extract(PackageBuilder::Control("..").Content("static", "css", "head", "x")), MissingContent);
    // With no Config.xml, another XML entry selects the old form, whose flash file has its own
    // error code.
    EXPECT_EQ(
        Extract(PackageBuilder::Control("C").Without("Config.xml").File("c.xml", "<control/>").File("../x.swf", "")),
        CannotWriteFlash);
    // The one entry is package.zip: the rejected packages do not even leave the folder a behind.
    EXPECT_EQ(ListFolder(m_folder.Path()).size(), 1u);

    const PackageBuilder reaching = PackageBuilder::Control("C").Content("dynamic", "html", "head", "../../x.html");
    EXPECT_EQ(CQmcControl().ReadFromDirectory(reaching.WriteFolder(m_folder, u"unpacked")), CannotReadFile);
}

TEST_F(PackageReading, FindsTheFilesOfAFolderWhateverTheirCase)
{
    PackageBuilder control = PackageBuilder::Control("C");
    control.Content("dynamic", "html", "placeholder", "sub/page.html", "text");
    // Each state is written to a folder of its own, so a file left by one cannot satisfy the next.
    EXPECT_EQ(CQmcControl().ReadFromDirectory(control.WriteFolder(m_folder, u"exact")), Success);
    // Only the file on disk changes its case; the configuration still asks for sub/page.html.
    control.Without("resources/dynamic/sub/page.html").File("Resources/DYNAMIC/Sub/Page.Html", "text");
    EXPECT_EQ(CQmcControl().ReadFromDirectory(control.WriteFolder(m_folder, u"cased")), Success);
    control.Without("Resources/DYNAMIC/Sub/Page.Html").File("resources/dynamic/other.html", "text");
    EXPECT_EQ(CQmcControl().ReadFromDirectory(control.WriteFolder(m_folder, u"lacking")), CannotReadFile);
}

TEST_F(PackageReading, NamesWhatIsWrong)
{
    const auto control = [] { return PackageBuilder::Control("C").Content("static", "css", "head", "a.css"); };
    EXPECT_EQ(CQmcControl().Read(m_folder.Write(u"bad", "no archive"), false, {}, m_error), CannotUnzip);
    EXPECT_EQ(CQmcControl().ReadFromMemory({}, nullptr, 0, false, {}, m_error), CannotUnzip);
    EXPECT_EQ(CQmcControl().ReadFromDirectory(m_folder.Path()), MissingContent);
    // An XML entry in a subfolder does not count as a configuration, unlike old.xml at the root in
    // the test of the old form.
    EXPECT_EQ(Extract(control().Without("Config.xml").File("inner/c.xml", "<control/>")), NoConfiguration);
    EXPECT_EQ(Extract<CQmxPage>(control()), InvalidConfiguration);
    // The failures so far give only a code; a missing file also gets a text, which tells which one
    // it is.
    EXPECT_EQ(m_error, u"");
    EXPECT_EQ(Extract(control().Without("resources/static/a.css")), MissingContent);
    EXPECT_EQ(m_error, u"'resources/static/a.css' is missing");
}

TEST_F(PackageReading, TakesAnotherXmlEntryForTheOldForm)
{
    PackageBuilder old = PackageBuilder::Control("C").Without("Config.xml").File("old.xml", "<control/>");
    // The old form needs a flash file as well, so the XML entry alone is not enough.
    EXPECT_EQ(Extract(old), MissingContent);

    CQmcControl control;
    old.File("movie.swf", "frames");
    ASSERT_EQ(control.Read(old.WriteZip(m_folder, u"old.qmc"), true, m_folder.Path(), m_error), Success);
    EXPECT_EQ(control.GetQMCVersion(), 1);
    // The old form puts its movie directly in the target, with no subfolder for the package.
    EXPECT_EQ(m_folder.Read(u"movie.swf"), "frames");
}

TEST_F(PackageReading, ChecksThePlaceholdersOfMasterPages)
{
    // Tags match in any case and with white space before the bracket. The failing rows each lack
    // the next tag in the order of the checks; velto-header must not pass for velto-head, nor a
    // self-closed form for an opening tag.
    const std::pair<std::string, QmcErrorType> rows[] = {
        {"<VELTO-HEAD ><velto-form\n></Velto-Form><velto-questions /><velto-foot/>", Success},
        {"<velto-header>", NoHeadTag},
        {"<velto-head><velto-form/>", NoFormOpeningTag},
        {"<velto-head><velto-form>", NoFormClosingTag},
        {"<velto-head><velto-form></velto-form>", NoQuestionsTag},
        {"<velto-head><velto-form></velto-form><velto-questions>", NoFootTag},
    };
    for (const auto& [master, expected] : rows) {
        // The fault sits in the second master page, so checking only the first would not find it.
        const PackageBuilder page = PackageBuilder::Page("P").Master("first").Master("second", master);
        EXPECT_EQ(Extract<CQmxPage>(page), expected) << master;
        EXPECT_EQ(CQmxPage().ReadFromDirectory(page.WriteFolder(m_folder, u"page"), m_error), expected) << master;
    }
    const PackageBuilder lacking = PackageBuilder::Page("P").Master("m").Without("resources/dynamic/m.html");
    EXPECT_EQ(CQmxPage().ReadFromDirectory(lacking.WriteFolder(m_folder, u"lacking"), m_error), CannotReadFile);
    EXPECT_EQ(m_error, u"The master page 'm.html' is missing for the 'm' output");
}

TEST_F(PackageReading, DecodesTheTextFilesOfAFolder)
{
    std::string wide;
    for (int count = 0; count < 100; ++count)
        wide += "€";
    // In turn: UTF-16 with its mark, UTF-8 with and without a mark, a lone E9 byte that is not
    // valid UTF-8 and so is read in the code page, and 300 bytes that must give 100 characters.
    // The s suffix keeps the zero byte in the string.
    const std::pair<std::string, CString> rows[] = {
        {"\xFF\xFE\xE9\0"s, u"é"}, {"\xEF\xBB\xBFé", u"é"}, {"é", u"é"}, {"\xE9", u"é"}, {wide, CString(u'€', 100)}};
    CString text;
    for (const auto& [bytes, expected] : rows) {
        EXPECT_TRUE(CQmxObject::ReadTextFileFromDirectory(m_folder.Write(u"text", bytes), text));
        EXPECT_EQ(text, expected);
    }
    // A zero byte without a UTF-16 mark makes the read fail instead of giving a cut text.
    EXPECT_FALSE(CQmxObject::ReadTextFileFromDirectory(m_folder.Write(u"text", "a\0"s + wide), text));
}

TEST_F(PackageReading, AResourceReportsFailuresAndKeepsAPackageFromAFolder)
{
    CMediaResource resource;
    resource.SetType(ResourceType::Control);
    resource.SetName(u"N");
    resource.SetPath(u"absent.qmc");
    EXPECT_FALSE(resource.PrepareQmxObject(u"web", &m_error));
    // The number in the message is the error code, and nothing follows the colon because this
    // failure gives no detail.
    EXPECT_EQ(m_error, u"Error 1 while loading QMC control 'N' from path 'absent.qmc' to directory 'web' : ");
    resource.SetType(ResourceType::PageTemplate);
    EXPECT_FALSE(resource.PrepareQmxObjectFromDirectory(u"web", &m_error));
    EXPECT_EQ(m_error, u"Error 4 while loading QMP page 'N' from path 'absent.qmc' to directory 'web' : ");
    resource.SetType(ResourceType::Control);

    // The two sources carry different names, so the name of the control tells which one was
    // loaded.
    resource.SetPath(PackageBuilder::Control("Unpacked").WriteFolder(m_folder, u"unpacked"));
    resource.SetFile(PackageBuilder::Control("Zipped").Zip());
    ASSERT_TRUE(resource.PrepareQmxObjectFromDirectory({}, nullptr));
    // Succeeds without loading the archive, because the control read from the folder is already
    // there.
    EXPECT_TRUE(resource.PrepareQmxObjectFromMemoryWithoutExtraction(nullptr));
    const CMediaResource copy = resource;
    // A copied resource owns a separate control with the same content.
    EXPECT_NE(copy.GetControl(), resource.GetControl());
    EXPECT_EQ(copy.GetControl()->GetName(), u"Unpacked");
}

}  // namespace
}  // namespace velto
