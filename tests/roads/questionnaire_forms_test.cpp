#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "model/media_resource.h"
#include "model/question.h"
#include "platform/encoding.h"
#include "platform/markup.h"
#include "quota/quota.h"
#include "rich_survey.h"
#include "screens/dom_element.h"
#include "storage/db_structure_ado.h"
#include "storage/portal/db_structure_portal.h"
#include "storage/portal/portal_schema.h"
#include "support/printers.h"
#include "support/questionnaire_file.h"
#include "support/survey_builder.h"
#include "support/temporary_folder.h"
#include "support/test_database.h"

namespace velto {
namespace {

using Road = std::function<std::unique_ptr<CQuestionnaire>(CQuestionnaire&)>;

std::unique_ptr<CQuestionnaire> ThroughXml(CQuestionnaire& survey)
{
    CMarkup written;
    survey.GetQuestionsAsXML(written, true, true);
    CMarkup xml(written.GetDoc());
    auto read = std::make_unique<CQuestionnaire>();
    EXPECT_TRUE(read->FromXML(xml)) << read->GetLastError();
    // The quota has an XML file of its own beside the survey's.
    CString quotaXml;
    EXPECT_TRUE(survey.GetQuota()->ToXML(quotaXml, CQuota::AllocationType::Quota, 0));
    auto quota = std::make_unique<CQuota>();
    CQuota::AllocationType type{};
    int32_t agent = 0;
    EXPECT_TRUE(quota->FromXML(quotaXml, read.get(), type, agent));
    read->SetQuota(std::move(quota));
    // The XML names the files of the resources; a host has them beside it.
    const TemporaryFolder folder;
    EXPECT_TRUE(survey.SaveMemoryResourcesToDisk(folder.Path()));
    for (int index = 0; index < read->GetResourceCount(); ++index) {
        CMediaResource& resource = *read->GetAdrResource(index);
        const CString name = resource.GetPath();
        resource.SetPath(folder.PathOf(name));
        EXPECT_TRUE(resource.ReadToMemory()) << ToUtf8(name);
        resource.SetPath(name);
    }
    return read;
}

std::unique_ptr<CQuestionnaire> ThroughArchive(CQuestionnaire& survey)
{
    const TemporaryFolder folder;
    EXPECT_TRUE(survey.SaveToExchangeFormat(folder.PathOf(u"survey.qex"), {}, -1)) << survey.GetLastError();
    auto read = std::make_unique<CQuestionnaire>();
    EXPECT_TRUE(read->ReadFromExchangeFormat(folder.PathOf(u"survey.qex"), folder.Path())) << read->GetLastError();
    return read;
}

std::unique_ptr<CQuestionnaire> ThroughFile(CQuestionnaire& survey)
{
    TestQuestionnaireFile file;
    EXPECT_TRUE(file.Store().LirePropriete(survey));
    EXPECT_TRUE(survey.SaveToZevFormat(file.Path(), DataBaseType::QuestionnaireFile)) << survey.GetLastError();
    auto read = std::make_unique<CQuestionnaire>();
    EXPECT_TRUE(read->Read(file.Path(), true, true, true, false, true, DataBaseType::QuestionnaireFile,
                           SurveyBuilder::kEnglish, true))
        << read->GetLastError();
    return read;
}

/// The portal keeps design packages in libraries that all surveys share, and a survey names them by their ids there.
void PutPackagesInLibraries(CQuestionnaire& survey, CDBStructurePortal& store)
{
    for (int index = 0; index < survey.GetResourceCount(); ++index) {
        CMediaResource& package = *survey.GetAdrResource(index);
        const int32_t own = package.GetPortalId();
        if (package.GetType() == ResourceType::PageTemplate) {
            ASSERT_TRUE(store.SavePageTemplate(package, 1));
            if (survey.GetDefaultPageTemplateId() == own)
                survey.SetDefaultPageTemplateId(package.GetPortalId());
        } else if (package.GetType() == ResourceType::Control) {
            ASSERT_TRUE(store.SaveControl(package, 1));
            for (int element = 0; element < survey.GetDOMElementCount(); ++element) {
                if (survey.GetDOMElement(element).GetControlId() == own)
                    survey.GetAdrDOMElement(element)->SetControlId(package.GetPortalId());
            }
        }
    }
}

std::unique_ptr<CQuestionnaire> ThroughPortal(CQuestionnaire& survey, DatabaseEngine engine)
{
    const TestDatabase database(engine);
    const ConnectionPtr connection = database.Connect();
    CreatePortalSchema(*connection);
    CDBStructurePortal store(connection);
    PutPackagesInLibraries(survey, store);
    survey.SetContextUserId(1);
    EXPECT_TRUE(survey.SaveToZevFormat(&store)) << survey.GetLastError();
    auto read = std::make_unique<CQuestionnaire>();
    read->SetId(survey.GetId());
    EXPECT_TRUE(read->Read(true, true, true, false, true, &store, 0, true)) << read->GetLastError();
    // A host of the portal takes the packages from its libraries.
    std::vector<std::shared_ptr<CMediaResource>> packages;
    std::vector<std::shared_ptr<CMediaResource>> templates;
    EXPECT_TRUE(store.ReadAllControls(packages) && store.ReadAllPageTemplates(templates));
    packages.insert(packages.end(), templates.begin(), templates.end());
    for (const auto& package : packages)
        read->AddResource(package);
    return read;
}

void WithoutTypedTexts(CQuestionnaire& survey)
{
    for (int index = 0; index < survey.GetNbreQuestion(); ++index)
        survey.GetAdrQuestion(index)->SetSemiOuverte(false);
}

/// A form of the questionnaire, and what it carries of the rich survey.
struct Form {
    const char* name;
    Road road;
    bool screens = true;
    bool pages = true;
    bool quota = false;
    /// Leaves out of the original what the form does not carry.
    void (*drop)(CQuestionnaire&) = nullptr;
};

const Form kForms[] = {
    // The web options of the XML have no place for whether the pause button is shown, and it is off after reading.
    {.name = "SurveyXml",
     .road = ThroughXml,
     .quota = true,
     .drop = [](CQuestionnaire& survey) { survey.GetInternetOptions().SetPauseButton(false); }},
    {.name = "ExchangeArchive", .road = ThroughArchive, .quota = true},
    // A questionnaire file has tables for classic screens only, and none for the quota.
    {.name = "QuestionnaireFile", .road = ThroughFile, .pages = false},
    // The portal keeps DOM pages only, and the quotas of a survey apart from it.
    // Nor has it a place for texts that respondents type beside the responses of a question; it keeps only responses
    // that lead to an open question of their own.
    {.name = "PortalOnSQLite",
     .road = [](CQuestionnaire& survey) { return ThroughPortal(survey, DatabaseEngine::Sqlite); },
     .screens = false,
     .drop = WithoutTypedTexts},
    {.name = "PortalOnPostgreSQL",
     .road = [](CQuestionnaire& survey) { return ThroughPortal(survey, DatabaseEngine::PostgreSql); },
     .screens = false,
     .drop = WithoutTypedTexts},
};

/// "type:question(children)" for each page; element ids are the store's to give.
CString PagesOf(const CQuestionnaire& survey)
{
    const std::function<CString(const CDOMElement&)> tree = [&](const CDOMElement& element) {
        const CQuestion* question = nullptr;
        survey.FindQuestionById(element.GetQuestionId(), question);
        CString text = Formatted(u"%d:%s(", element.GetType(), question ? question->GetShortcut() : CString(u"-"));
        for (const CDOMElement* child : element.GetChildren())
            text += tree(*child);
        return text + u')';
    };
    std::set<CString> trees;
    for (int index = 0; index < survey.GetDOMElementCount(); ++index) {
        if (const CDOMElement& element = survey.GetDOMElement(index); !element.GetParent() && !element.IsDeleted())
            trees.insert(tree(element));
    }
    CString pages;
    for (const CString& page : trees)
        pages += page + u' ';
    return pages;
}

class EveryForm : public testing::TestWithParam<std::tuple<Form, Layout>> {
protected:
    const Form& form = std::get<0>(GetParam());
    const Layout layout = std::get<1>(GetParam());
};
INSTANTIATE_TEST_SUITE_P(Of, EveryForm,
                         testing::Combine(testing::ValuesIn(kForms), testing::Values(Layout::Screens, Layout::Pages)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Layout::Screens ? "Screens" : "Pages");
                         });

constexpr uint32_t kRespondents = 12;

CString QuotaOf(const CQuestionnaire& survey)
{
    CString xml;
    if (survey.GetQuota())
        survey.GetQuota()->ToXML(xml, CQuota::AllocationType::Quota, 0);
    return xml;
}

/// The same respondents fill the same cells of the quota, each once.
void ExpectSameCounts(const CQuestionnaire& read, const std::vector<CQuota::Category>& met,
                      const CQuestionnaire& original, const std::vector<CQuota::Category>& expected)
{
    const CString counted = CountedQuota(original, expected);
    EXPECT_TRUE(counted.Contains(Formatted(u"Completed=\"%d\"", CountOf(expected)))) << ToUtf8(counted);
    EXPECT_EQ(CountedQuota(read, met), counted);
}

TEST_P(EveryForm, TakesTheSameRespondentsThroughTheSameEntries)
{
    const auto original = MakeRichSurvey(layout);
    if (form.drop)
        form.drop(*original);
    original->PrepareSurveyForCollection(true);
    auto saved = MakeRichSurvey(layout);
    const auto read = form.road(*saved);
    read->PrepareSurveyForCollection(true);
    std::vector<CQuota::Category> met;
    std::vector<CQuota::Category> expected;
    for (uint32_t seed = 1; seed <= kRespondents; ++seed) {
        const int32_t language = seed % 2 ? SurveyBuilder::kEnglish : SurveyBuilder::kFrench;
        SCOPED_TRACE(testing::Message() << "respondent " << seed);
        const Transcript walked = WalkAsRespondent(*read, seed, language);
        const Transcript wanted = WalkAsRespondent(*original, seed, language);
        EXPECT_TRUE(SameTranscript(walked, wanted));
        met.push_back(walked.category);
        expected.push_back(wanted.category);
    }
    ASSERT_NE(QuotaOf(*original), u"");
    EXPECT_EQ(QuotaOf(*read), form.quota ? QuotaOf(*original) : CString());
    if (form.quota)
        ExpectSameCounts(*read, met, *original, expected);
}

TEST_P(EveryForm, ShowsTheSameRespondentsTheSamePages)
{
    auto original = MakeRichSurvey(layout);
    if (form.drop)
        form.drop(*original);
    auto saved = MakeRichSurvey(layout);
    const auto read = form.road(*saved);
    const bool carried = layout == Layout::Screens ? form.screens : form.pages;
    if (layout == Layout::Pages) {
        ASSERT_NE(PagesOf(*original), u"");
        EXPECT_EQ(PagesOf(*read), carried ? PagesOf(*original) : CString());
    }
    if (!carried) {
        EXPECT_EQ(read->GetNbreEcran(), 0);
        return;
    }
    // A host makes the design packages ready to draw once it has read the questionnaire.
    EXPECT_TRUE(read->PrepareQMXWithoutExtraction());
    std::vector<CQuota::Category> met;
    std::vector<CQuota::Category> expected;
    for (uint32_t seed = 1; seed <= kRespondents; ++seed) {
        SCOPED_TRACE(testing::Message() << "respondent " << seed);
        const CString language = seed % 2 ? u"en" : u"fr";
        const Transcript wanted = ServeToRespondent(*original, seed, language);
        ASSERT_TRUE(wanted.answers.Contains(u"Again=")) << ToUtf8(wanted.answers);
        const Transcript served = ServeToRespondent(*read, seed, language);
        EXPECT_TRUE(SameTranscript(served, wanted));
        met.push_back(served.category);
        expected.push_back(wanted.category);
    }
    if (form.quota)
        ExpectSameCounts(*read, met, *original, expected);
}

}  // namespace
}  // namespace velto
