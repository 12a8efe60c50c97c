/*
 * Writes questionnaires to the binary exchange archive, reads them back and compares trees, XML
 * texts or bytes. Saved and Load work in memory and give the bytes and the cause of a failed read;
 * other tests go through temporary folders and look at the result, the last error and the files
 * beside the archive. Damaged archives are made by cutting, exchanging or adding bytes in a good
 * one. When ReadFromExchangeFormat fails, the document has to stay as it was, which is checked by
 * comparing its XML.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <random>

#include "model/language.h"
#include "model/question_class.h"
#include "model/revision.h"
#include "model/survey_tag.h"
#include "model/version.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/markup.h"
#include "quota/quota.h"
#include "routing/condition.h"
#include "routing/filtre.h"
#include "screens/ecran.h"
#include "screens/screen_group.h"
#include "support/archives.h"
#include "support/document_outlines.h"
#include "support/temporary_folder.h"

namespace velto {
namespace {

using Cause = CArchiveException::Cause;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Pair;

// With -1 the document is written in its own version; another number, such as 409, picks that
// layout and leaves the document's version alone. A failed save is reported, but the bytes written
// so far are still returned.
std::string Saved(CQuestionnaire& document, int32_t version = -1)
{
    CMemFile file;
    EXPECT_TRUE(document.SaveToExchangeFormat(file, {}, version)) << document.GetLastError();
    return file.Detach();
}

// Calls Serialize directly, so a failed read comes back as the cause of the exception, and
// Cause::None means that it went through. ReadFromExchangeFormat gives only false and an error
// text.
Cause Load(CQuestionnaire& document, std::string_view bytes)
{
    return LoadFailure(bytes, 0, [&](CArchiveVersion& archive) { document.Serialize(archive, {}, -1); });
}

// The document owns the resource, and the reference returned is to that stored object, so a caller
// can still change it. The six bytes also serve as a marker that tests search for in the archive.
CMediaResource& AddPicture(CQuestionnaire& document, const CString& name)
{
    CMediaResource& picture = *document.GetAdrResource(document.AddResource(std::make_shared<CMediaResource>()));
    picture.SetPath(name);
    picture.SetFile({'P', 'I', 'X', 'E', 'L', 'S'});
    return picture;
}

/// Has something in every block of the archive.
std::unique_ptr<CQuestionnaire> FullDocument()
{
    SurveyBuilder survey;
    CQuestionnaire& document = survey.Get();
    survey.Language(SurveyBuilder::kFrench);
    CQuestion& first = survey.Single(u"A", {u"x", u"y"});
    first.SetLongCaption(SurveyBuilder::kFrench, u"Un");
    survey.Routing(RoutingType::DoNotAsk, first, Has(first, {2}), &survey.Numeric(u"B"));
    GivePages(document);
    MergePages(document, u"AB");
    AddPicture(document, u"logo.png");
    document.SetCustomErrorMessage(SurveyBuilder::kFrench, 2, u"Manque");
    document.AddVersion(std::make_unique<CVersion>());
    document.AddTag(std::make_unique<CSurveyTag>());
    document.AddRevision(std::make_unique<CRevision>(3, u"Ann", COleDateTime(40000.0), u"6"));
    document.GetInternetOptions().SetBeforeContent(u"<hr>");
    // Far above the ids in use, so a read that counted the questions instead of taking the stored
    // number would show.
    document.SetCodeQuestionMax(90);
    document.SetQuota(std::make_unique<CQuota>());
    document.GetAdrQuota()->SetMinimumTarget(500);
    return survey.Release();
}

TEST(ExchangeArchive, CarriesAWholeDocumentThroughAFile)
{
    const TemporaryFolder from;
    const TemporaryFolder to;
    const auto original = FullDocument();
    ASSERT_TRUE(original->SaveToExchangeFormat(from.PathOf(u"survey.qex"), {}, -1));
    CQuestionnaire read;
    ASSERT_TRUE(read.ReadFromExchangeFormat(from.PathOf(u"survey.qex"), to.Path())) << read.GetLastError();

    EXPECT_EQ(Formatted(u"%d %d %d %d", read.GetVersion(), read.GetDefaultLanguageId(), read.GetCodeQuestionMax(),
                        read.GetRevisionID()),
              u"604 2057 90 3");
    EXPECT_EQ(TreesOf(read), TreesOf(*original));
    EXPECT_EQ(read.GetQuestion(0).GetModalite(0).GetLongCaption(1031), u"x");
    // The routing has to point to the document that was read, not to the one that was saved.
    EXPECT_EQ(read.GetFiltre(0).GetQuestionnaire(), &read);
    EXPECT_EQ(to.Read(u"logo.png"), "PIXELS");
    ASSERT_NE(read.GetQuota(), nullptr);
    EXPECT_EQ(read.GetQuota()->GetMinimumTarget(), 500);
    // A second save gives the same bytes although the picture now lies in another folder: the
    // place where it was extracted does not get into the archive.
    EXPECT_EQ(Hex(Saved(read)), Hex(from.Read(u"survey.qex")));

    // A file that cannot be written throws, while one that cannot be read gives false and an error
    // text.
    EXPECT_THROW(read.SaveToExchangeFormat(from.PathOf(u"missing/survey.qex"), {}, -1), CFileException);
    EXPECT_FALSE(read.ReadFromExchangeFormat(from.PathOf(u"missing.qex"), {}));
    EXPECT_NE(read.GetLastError(), u"");
}

TEST(ExchangeArchive, TakesResourceFilesFromTheFolderOfTheArchive)
{
    const TemporaryFolder folder;
    folder.Write(u"logo.png", "PIXELS");
    folder.Write(u"res/logo.png", "OTHERS");
    CQuestionnaire document;
    // Has a path and no bytes of its own, so the save must fetch them from disk; the different
    // contents above tell from which folder.
    document.GetAdrResource(document.AddResource(std::make_shared<CMediaResource>()))->SetPath(u"logo.png");
    const auto save = [&](const CString& path, const CString& resourceFolder) {
        EXPECT_TRUE(document.SaveToExchangeFormat(path, resourceFolder, -1)) << document.GetLastError();
    };
    // Without a resource folder, the folder of the archive is searched; for a bare file name that
    // is the current folder.
    save(folder.PathOf(u"beside.qex"), {});
    save(folder.PathOf(u"given.qex"), folder.PathOf(u"res"));
    const auto previous = std::filesystem::current_path();
    // The current folder belongs to the whole process, so it is put back before anything is
    // checked.
    std::filesystem::current_path(ToUtf8(folder.Path()));
    save(u"bare.qex", {});
    std::filesystem::current_path(previous);

    EXPECT_THAT(folder.Read(u"beside.qex"), HasSubstr("PIXELS"));
    EXPECT_THAT(folder.Read(u"given.qex"), HasSubstr("OTHERS"));
    EXPECT_THAT(folder.Read(u"bare.qex"), HasSubstr("PIXELS"));
}

TEST(ExchangeArchive, PacksAnUnpackedDesignPackageOnlyFromInsideTheFolderOfTheResources)
{
    const TemporaryFolder folder;
    folder.Write(u"res/inside/pkg/page.html", "INSIDE-PACKAGE");
    folder.Write(u"secret/pkg/key.txt", "SECRET-BYTES");
    // A questionnaire names its package's folder; read from someone else's file, the name may point anywhere. What
    // the archive carries of the package is what reads back from it.
    const auto packedBytes = [&](const CString& path) {
        CQuestionnaire document;
        CMediaResource& package = *document.GetAdrResource(document.AddResource(std::make_shared<CMediaResource>()));
        package.SetType(ResourceType::PageTemplate);
        package.SetPath(path);
        EXPECT_TRUE(document.SaveToExchangeFormat(folder.PathOf(u"out.qex"), folder.PathOf(u"res"), -1))
            << document.GetLastError();
        const TemporaryFolder extracted;
        CQuestionnaire read;
        EXPECT_TRUE(read.ReadFromExchangeFormat(folder.PathOf(u"out.qex"), extracted.Path() + u"/"))
            << read.GetLastError();
        // A package keeps its entry in the list even when its files are not packed, so 0 means an
        // entry without bytes and -1 a wrong number of entries.
        return read.GetResourceCount() == 1 ? read.GetAdrResource(0)->GetFileSize() : -1;
    };
    EXPECT_GT(packedBytes(u"inside/pkg"), 0);
    EXPECT_GT(packedBytes(folder.PathOf(u"res/inside/pkg")), 0);
    // Covers both ways out, by ".." and by an absolute path. The last path even begins with the
    // resource folder, so comparing only the beginnings of the texts would let it in.
    for (const CString& outside : {CString(u"../secret/pkg"), CString(u"inside/../../secret/pkg"),
                                   folder.PathOf(u"secret/pkg"), folder.PathOf(u"res/../secret/pkg")}) {
        EXPECT_EQ(packedBytes(outside), 0) << ToUtf8(outside);
    }
}

// The nine numbers at the end are all different, so two of them read in the wrong order would
// show. Each takes four bytes, lowest first: 03000000 is the 3 that GetCodeModaliteMax returns.
TEST(ExchangeArchive, HasTheOldestLayoutByteForByte)
{
    const std::string bytes = Bytes("97010000 0000 0000 0000 0000 0000  0100 B9230300 FFFEFF01 7800"
                                    "01000000 02000000 03000000 04000000 05000000 06000000 07000000 08000000 09000000");
    CQuestionnaire document;
    ASSERT_EQ(Load(document, bytes), Cause::None);
    EXPECT_EQ(Formatted(u"%d %d %d %d %d %d %d %d %d", document.GetCodeSettingsMax(), document.GetCodeQuestionMax(),
                        document.GetCodeModaliteMax(), document.GetCodeEcranMax(), document.GetCodeVersionMax(),
                        document.GetCodeElementMax(), document.GetCodeFiltreMax(), document.GetQuestionClassIdMax(),
                        document.GetResourceIdMax()),
              u"1 2 3 4 5 6 7 8 9");
    EXPECT_EQ(document.GetErrorMessages().begin()->second, u"x");
    // The document keeps the version it was read in, so saving it with -1 gives the old layout
    // again.
    EXPECT_EQ(Hex(Saved(document)), Hex(bytes));
}

TEST(ExchangeArchive, LeavesOutWhatIsDeletedImplicitOrTooNew)
{
    SurveyBuilder survey;
    CQuestionnaire& document = survey.Get();
    CQuestion& question = survey.Single(u"A", {u"x"});
    survey.SemiOpen(question, u"other", u"O");
    survey.Routing(RoutingType::Complete, question).SetDeleted(true);
    AddPicture(document, u"old.png").SetDeleted(true);
    GivePages(document);
    PageOf(document, u"A").GetChild(0)->GetChild(0)->SetDeleted(true);
    document.AddEcran(std::make_unique<CEcran>());
    document.SetCustomErrorMessage(SurveyBuilder::kEnglish, 2, u"Missing");
    survey.Prepare();

    CQuestionnaire read;
    ASSERT_EQ(Load(read, Saved(document)), Cause::None);
    EXPECT_EQ(std::tuple(read.GetNbreFiltre(), read.GetResourceCount(), read.GetDOMElementCount()),
              std::tuple(0, 0, 7));

    // Reads into the same document again, which has to drop its seven page elements, since an
    // archive of version 409 brings none. The saved document itself stays at 604.
    ASSERT_EQ(Load(read, Saved(document, 409)), Cause::None);
    EXPECT_EQ(std::tuple(document.GetVersion(), read.GetVersion(), read.GetDOMElementCount()), std::tuple(604, 409, 0));
    // The group must refer to the screen in the document's own list, not to a copy of it.
    EXPECT_EQ(&read.GetScreenGroup(0).GetEcran(0), &read.GetEcran(0));
    // Saved as message 2, it comes back as 33 from this old layout.
    EXPECT_EQ(read.GetCustomErrorMessage(SurveyBuilder::kEnglish, 33), u"Missing");
}

TEST(ExchangeArchive, RefusesAnUnknownClassicVersion)
{
    const TemporaryFolder folder;
    CQuestionnaire document;
    // A number is not refused for being high: 699 can be read, 507 cannot. Writing 507 works, so
    // the refusal comes from the read.
    EXPECT_EQ(Load(document, Saved(document, 699)), Cause::None);
    EXPECT_FALSE(document.ReadFromExchangeFormat(folder.Write(u"new.qex", Saved(document, 507)), {}));
    EXPECT_EQ(document.GetLastError(), u"QEX version not compatible");
}

/// The whole document as its fullest "Survey" XML: what a failed read must leave as it was.
CString SurveyXmlOf(const CQuestionnaire& document)
{
    CMarkup xml;
    document.GetQuestionsAsXML(xml, true, true);
    return xml.GetDoc();
}

// The tests of failing reads read into this document. Its question is in none of their archives,
// so anything that a failed read leaves behind changes the XML. Each call builds the same
// document, so one XML text serves for all comparisons.
std::unique_ptr<CQuestionnaire> SmallDocument()
{
    SurveyBuilder survey;
    survey.Single(u"Kept", {u"a", u"b"});
    return survey.Release();
}

TEST(ExchangeArchive, ReadsACutFileOnlyWhereAnOlderWriterStopsAndLeavesTheDocumentAsItWasOtherwise)
{
    const TemporaryFolder folder;
    const std::string bytes = Saved(*FullDocument());
    const CString kept = SurveyXmlOf(*SmallDocument());
    CString outcomes;
    // Tries every length from the empty file to the whole one. Only a change of the outcome is
    // noted, so a long row of failures is a single F.
    for (size_t size = 0; size <= bytes.size(); ++size) {
        SCOPED_TRACE(size);
        const auto read = SmallDocument();
        char16_t outcome = u'F';
        if (read->ReadFromExchangeFormat(folder.Write(u"cut.qex", bytes.substr(0, size)),
                                         CMediaResource::kNoResources)) {
            // The quota is the last block, so a read that succeeds without it has ended early.
            outcome = read->GetQuota() ? u'W' : u'E';
            ASSERT_TRUE(read->GetLastError().IsEmpty());
            // An early end may only cost what comes after it: the languages, the tag and the
            // message are stored before and have to be there.
            ASSERT_EQ(std::tuple(read->GetLanguageCount(), read->GetTagCount(),
                                 read->GetCustomErrorMessage(SurveyBuilder::kFrench, 2)),
                      std::tuple(2, 1, CString(u"Manque")));
        } else {
            ASSERT_FALSE(read->GetLastError().IsEmpty());
            ASSERT_EQ(SurveyXmlOf(*read), kept);
        }
        if (!outcomes.EndsWith(CString(outcome)))
            outcomes += outcome;
    }
    // Cut, ended before the highest ids, cut, ended before the quota, cut, and whole.
    EXPECT_EQ(outcomes, u"FEFEFW");
}

TEST(ExchangeArchive, FailsAtACutResourceWithItsOwnReasonAndClearsTheReasonOfAnEarlierRead)
{
    const TemporaryFolder folder;
    const std::string bytes = Saved(*FullDocument(), 506);
    CQuestionnaire read;
    EXPECT_FALSE(read.ReadFromExchangeFormat(folder.Write(u"new.qex", Saved(read, 550)), {}));
    EXPECT_EQ(read.GetLastError(), u"QEX version not compatible");
    // Cuts after three of the picture's six bytes, so the archive ends inside the resource. The
    // new reason has to replace the one about the version from the read before.
    EXPECT_FALSE(read.ReadFromExchangeFormat(folder.Write(u"cut.qex", bytes.substr(0, bytes.find("PIXELS") + 3)), {}));
    EXPECT_THAT(ToUtf8(read.GetLastError()), HasSubstr("past its end"));
    // The questions come before the resources in the archive, so they were already read when it
    // failed; none may remain.
    EXPECT_EQ(std::tuple(read.GetNbreQuestion(), read.GetResourceCount()), std::tuple(0, 0));
    EXPECT_TRUE(read.ReadFromExchangeFormat(folder.Write(u"whole.qex", bytes), folder.Path()));
    EXPECT_EQ(read.GetLastError(), u"");
    EXPECT_EQ(std::tuple(read.GetNbreQuestion(), read.GetResourceCount()), std::tuple(2, 1));
}

// No writer puts anything after the quota, so bytes that are left there are damage: a quota flag that reads 0 would
// drop the quota after it, and a whole archive after another would be left unread.
TEST(ExchangeArchive, RefusesBytesAfterItsEnd)
{
    const TemporaryFolder folder;
    const auto withQuota = FullDocument();
    const std::string whole = Saved(*withQuota);
    withQuota->SetQuota(nullptr);
    const std::string withoutQuota = Saved(*withQuota);
    // Without a quota the archive ends in a flag of four bytes, and up to that flag both archives
    // have to be equal. Otherwise the bytes put together below would not be a flag followed by a
    // quota.
    ASSERT_EQ(whole.substr(0, withoutQuota.size() - 4), withoutQuota.substr(0, withoutQuota.size() - 4));
    // The flag says that there is no quota, and the quota's bytes follow all the same.
    const std::string noQuotaFlag = withoutQuota + whole.substr(withoutQuota.size());
    const std::string endings[] = {noQuotaFlag, whole + '\0', whole + whole, withoutQuota + "JUNK",
                                   Saved(*FullDocument(), 505) + '\x01'};
    const CString kept = SurveyXmlOf(*SmallDocument());
    for (const std::string& bytes : endings) {
        SCOPED_TRACE(bytes.size());
        const auto read = SmallDocument();
        EXPECT_FALSE(read->ReadFromExchangeFormat(folder.Write(u"long.qex", bytes), CMediaResource::kNoResources));
        EXPECT_THAT(ToUtf8(read->GetLastError()), HasSubstr("after the end of the questionnaire"));
        EXPECT_EQ(SurveyXmlOf(*read), kept);
    }
}

/// A document whose web options and screen have a theme and a page template of their own, each kept as an XML text.
std::unique_ptr<CQuestionnaire> DocumentWithOverrides()
{
    SurveyBuilder survey;
    CEcran& screen = survey.Screen({&survey.Single(u"A", {u"x", u"y"})});
    screen.SetThemeProperty(CInternetTheme::PropId::BaseFS, u"12", false);
    screen.SetQmpProperty(u"logo", u"a&b", false);
    CInternetOptions& options = survey.Get().GetInternetOptions();
    options.SetMainCss(u"p {}");
    options.SetMainQmp(u"main");
    options.SetQmpProperty(u"width", u"80%");
    return survey.Release();
}

TEST(ExchangeArchive, RefusesAThemeOrPageTemplateTextThatCannotBeReadAndTakesAnEmptyOneForNone)
{
    const TemporaryFolder folder;
    const auto original = DocumentWithOverrides();
    const std::string bytes = Saved(*original);
    // The texts come from the saved document itself, because WithArchivedText has to find them in
    // its bytes; that is also why an empty text is ruled out below.
    const struct {
        CString text;
        const char* reason;
    } fields[] = {
        {original->GetInternetOptions().BuildThemeAndQmxProperties(),
         "has a bad format: the theme and page template of the web options cannot be read: it is not well-formed XML"},
        {original->GetEcran(0).GetThemeAndQmpAsString(), "the overrides of the screen 1 cannot be read: "},
    };
    const CString kept = SurveyXmlOf(*SmallDocument());
    for (const auto& [text, reason] : fields) {
        ASSERT_FALSE(text.IsEmpty());
        CString end = text;
        // Without its trailing white space the text is sure to lose a part of its last tag when
        // one character is cut. Otherwise only a line end might go, and the XML would still be
        // good.
        end.TrimRight();
        // The first three break the XML itself. "<Other/>" is good XML under the wrong root, so it
        // is refused with a reason of its own.
        for (const CString& damaged :
             {text.Left(text.GetLength() / 2), end.Left(end.GetLength() - 1), u"x" + text, CString(u"<Other/>")}) {
            SCOPED_TRACE(ToUtf8(damaged));
            const auto read = SmallDocument();
            EXPECT_FALSE(read->ReadFromExchangeFormat(
                folder.Write(u"damaged.qex", WithArchivedText(bytes, text, damaged)), CMediaResource::kNoResources));
            EXPECT_THAT(ToUtf8(read->GetLastError()),
                        HasSubstr(damaged == u"<Other/>" ? "its root element is not" : reason));
            EXPECT_EQ(SurveyXmlOf(*read), kept);
        }
    }

    // An empty text is no damage: both fields then read as having no overrides.
    const auto read = SmallDocument();
    const std::string empty = WithArchivedText(WithArchivedText(bytes, fields[0].text, u""), fields[1].text, u"");
    ASSERT_TRUE(read->ReadFromExchangeFormat(folder.Write(u"empty.qex", empty), CMediaResource::kNoResources))
        << read->GetLastError();
    EXPECT_EQ(read->GetInternetOptions().BuildThemeAndQmxProperties(), u"");
    EXPECT_EQ(read->GetEcran(0).GetThemeAndQmpAsString(), u"");
    // The same document is read again, so what the empty texts cleared has to come back from the
    // whole archive.
    ASSERT_TRUE(read->ReadFromExchangeFormat(folder.Write(u"whole.qex", bytes), CMediaResource::kNoResources));
    EXPECT_EQ(read->GetInternetOptions().BuildThemeAndQmxProperties(), fields[0].text);
    EXPECT_EQ(read->GetEcran(0).GetThemeAndQmpAsString(), fields[1].text);
}

TEST(ExchangeArchive, RefusesAWebServiceOrAConditionBlockWhoseTextIsNoXml)
{
    const TemporaryFolder folder;
    SurveyBuilder survey;
    const CQuestion& question = survey.Single(u"A", {u"x", u"y"});
    CFiltre& service = survey.Routing(RoutingType::WebService, question);
    // The ampersand here and the angle brackets in the header value have to be escaped in the
    // stored XML and come back as they were.
    service.SetWsURL(u"https://example.org/a?b&c");
    service.SetWsHeaders({u"X-Key"}, {u"<secret>"});
    const CFiltre& skip = survey.Routing(RoutingType::DoNotAsk, question,
                                         Block(BlockLogicType::Or, Has(question, {1}), Has(question, {2})));
    const std::string bytes = Saved(survey.Get());
    CString valueTrue;
    CString valueFalse;
    // Gives in valueTrue the XML text that the archive holds for the web service, so that it can
    // be found and damaged there.
    service.ToCommonString(valueTrue, valueFalse);
    ConditionType type{};
    CString condition;
    CString values;
    skip.GetStoredCondition(type, condition, values, survey.Get());
    ASSERT_EQ(type, ConditionType::Block);

    const struct {
        CString text;
        CString reason;
    } fields[] = {
        {valueTrue, Formatted(u"the web service of the routing %ld cannot be read: ", service.GetCodeFiltre())},
        {condition, Formatted(u"the condition of the routing %ld cannot be read: ", skip.GetCodeFiltre())},
    };
    const CString kept = SurveyXmlOf(*SmallDocument());
    for (const auto& [text, reason] : fields) {
        // Both kinds of damage must give a reason that names the routing by its id, so that it can
        // be found among many.
        for (const CString& damaged : {text.Left(text.GetLength() / 2), u"x" + text}) {
            SCOPED_TRACE(ToUtf8(damaged));
            const auto read = SmallDocument();
            EXPECT_FALSE(read->ReadFromExchangeFormat(
                folder.Write(u"damaged.qex", WithArchivedText(bytes, text, damaged)), CMediaResource::kNoResources));
            EXPECT_THAT(ToUtf8(read->GetLastError()), HasSubstr(ToUtf8(reason + u"it is not well-formed XML")));
            EXPECT_EQ(SurveyXmlOf(*read), kept);
        }
    }
    // A service of another root is refused too; an empty one still reads as none.
    const auto read = SmallDocument();
    EXPECT_FALSE(read->ReadFromExchangeFormat(
        folder.Write(u"other.qex", WithArchivedText(bytes, valueTrue, u"<Other/>")), CMediaResource::kNoResources));
    EXPECT_THAT(ToUtf8(read->GetLastError()), HasSubstr("its root element is not \"WebService\""));
    ASSERT_TRUE(read->ReadFromExchangeFormat(folder.Write(u"empty.qex", WithArchivedText(bytes, valueTrue, u"")),
                                             CMediaResource::kNoResources))
        << read->GetLastError();
    EXPECT_EQ(read->GetFiltre(0).GetWsURL(), u"");
    ASSERT_TRUE(read->ReadFromExchangeFormat(folder.Write(u"whole.qex", bytes), CMediaResource::kNoResources));
    CStringArray names;
    CStringArray headerValues;
    read->GetFiltre(0).GetWsHeaders(names, headerValues);
    EXPECT_EQ(std::tuple(read->GetFiltre(0).GetWsURL(), names, headerValues),
              std::tuple(CString(u"https://example.org/a?b&c"), CStringArray{u"X-Key"}, CStringArray{u"<secret>"}));
    EXPECT_EQ(CountOf(read->GetFiltre(1).GetConditionObject()->GetLeaves()), 2);
}

TEST(ExchangeArchive, WritesTheFilesOfItsResourcesOnlyWhenItIsReadWhole)
{
    const TemporaryFolder folder;
    const std::string bytes = Saved(*FullDocument());
    // Another survey's picture of the same name is in the folder already.
    folder.Write(u"logo.png", "MINE");
    // Starts where the picture is complete in the file, so at each size tried here only a later
    // block can be cut. A read that fails there already knows the picture and still must not write
    // it over the other survey's file.
    for (size_t size = bytes.find("PIXELS") + 6; size < bytes.size(); ++size) {
        SCOPED_TRACE(size);
        CQuestionnaire read;
        // Some cuts end where an older writer stops and can be read. These write the picture, so
        // the other one is put back for the next size.
        if (read.ReadFromExchangeFormat(folder.Write(u"cut.qex", bytes.substr(0, size)), folder.Path())) {
            EXPECT_EQ(folder.Read(u"logo.png"), "PIXELS");
            folder.Write(u"logo.png", "MINE");
        } else {
            ASSERT_EQ(folder.Read(u"logo.png"), "MINE");
        }
    }
    CQuestionnaire read;
    ASSERT_TRUE(read.ReadFromExchangeFormat(folder.Write(u"whole.qex", bytes), folder.Path()));
    EXPECT_EQ(read.GetResource(0).GetPath(), folder.PathOf(u"logo.png"));
    EXPECT_EQ(folder.Read(u"logo.png"), "PIXELS");
}

TEST(ExchangeArchive, SurvivesAnyDamagedByte)
{
    const std::string bytes = Saved(*FullDocument());
    for (size_t position = 0; position < bytes.size(); ++position) {
        std::string damaged = bytes;
        // Turns over all eight bits, so the byte is sure to change. The cause that Load returns
        // does not matter, since a change may hit plain text and still read; only an exception
        // that gets out of Load fails the test.
        damaged[position] = static_cast<char>(~damaged[position]);
        CQuestionnaire read;
        EXPECT_NO_THROW(Load(read, damaged)) << position;
    }
}

/// Has also classic screens with their groups, a loop, a semi-open question, a script and a question class.
std::unique_ptr<CQuestionnaire> RichDocument()
{
    SurveyBuilder survey;
    CQuestionnaire& document = survey.Get();
    survey.Language(SurveyBuilder::kFrench);
    CQuestion& drink = survey.Single(u"A", {u"x", u"y"});
    survey.SemiOpen(drink, u"other", u"O");
    survey.BeginLoop(u"L", LoopType::Table, {u"m", u"e"});
    CQuestion& score = survey.Numeric(u"S", 0, 10);
    survey.End();
    survey.Multiple(u"M", {u"a", u"b", u"c"});
    survey.Routing(RoutingType::DoNotAsk, drink, Has(drink, {2}), &score);
    survey.Routing(RoutingType::Complete, score, ScriptTest(u"^4^ > 5"));
    survey.BlockScreen({&score});
    survey.Screens();
    GivePages(document);
    MergePages(document, u"AO");
    AddPicture(document, u"a.png");
    AddPicture(document, u"b.png");
    document.AddQuestionClass(std::make_unique<CQuestionClass>());
    document.AddVersion(std::make_unique<CVersion>());
    document.AddTag(std::make_unique<CSurveyTag>());
    document.SetCustomErrorMessage(SurveyBuilder::kFrench, 2, u"Manque");
    document.SetQuota(std::make_unique<CQuota>());
    return survey.Release();
}

/// Overwrites, drops, repeats or inserts a few bytes, or puts an extreme number in place of four of them.
std::string Mutated(std::string bytes, std::mt19937& random)
{
    // Gives 0 to size, both included, so for an index the size less one has to be passed.
    const auto at = [&](size_t size) { return static_cast<size_t>(random() % (size + 1)); };
    // Erasing can leave nothing; the loop then stops, since the size less one would wrap round to
    // a huge number.
    for (int change = 1 + static_cast<int>(random() % 3); change > 0 && !bytes.empty(); --change) {
        const size_t position = at(bytes.size() - 1);
        // One to eight bytes, but not past the end: at the last byte the length is 1.
        const size_t length = std::min<size_t>(1 + random() % 8, bytes.size() - position);
        switch (random() % 5) {
        case 0:
            for (size_t i = 0; i < length; ++i)
                bytes[position + i] = static_cast<char>(random());
            break;
        case 1: bytes.erase(position, length); break;
        case 2: bytes.insert(position, bytes.substr(at(bytes.size() - length), length)); break;
        case 3: bytes.insert(position, length, static_cast<char>(random())); break;
        default: {
            static constexpr uint32_t kExtremes[] = {0, 1, 0xFFFF, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000};
            const uint32_t value = kExtremes[random() % std::size(kExtremes)];
            // Close to the end fewer than four bytes are replaced but four are written: two bytes
            // before the end, the archive grows by two.
            bytes.replace(position, std::min<size_t>(4, bytes.size() - position),
                          std::string(reinterpret_cast<const char*>(&value), 4));
        }
        }
    }
    return bytes;
}

TEST(ExchangeArchive, SurvivesRandomDamage)
{
    const std::string bytes = Saved(*RichDocument());
    // The fixed seed gives the same random numbers in every run, so a failure can be repeated.
    std::mt19937 random(20261228);
    int read = 0;
    for (int round = 0; round < 2000; ++round) {
        const std::string damaged = Mutated(bytes, random);
        CQuestionnaire document;
        if (Load(document, damaged) != Cause::None)
            continue;
        ++read;
        CMemFile again;
        // A damaged document that was read may refuse to be saved, but what it does save has to be
        // readable.
        if (document.SaveToExchangeFormat(again, u"*NO RESOURCES*", -1)) {
            CQuestionnaire copy;
            EXPECT_EQ(Load(copy, again.Detach()), Cause::None) << round;
        }
        // The results of these calls are not looked at: preparing, writing the XML and the checks
        // only have to get through a document with odd values.
        document.PrepareSurveyForCollection(true);
        CMarkup xml;
        document.GetQuestionsAsXML(xml, true, true);
        CQuestionnaireCompatibilityCheckResultList results;
        document.CheckStructure(results);
        document.CheckDOMElements(results);
        document.CheckRoutings(results);
    }
    // Most changes break the file; those that do not still leave a document that can be used.
    EXPECT_GT(read, 100);
}

TEST(ExchangeArchive, RefusesObjectListsThatNoDocumentHolds)
{
    SurveyBuilder survey;
    CQuestion& question = survey.Open(u"A");
    CFiltre& routing = survey.Routing(RoutingType::Complete, question);
    // Leaves out the four bytes of the version and the two bytes of each empty list, questions and
    // routings, which the function below writes itself: 4 + 2 + 2 = 8.
    const std::string rest = Saved(*std::make_unique<CQuestionnaire>()).substr(8);
    // The version, then the lists of questions and routings, then an empty document's other blocks.
    const auto archive = [&](std::vector<const CObject*> questions, std::vector<const CObject*> routings) {
        return StoredBytes(506,
                           [&](CArchiveVersion& archive) {
                               archive.SetParentObject(&survey.Get());
                               archive << int32_t{506};
                               for (const auto* list : {&questions, &routings}) {
                                   archive.WriteCount(list->size());
                                   for (const CObject* object : *list)
                                       archive.WriteObject(object);
                               }
                           }) +
               rest;
    };
    // The same question twice, a question as a routing, a null and a routing as a question are
    // refused as a bad class. The last case announces far more questions than there are bytes, so
    // the read has to stop at the end of the data.
    const struct {
        std::string bytes;
        Cause cause;
    } cases[] = {
        {archive({&question}, {&routing}), Cause::None},
        {archive({&question, &question}, {}), Cause::BadClass},
        {archive({&question}, {&question}), Cause::BadClass},
        {archive({nullptr}, {}), Cause::BadClass},
        {archive({&routing}, {}), Cause::BadClass},
        {Bytes("FA010000 FFFF FFFFFF7F") + rest, Cause::EndOfFile},
    };
    for (const auto& [bytes, cause] : cases) {
        CQuestionnaire read;
        EXPECT_EQ(Load(read, bytes), cause) << Hex(bytes);
        if (cause == Cause::None) {
            EXPECT_EQ(std::pair(read.GetNbreQuestion(), read.GetNbreFiltre()), std::pair(1, 1));
        }
    }
}

TEST(ExchangeArchive, RefusesPagesWhoseLinksNeverEnd)
{
    // The circle is made once downwards, with the page as a child of its own child, and once
    // upwards, with that child as the page's parent. The save has to come to an end in both cases,
    // and the read refuses the links.
    for (const bool throughParents : {false, true}) {
        const auto document = FullDocument();
        CDOMElement& page = PageOf(*document, u"A");
        if (throughParents)
            page.SetParent(page.GetChild(0));
        else
            page.GetChild(0)->SetChildren({&page});
        CQuestionnaire read;
        EXPECT_EQ(Load(read, Saved(*document)), Cause::BadIndex);
    }
}

TEST(ExchangeArchive, ReadsARepeatedPageElementIdAsANewOne)
{
    // A damaged file: two elements of id 2, the second a child of the first, which is deleted and so left out of a
    // save. Read by that id, the second would become its own parent in the saved file.
    CDOMElement dropped;
    dropped.SetId(2);
    dropped.SetDeleted(true);
    CDOMElement kept;
    kept.SetId(2);
    kept.SetParent(&dropped);
    const std::string empty = Saved(*std::make_unique<CQuestionnaire>(), 604);
    const std::string bytes = StoredBytes(604,
                                          [&](CArchiveVersion& archive) {
                                              // Three empty lists stand between the version and
                                              // the page elements. With the count of the elements
                                              // this makes 4 + 3 * 2 + 2 = 12 bytes, which are
                                              // left out of the empty archive that follows.
                                              archive << int32_t{604} << uint16_t{0} << uint16_t{0} << uint16_t{0};
                                              archive.WriteCount(2);
                                              archive.WriteObject(&dropped);
                                              archive.WriteObject(&kept);
                                          }) +
                              empty.substr(12);

    CQuestionnaire read;
    ASSERT_EQ(Load(read, bytes), Cause::None);
    ASSERT_EQ(read.GetDOMElementCount(), 2);
    // The id 2 is taken, so the second element gets the next one, and its parent is the first
    // element rather than itself.
    EXPECT_EQ(read.GetDOMElement(1).GetId(), 3);
    EXPECT_EQ(read.GetDOMElement(1).GetParent(), &read.GetDOMElement(0));
    // The save leaves out what the deleted element hides with it, where it would have come back at the top.
    CQuestionnaire again;
    ASSERT_EQ(Load(again, Saved(read)), Cause::None);
    EXPECT_EQ(again.GetDOMElementCount(), 0);
}

// Parents that go round in a circle are no tree: the save's walk up them, which looks for a deleted one, stops, and
// writes the elements, so that a read refuses the file.
TEST(ExchangeArchive, WritesPageElementsWhoseParentsGoRoundSoThatAReadRefusesThem)
{
    CQuestionnaire document;
    CDOMElement& first = AppendElement(document, CDOMElement::Type::Page);
    CDOMElement& second = AppendElement(document, CDOMElement::Type::Container);
    first.SetParent(&second);
    second.SetParent(&first);
    const std::string bytes = Saved(document, 604);
    first.SetParent(nullptr);
    second.SetParent(nullptr);
    CQuestionnaire read;
    EXPECT_EQ(Load(read, bytes), Cause::BadIndex);
    EXPECT_EQ(read.GetDOMElementCount(), 0);
}

TEST(ExchangeArchive, NumbersNewObjectsAboveThoseThatArePresent)
{
    const auto document = FullDocument();
    // The element, the picture and the routing added here get the id 0, and the stored highest ids
    // of pictures and routings are set to 0 as well. The read cannot rely on those and has to go
    // by the ids that it finds.
    AppendElement(*document, CDOMElement::Type::Page).SetId(0);
    AddPicture(*document, u"new.png").SetId(0);
    document->SetResourceIdMax(0);
    CFiltre& mail = *document->GetAdrFiltre(document->AddFiltre(std::make_unique<CFiltre>()));
    mail.SetCodeFiltre(0);
    mail.SetTypeFiltre(RoutingType::SendMail);
    mail.AccessAllMessages() = {{0, u"old"}, {SurveyBuilder::kEnglish, u"replaced"}};
    document->SetCodeFiltreMax(0);

    CQuestionnaire read;
    ASSERT_EQ(Load(read, Saved(*document)), Cause::None);
    // The added element is the tenth, the picture and the routing are each the second, so they get
    // the ids 10, 2 and 2.
    EXPECT_EQ(std::tuple(read.GetDOMElement(9).GetId(), read.GetResource(1).GetId(), read.GetFiltre(1).GetCodeFiltre()),
              std::tuple(10, 2, 2));
    // The message stored under 0 becomes the English one and replaces the text that was there.
    EXPECT_THAT(read.GetFiltre(1).AccessAllMessages(), ElementsAre(Pair(SurveyBuilder::kEnglish, u"old")));
}

TEST(ExchangeArchive, LeavesAPreparedDocumentWithTheNewRoutingsOnly)
{
    SurveyBuilder survey;
    survey.Routing(RoutingType::Complete, survey.Open(u"Old"));
    // The document is prepared with a Complete routing on question 1 before another one is read
    // over it. After the second preparation only the DoNotAsk routing of the archive may be found
    // there; the old one belongs to contents that were replaced.
    CQuestionnaire& document = survey.Prepare();
    ASSERT_EQ(Load(document, Saved(*FullDocument())), Cause::None);
    document.PrepareSurveyForCollection(false);
    std::vector<const CFiltre*> routings;
    document.GetRoutingsForQuestion(1, routings);
    ASSERT_EQ(routings.size(), 1u);
    EXPECT_EQ(routings[0]->GetTypeFiltre(), RoutingType::DoNotAsk);
}

}  // namespace
}  // namespace velto
