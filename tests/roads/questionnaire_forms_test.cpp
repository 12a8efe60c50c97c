#include <gtest/gtest.h>

#include <functional>

#include "model/question.h"
#include "platform/markup.h"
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

std::unique_ptr<CQuestionnaire> ThroughPortal(CQuestionnaire& survey, DatabaseEngine engine)
{
    const TestDatabase database(engine);
    const ConnectionPtr connection = database.Connect();
    CreatePortalSchema(*connection);
    CDBStructurePortal store(connection);
    survey.SetContextUserId(1);
    EXPECT_TRUE(survey.SaveToZevFormat(&store)) << survey.GetLastError();
    auto read = std::make_unique<CQuestionnaire>();
    read->SetId(survey.GetId());
    EXPECT_TRUE(read->Read(true, true, true, false, true, &store, 0, true)) << read->GetLastError();
    return read;
}

/// A form of the questionnaire, and what it carries of the rich survey.
struct Form {
    const char* name;
    Road road;
    bool screens = true;
    bool pages = true;
    /// Leaves out of the original what the form does not carry.
    void (*drop)(CQuestionnaire&) = nullptr;
};

const Form kForms[] = {
    // The web options of the XML have no place for whether the pause button is shown, and it is off after reading.
    {"SurveyXml", ThroughXml, true, true,
     [](CQuestionnaire& survey) { survey.GetInternetOptions().SetPauseButton(false); }},
    {"ExchangeArchive", ThroughArchive},
    // A questionnaire file has tables for classic screens only.
    {"QuestionnaireFile", ThroughFile, true, false},
    // The portal keeps DOM pages only.
    {"PortalOnSQLite", [](CQuestionnaire& survey) { return ThroughPortal(survey, DatabaseEngine::Sqlite); }, false},
    {"PortalOnPostgreSQL", [](CQuestionnaire& survey) { return ThroughPortal(survey, DatabaseEngine::PostgreSql); },
     false},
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
    CString pages;
    for (int index = 0; index < survey.GetDOMElementCount(); ++index) {
        if (const CDOMElement& element = survey.GetDOMElement(index); !element.GetParent() && !element.IsDeleted())
            pages += tree(element) + u' ';
    }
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

TEST_P(EveryForm, TakesTheSameRespondentsThroughTheSameEntries)
{
    const auto original = MakeRichSurvey(layout);
    original->PrepareSurveyForCollection(true);
    auto saved = MakeRichSurvey(layout);
    const auto read = form.road(*saved);
    read->PrepareSurveyForCollection(true);
    for (uint32_t seed = 1; seed <= kRespondents; ++seed) {
        const int32_t language = seed % 2 ? SurveyBuilder::kEnglish : SurveyBuilder::kFrench;
        SCOPED_TRACE(testing::Message() << "respondent " << seed);
        EXPECT_TRUE(
            SameTranscript(WalkAsRespondent(*read, seed, language), WalkAsRespondent(*original, seed, language)));
    }
}

TEST_P(EveryForm, ShowsTheSameRespondentsTheSamePages)
{
    auto original = MakeRichSurvey(layout);
    if (form.drop)
        form.drop(*original);
    auto saved = MakeRichSurvey(layout);
    const auto read = form.road(*saved);
    if (layout == Layout::Pages) {
        // A DOM page is drawn by design packages, which the rich survey leaves out; the pages themselves must come
        // back whole.
        ASSERT_NE(PagesOf(*original), u"");
        EXPECT_EQ(PagesOf(*read), form.pages ? PagesOf(*original) : CString());
        return;
    }
    if (!form.screens) {
        EXPECT_EQ(read->GetNbreEcran(), 0);
        return;
    }
    for (uint32_t seed = 1; seed <= kRespondents; ++seed) {
        SCOPED_TRACE(testing::Message() << "respondent " << seed);
        const CString language = seed % 2 ? u"en" : u"fr";
        EXPECT_TRUE(
            SameTranscript(ServeToRespondent(*read, seed, language), ServeToRespondent(*original, seed, language)));
    }
}

}  // namespace
}  // namespace velto
