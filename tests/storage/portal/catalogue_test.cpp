/*
 * Saves questionnaires to a portal database and checks what the store's catalogue reads give back,
 * once on each engine. The first test stores one questionnaire of each kind and lists the kinds
 * through separate reads, while the second looks one survey up by its portal id. Both go through
 * the fixture's store, and the first also changes saved rows through the fixture's connection to
 * reach states that its saves did not write.
 */
#include "model/media_resource.h"
#include "storage/portal/portal_fixture.h"

namespace velto {
namespace {

using PortalCatalogue = PortalTest;
INSTANTIATE_TEST_SUITE_P(On, PortalCatalogue, EachEngine(), EngineName);

TEST_P(PortalCatalogue, ListsEachKindUnderItsKey)
{
    const std::tuple<SurveyType, int32_t, const char16_t*> kinds[] = {
        {SurveyType::Survey, 5, u"Survey"},
        {SurveyType::SurveyTemplate, 6, u"Template"},
        {SurveyType::QuestionTemplate, 7, u"Questions"},
    };
    // The order matters: the rows get the database ids 1, 2 and 3 in turn, and the updates and
    // lookups below rely on them.
    for (const auto& [type, portalId, name] : kinds) {
        SurveyBuilder survey;
        survey.Get().SetType(type);
        survey.Get().SetPortalId(portalId);
        survey.Get().SetName(name);
        survey.Get().SetMajorVersion(6);
        survey.Get().SetMinorVersion(4);
        survey.Open(u"Q1");
        Save(survey.Get());
    }
    m_connection->Execute(u"UPDATE Surveys SET IsDeleted = 1, DeletedBy = 9 WHERE Id = 1");
    // A version without a minor part: the template then reads with the version of a new
    // questionnaire, not 604 (6 * 100 + 4) as the survey does.
    m_connection->Execute(u"UPDATE Surveys SET Version = '5' WHERE Id = 2");

    CDBStructureVirtual::QuestionnairesById surveys;
    ASSERT_TRUE(m_store.ReadAllSurveysInformation(surveys, true));
    ASSERT_EQ(surveys.size(), 1U);
    // Keyed by portal id, 5, not by database id, 1. The row marked deleted is still listed, and
    // without its question.
    const CQuestionnaire& survey = *surveys.at(5);
    EXPECT_EQ(survey.GetName(), u"Survey");
    EXPECT_EQ(survey.GetId(), 1);
    EXPECT_EQ(survey.GetVersion(), 604);
    EXPECT_EQ(survey.GetNbreQuestion(), 0);
    EXPECT_TRUE(survey.IsDeleted());
    EXPECT_EQ(survey.GetDeletedBy(), 9);

    // Keyed by database id here. The read fills the entry of the template, 2, and leaves 1 null,
    // since that row is a survey.
    CDBStructureVirtual::QuestionnairesById templates{{1, nullptr}, {2, nullptr}};
    ASSERT_TRUE(m_store.ReadSurveyTemplatesInformation(templates));
    EXPECT_FALSE(templates.at(1));
    ASSERT_TRUE(templates.at(2));
    EXPECT_EQ(templates.at(2)->GetName(), u"Template");
    EXPECT_EQ(templates.at(2)->GetPortalId(), 6);
    EXPECT_EQ(templates.at(2)->GetVersion(), CQuestionnaire().GetVersion());

    CDBStructureVirtual::Questionnaires questionTemplates;
    // The second call must not add the same template again to the list it is given.
    for (int call = 0; call < 2; ++call)
        ASSERT_TRUE(m_store.ReadAllQuestionsTemplates(questionTemplates));
    ASSERT_EQ(questionTemplates.size(), 1U);
    EXPECT_EQ(questionTemplates[0]->GetName(), u"Questions");
    EXPECT_EQ(questionTemplates[0]->GetType(), SurveyType::QuestionTemplate);
    EXPECT_EQ(questionTemplates[0]->GetPortalId(), -1);

    // The flag chooses the key: true looks for a portal id, false for a database id. No portal id
    // is 1, and not finding it is no error.
    EXPECT_TRUE(m_store.CheckSurveyExist(5, true));
    EXPECT_TRUE(m_store.CheckSurveyExist(1, false));
    EXPECT_FALSE(m_store.CheckSurveyExist(1, true));
    EXPECT_EQ(m_store.GetLastError(), u"");
}

TEST_P(PortalCatalogue, ReadSurveyFindsTheSurveyByItsPortalId)
{
    const auto module = std::make_shared<CMediaResource>();
    module->SetType(ResourceType::Duz);
    module->SetName(u"Quotas");
    module->SetFile(CQuestionnaire::GetMemoryFromScript(u"x = 1"));
    ASSERT_TRUE(m_store.SaveRoutingModule(*module, 1));
    SurveyBuilder survey;
    survey.Get().SetPortalId(31);
    survey.Get().SetName(u"Found");
    survey.Get().SetQuestionTypeDefaultControlId(1, 41);
    survey.Get().SetDefaultControlProperty(1, u"columns", u"2");
    survey.Get().AddResource(module);
    survey.Open(u"Q1");
    Save(survey.Get());

    CQuestionnaire unknown;
    // A marker that shows that a survey not found leaves the last error untouched.
    m_store.SetLastError(u"before");
    EXPECT_FALSE(m_store.ReadSurvey(unknown));
    EXPECT_FALSE(m_store.LirePropriete(unknown));
    unknown.SetPortalId(32);
    EXPECT_FALSE(m_store.ReadSurvey(unknown));
    EXPECT_EQ(m_store.GetLastError(), u"before");

    CQuestionnaire found;
    found.SetPortalId(31);
    ASSERT_TRUE(m_store.ReadSurvey(found));
    EXPECT_EQ(found.GetId(), survey.Get().GetId());
    EXPECT_EQ(found.GetName(), u"Found");
    EXPECT_EQ(found.GetQuestionTypeDefaultControlId(1), 41);
    EXPECT_EQ(found.AccessMapQuestionTypeDefaultControlProperties().at(1).at(u"columns"), u"2");
    ASSERT_EQ(found.GetResourceCount(), 1);
    EXPECT_EQ(found.GetResource(0).GetPath(), u"Quotas.duz");
    // Q1 was saved, but this read brings the survey's properties and resources without its
    // questions.
    EXPECT_EQ(found.GetNbreQuestion(), 0);

    CDBStructureVirtual::Resources modules;
    ASSERT_TRUE(m_store.ReadAllRoutingModules(modules));
    ASSERT_EQ(modules.size(), 1U);
    EXPECT_EQ(modules[0]->GetFileBytes(), module->GetFileBytes());
}

}  // namespace
}  // namespace velto
