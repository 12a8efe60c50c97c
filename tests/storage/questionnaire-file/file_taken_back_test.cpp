#include <random>

#include "model/media_resource.h"
#include "model/question_class.h"
#include "model/revision.h"
#include "routing/filtre.h"
#include "screens/generation_settings.h"
#include "storage/questionnaire-file/file_fixture.h"
#include "storage/questionnaire-file/file_versions.h"
#include "support/archives.h"
#include "support/failing_writes.h"
#include "support/generated_survey.h"
#include "support/object_state.h"
#include "support/test_database.h"

namespace velto {
namespace {

using FileTakenBack = OnEachEngine;
INSTANTIATE_TEST_SUITE_P(On, FileTakenBack, EachEngine(), EngineName);

constexpr int kNewest = 506;
/// A file of this version numbers new responses itself and keeps no revisions.
constexpr int kNumberingResponses = 400;

std::shared_ptr<CMediaResource> Picture(int32_t id, const CString& name)
{
    const auto resource = std::make_shared<CMediaResource>();
    resource->SetId(id);
    resource->SetName(name);
    // Not a local file, so that the row reads the same in every database.
    resource->SetPath(u"https://media.example/" + name);
    return resource;
}

/// A questionnaire saved in the tables of a questionnaire file of one version, in a database of its own, with saves
/// to be taken back, each after the change in memory that it saves. Two scenes made alike hold the same questionnaire,
/// so that a save taken back in one and retried can be compared with the same save made once in the other.
struct FileScene {
    FileScene(const ConnectionPtr& connection, int version) : store(connection, CDBStructureAdo::kNoSurvey, true)
    {
        CreateQuestionnaireFileTables(store, version);
        survey.Screen({&drinks});
        survey.Screen({&age});
        drinks.GetAdrModalite(0)->SetResource(questionnaire.AddResource(Picture(3, u"cup.png")));
        if (version >= FileVersion::kRevisions) {
            questionnaire.AddRevision(std::make_unique<CRevision>(1, u"Ann", COleDateTime(2020, 1, 2, 0, 0, 0), u""));
            auto questionClass = std::make_unique<CQuestionClass>();
            questionClass->SetCaption(u"Brand");
            questionnaire.AddQuestionClass(std::move(questionClass));
        }
        saved = store.LirePropriete(questionnaire) && questionnaire.SaveToZevFormat(&store);
    }

    struct Save {
        const char* name;
        std::function<void()> change;
    };
    std::vector<Save> Saves();

    SurveyBuilder survey;
    CQuestionnaire& questionnaire = survey.Get();
    CQuestion& drinks = survey.Single(u"Drinks", {u"Tea", u"Coffee"});
    CQuestion& age = survey.Numeric(u"Age", 0, 99);
    CQuestion& why = survey.Open(u"Why");
    CFiltre& first = survey.Routing(RoutingType::GoTo, drinks, nullptr, &why);
    CFiltre& second = survey.Routing(RoutingType::GoTo, age, nullptr, &drinks);
    CDBStructureAdo store;
    bool saved = false;
};

std::vector<FileScene::Save> FileScene::Saves()
{
    if (questionnaire.GetVersion() < FileVersion::kOwnResponseCodes) {
        // The file numbers a new response after the highest code of its rows, whatever the code in memory.
        return {{"a new response, which the file numbers", [&] { survey.Response(drinks, u"Milk").SetCode(40); }}};
    }
    return {
        // A routing without an id, as a Survey XML without ids gives, is numbered by its row, and the last revision
        // lists it as changed.
        {"a new routing", [&] { survey.Routing(RoutingType::GoTo, why, nullptr, &age).SetCodeFiltre(0); }},
        {"two routings with one id", [&] { second.SetCodeFiltre(first.GetCodeFiltre()); }},
        {"a routing whose row is gone", [&] { second.SetCodeFiltre(99); }},
        {"a deleted routing", [&] { first.SetDeleted(true); }},
        {"two resources with one id",
         [&] {
             const int32_t taken = questionnaire.GetResource(0).GetId();
             drinks.GetAdrModalite(1)->SetResource(questionnaire.AddResource(Picture(taken, u"mug.png")));
         }},
        {"a new question class",
         [&] {
             auto added = std::make_unique<CQuestionClass>();
             added->SetCaption(u"Model");
             const int position = questionnaire.AddQuestionClass(std::move(added));
             questionnaire.GetAdrQuestionClass(position)->SetId(0);
             age.SetQuestionClass(position);
         }},
        {"a new screen group",
         [&] {
             survey.ScreenGroup(u"Second");
             questionnaire.GetSettingsFromScreenGroup(questionnaire.GetScreenGroupCount() - 1)->SetID(-1);
         }},
    };
}

// A questionnaire file's whole save, taken back by the host's rollback or by its own failure at any write, leaves
// every object in memory as it was, field by field, the lookups by id with them; and the retry stores what the same
// save makes of a fresh copy in a fresh database, rows and ids alike, and leaves the objects as that save leaves it.
TEST_P(FileTakenBack, EverySaveLeavesTheObjectsAsTheyWereAndARetryStoresWhatAFirstSaveStores)
{
    for (const int version : {kNewest, kNumberingResponses}) {
        SCOPED_TRACE(version);
        TestDatabase takenDatabase(GetParam());
        TestDatabase freshDatabase(GetParam());
        const ConnectionPtr takenConnection = takenDatabase.Connect();
        const ConnectionPtr freshConnection = freshDatabase.Connect();
        FileScene taken(takenConnection, version);
        FileScene fresh(freshConnection, version);
        ASSERT_TRUE(taken.saved && fresh.saved) << testing::PrintToString(taken.questionnaire.GetLastError());

        FailingWrites failing(takenConnection);
        FailingWrites freshRows(freshConnection);
        ASSERT_EQ(failing.Rows(), freshRows.Rows());
        const std::vector<FileScene::Save> saves = taken.Saves();
        const std::vector<FileScene::Save> freshSaves = fresh.Saves();
        for (size_t i = 0; i < saves.size(); ++i) {
            SCOPED_TRACE(saves[i].name);
            saves[i].change();
            // The lookups by id read what the save leaves before the host's rollback, so that they have to follow it.
            const auto saveAndLookUp = [&] {
                const bool saved = taken.questionnaire.SaveToZevFormat(&taken.store);
                StateOf(taken.questionnaire);
                return saved;
            };
            failing.TakeBackEachWay(
                saveAndLookUp, [&] { return StateOf(taken.questionnaire); },
                [&] { return taken.questionnaire.GetLastError(); });
            freshSaves[i].change();
            ASSERT_TRUE(fresh.questionnaire.SaveToZevFormat(&fresh.store))
                << testing::PrintToString(fresh.questionnaire.GetLastError());
            const CString rows = failing.Rows();
            const CString state = WithoutTimes(StateOf(taken.questionnaire));
            EXPECT_TRUE(rows == freshRows.Rows()) << LinesApart(rows, freshRows.Rows());
            EXPECT_TRUE(state == WithoutTimes(StateOf(fresh.questionnaire)))
                << LinesApart(state, WithoutTimes(StateOf(fresh.questionnaire)));
        }
    }
}

/// A generated questionnaire with a revision, saved once in the tables of a questionnaire file in a database of its
/// own.
struct GeneratedScene {
    GeneratedScene(const ConnectionPtr& connection, uint32_t seed)
        : questionnaire(GeneratedSurvey(seed, true)), store(connection, CDBStructureAdo::kNoSurvey, true)
    {
        CreateQuestionnaireFileTables(store, kNewest);
        questionnaire->AddRevision(std::make_unique<CRevision>(1, u"Ann", COleDateTime(2020, 1, 2, 0, 0, 0), u""));
        saved = store.LirePropriete(*questionnaire) && questionnaire->SaveToZevFormat(&store);
    }

    /// What the seed draws for the next save: routings that are new, share an id, lost their row or are deleted, a
    /// resource that shares the id of another, a new question class.
    void Change(uint32_t seed)
    {
        std::mt19937 draw(seed);
        if (draw() % 2 == 0 && questionnaire->GetNbreQuestion() > 0) {
            auto added = std::make_unique<CFiltre>();
            added->SetTypeFiltre(RoutingType::Message);
            added->SetCodeQuestionDepart(questionnaire->GetQuestion(0).GetCodeQuestion());
            questionnaire->AddFiltre(std::move(added));
        }
        for (int i = 0; i < questionnaire->GetNbreFiltre(); ++i) {
            CFiltre& routing = *questionnaire->GetAdrFiltre(i);
            switch (draw() % 4) {
            case 0: routing.SetCodeFiltre(0); break;
            case 1: routing.SetCodeFiltre(questionnaire->GetFiltre(0).GetCodeFiltre()); break;
            case 2: routing.SetCodeFiltre(900 + i); break;
            case 3: routing.SetDeleted(true); break;
            default: break;
            }
        }
        if (questionnaire->GetResourceCount() > 0 && draw() % 2 == 0)
            questionnaire->AddResource(Picture(questionnaire->GetResource(0).GetId(), u"twin.png"));
        if (draw() % 2 == 0) {
            auto added = std::make_unique<CQuestionClass>();
            added->SetCaption(u"Drawn");
            questionnaire->GetAdrQuestionClass(questionnaire->AddQuestionClass(std::move(added)))->SetId(0);
        }
    }

    std::unique_ptr<CQuestionnaire> questionnaire;
    CDBStructureAdo store;
    bool saved = false;
};

// The same for generated questionnaires, each with changes that its seed draws.
TEST_P(FileTakenBack, AGeneratedSaveLeavesTheObjectsAsTheyWereAndARetryStoresWhatAFirstSaveStores)
{
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        TestDatabase takenDatabase(GetParam());
        TestDatabase freshDatabase(GetParam());
        const ConnectionPtr takenConnection = takenDatabase.Connect();
        const ConnectionPtr freshConnection = freshDatabase.Connect();
        GeneratedScene taken(takenConnection, seed);
        GeneratedScene fresh(freshConnection, seed);
        ASSERT_TRUE(taken.saved && fresh.saved) << testing::PrintToString(taken.questionnaire->GetLastError());
        taken.Change(seed);
        fresh.Change(seed);

        FailingWrites failing(takenConnection);
        FailingWrites freshRows(freshConnection);
        const auto saveAndLookUp = [&] {
            const bool saved = taken.questionnaire->SaveToZevFormat(&taken.store);
            StateOf(*taken.questionnaire);
            return saved;
        };
        failing.TakeBackEachWay(
            saveAndLookUp, [&] { return StateOf(*taken.questionnaire); },
            [&] { return taken.questionnaire->GetLastError(); });
        ASSERT_TRUE(fresh.questionnaire->SaveToZevFormat(&fresh.store))
            << testing::PrintToString(fresh.questionnaire->GetLastError());
        const CString rows = failing.Rows();
        const CString state = WithoutTimes(StateOf(*taken.questionnaire));
        EXPECT_TRUE(rows == freshRows.Rows()) << LinesApart(rows, freshRows.Rows());
        EXPECT_TRUE(state == WithoutTimes(StateOf(*fresh.questionnaire)))
            << LinesApart(state, WithoutTimes(StateOf(*fresh.questionnaire)));
    }
}

// A copy of a routing or of a response made while the host's transaction is still open shares the fate of the id
// that the save gave the original.
TEST_P(FileTakenBack, ACopyMadeBeforeTheRollbackFollowsIt)
{
    FileScene scene(m_connection, kNumberingResponses);
    ASSERT_TRUE(scene.saved) << testing::PrintToString(scene.questionnaire.GetLastError());
    CFiltre& routing = scene.survey.Routing(RoutingType::GoTo, scene.why, nullptr, &scene.age);
    routing.SetCodeFiltre(0);
    CModalite& response = scene.survey.Response(scene.drinks, u"Milk");
    response.SetCode(40);

    m_connection->BeginTrans();
    ASSERT_TRUE(scene.questionnaire.SaveToZevFormat(&scene.store));
    const CFiltre routingCopy(routing);
    const CModalite responseCopy(response);
    CFiltre routingAssigned;
    routingAssigned = routing;
    CModalite responseAssigned;
    responseAssigned = response;
    EXPECT_EQ(Formatted(u"%d %d %d %d", routingCopy.GetCodeFiltre(), routingAssigned.GetCodeFiltre(),
                        responseCopy.GetCode(), responseAssigned.GetCode()),
              u"3 3 3 3");
    m_connection->RollbackTrans();
    EXPECT_EQ(Formatted(u"%d %d %d / %d %d %d", routing.GetCodeFiltre(), routingCopy.GetCodeFiltre(),
                        routingAssigned.GetCodeFiltre(), response.GetCode(), responseCopy.GetCode(),
                        responseAssigned.GetCode()),
              u"0 0 0 / 40 40 40");
}

// A routing and a response read from an archive come back, after a rollback of the save that numbered them, to the
// ids that the archive gave them rather than to those that they held before it was read.
TEST_P(FileTakenBack, ARollbackGivesBackTheIdsThatAnArchiveGave)
{
    FileScene scene(m_connection, kNumberingResponses);
    ASSERT_TRUE(scene.saved) << testing::PrintToString(scene.questionnaire.GetLastError());
    CFiltre& routing = scene.survey.Routing(RoutingType::GoTo, scene.why, nullptr, &scene.age);
    CModalite& response = scene.survey.Response(scene.drinks, u"Milk");
    CFiltre archivedRouting(routing);
    archivedRouting.SetCodeFiltre(0);
    CModalite archivedResponse(response);
    archivedResponse.SetCode(40);
    routing.SetCodeFiltre(7);
    response.SetCode(41);
    RoundTrip(archivedRouting, routing, kNewest, &scene.questionnaire);
    RoundTrip(archivedResponse, response, kNewest, &scene.drinks);
    ASSERT_EQ(Formatted(u"%d %d", routing.GetCodeFiltre(), response.GetCode()), u"0 40");

    m_connection->BeginTrans();
    ASSERT_TRUE(scene.questionnaire.SaveToZevFormat(&scene.store));
    m_connection->RollbackTrans();
    EXPECT_EQ(Formatted(u"%d %d", routing.GetCodeFiltre(), response.GetCode()), u"0 40");
}

}  // namespace
}  // namespace velto
