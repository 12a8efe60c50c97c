#include <gmock/gmock.h>

#include "document_outlines.h"
#include "model/language.h"
#include "model/revision.h"
#include "model/survey_tag.h"
#include "model/version.h"
#include "platform/file.h"
#include "quota/quota.h"
#include "screens/ecran.h"
#include "screens/screen_group.h"
#include "support/archives.h"
#include "support/temporary_folder.h"

namespace velto {
namespace {

using Cause = CArchiveException::Cause;
using testing::ElementsAre;
using testing::Pair;

std::string Saved(CQuestionnaire& document, int32_t version = -1)
{
    CMemFile file;
    EXPECT_TRUE(document.SaveToExchangeFormat(file, {}, version)) << document.GetLastError();
    return file.Detach();
}

Cause Load(CQuestionnaire& document, std::string_view bytes)
{
    return LoadFailure(bytes, 0, [&](CArchiveVersion& archive) { document.Serialize(archive, {}, -1); });
}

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
    EXPECT_EQ(read.GetFiltre(0).GetQuestionnaire(), &read);
    EXPECT_EQ(to.Read(u"logo.png"), "PIXELS");
    ASSERT_NE(read.GetQuota(), nullptr);
    EXPECT_EQ(read.GetQuota()->GetMinimumTarget(), 500);
    EXPECT_EQ(Hex(Saved(read)), Hex(from.Read(u"survey.qex")));

    EXPECT_THROW(read.SaveToExchangeFormat(from.PathOf(u"missing/survey.qex"), {}, -1), CFileException);
    EXPECT_FALSE(read.ReadFromExchangeFormat(from.PathOf(u"missing.qex"), {}));
    EXPECT_NE(read.GetLastError(), u"");
}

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

    ASSERT_EQ(Load(read, Saved(document, 409)), Cause::None);
    EXPECT_EQ(std::tuple(document.GetVersion(), read.GetVersion(), read.GetDOMElementCount()), std::tuple(604, 409, 0));
    EXPECT_EQ(&read.GetScreenGroup(0).GetEcran(0), &read.GetEcran(0));
    EXPECT_EQ(read.GetCustomErrorMessage(SurveyBuilder::kEnglish, 33), u"Missing");
}

TEST(ExchangeArchive, RefusesAnUnknownClassicVersion)
{
    const TemporaryFolder folder;
    CQuestionnaire document;
    EXPECT_EQ(Load(document, Saved(document, 699)), Cause::None);
    EXPECT_FALSE(document.ReadFromExchangeFormat(folder.Write(u"new.qex", Saved(document, 507)), {}));
    EXPECT_EQ(document.GetLastError(), u"QEX version not compatible");
}

TEST(ExchangeArchive, FailsOrRecoversWhereverItIsCut)
{
    const std::string bytes = Saved(*FullDocument());
    CString outcomes;
    for (size_t size = 0; size <= bytes.size(); ++size) {
        CQuestionnaire read;
        char16_t outcome = u'F';
        if (Load(read, std::string_view(bytes).substr(0, size)) == Cause::None) {
            outcome = read.GetErrorLevel() == LoadStage::Resources ? u'R' : read.GetQuota() ? u'Q' : u'E';
            ASSERT_EQ(read.GetLanguageCount(), 2) << size;
            ASSERT_GE(read.GetCodeQuestionMax(), 2) << size;
            ASSERT_EQ(read.GetCodeFiltreMax(), 1) << size;
        }
        if (!outcomes.EndsWith(CString(outcome)))
            outcomes += outcome;
    }
    // Failed, recovered from the resources, failed, ended early, and whole with its quota.
    EXPECT_EQ(outcomes, u"FRFEQ");
}

TEST(ExchangeArchive, RecoversFromAClassicFileCutInsideItsLastResource)
{
    const std::string bytes = Saved(*FullDocument(), 506);
    CQuestionnaire read;
    ASSERT_EQ(Load(read, bytes.substr(0, bytes.find("PIXELS") + 3)), Cause::None);
    EXPECT_EQ(read.GetErrorLevel(), LoadStage::Resources);
    EXPECT_EQ(std::tuple(read.GetScreenGroupCount(), read.GetTagCount(), read.GetCodeQuestionMax()),
              std::tuple(1, 0, 2));
}

TEST(ExchangeArchive, SurvivesAnyDamagedByte)
{
    const std::string bytes = Saved(*FullDocument());
    for (size_t position = 0; position < bytes.size(); ++position) {
        std::string damaged = bytes;
        damaged[position] = static_cast<char>(~damaged[position]);
        CQuestionnaire read;
        EXPECT_NO_THROW(Load(read, damaged)) << position;
    }
}

TEST(ExchangeArchive, RefusesPagesWhoseLinksNeverEnd)
{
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

TEST(ExchangeArchive, NumbersNewObjectsAboveThoseThatArePresent)
{
    const auto document = FullDocument();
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
    EXPECT_EQ(std::tuple(read.GetDOMElement(9).GetId(), read.GetResource(1).GetId(), read.GetFiltre(1).GetCodeFiltre()),
              std::tuple(10, 2, 2));
    EXPECT_THAT(read.GetFiltre(1).AccessAllMessages(), ElementsAre(Pair(SurveyBuilder::kEnglish, u"old")));
}

TEST(ExchangeArchive, LeavesAPreparedDocumentWithTheNewRoutingsOnly)
{
    SurveyBuilder survey;
    survey.Routing(RoutingType::Complete, survey.Open(u"Old"));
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
