// Every write of an interview store, taken back by the host's rollback or by its own failure at any write, leaves the
// questionnaire and the interviews in memory as they were, and its retry stores what the same write stores of fresh
// copies in a fresh database; in both layouts of the answers, on each engine, and in a questionnaire file.

#include <gmock/gmock.h>

#include <optional>

#include "platform/database/sql_dialect.h"
#include "storage/db_structure_ado.h"
#include "storage/single/db_structure_single.h"
#include "support/failing_writes.h"
#include "support/interview_walker.h"
#include "support/object_state.h"
#include "support/printers.h"
#include "support/questionnaire_file.h"
#include "support/survey_builder.h"
#include "support/test_database.h"

namespace velto {
namespace {

enum class Layout { File, ClassicSqlite, ClassicPostgreSql, SingleSqlite, SinglePostgreSql };

std::string LayoutName(const testing::TestParamInfo<Layout>& info)
{
    constexpr const char* kNames[] = {"File", "ClassicSqlite", "ClassicPostgreSql", "SingleSqlite", "SinglePostgreSql"};
    return kNames[static_cast<int>(info.param)];
}

constexpr int32_t kSurveyId = 21;

/// A survey with a question that takes typed texts, its store in a database of its own, and three interviews, each
/// with a typed text. A scene made as a copy of another holds copies of the other's interviews, their GUIDs and times
/// alike, so that what a write stores of them can be compared.
class InterviewScene {
public:
    explicit InterviewScene(Layout layout, InterviewScene* original = nullptr)
    {
        drink.SetSemiOuverte(true);
        switch (layout) {
        case Layout::File:
            m_file.emplace();
            m_store = &m_file->Store();
            break;
        case Layout::ClassicSqlite:
        case Layout::ClassicPostgreSql:
            m_database.emplace(layout == Layout::ClassicSqlite ? DatabaseEngine::Sqlite : DatabaseEngine::PostgreSql);
            m_store = &m_classic.emplace(m_database->Connect(), kSurveyId, false);
            break;
        case Layout::SingleSqlite:
        case Layout::SinglePostgreSql:
            m_database.emplace(layout == Layout::SingleSqlite ? DatabaseEngine::Sqlite : DatabaseEngine::PostgreSql);
            m_store = &m_single.emplace(m_database->Connect(), kSurveyId);
            break;
        }
        verified = m_store->VerifyResponseStructure(survey.Prepare());
        const auto interview = [&](int index, std::initializer_list<CString> answers, const CString& typed) {
            auto walk = std::make_unique<InterviewWalker>(survey.Get(), 10 + index);
            if (original) {
                (*walk)->UpdateQuestionnaire(original->interviews[index]->Interview());
                (*walk)->SetModified(original->interviews[index]->Interview().IsModified());
                return walk;
            }
            for (const CString& answer : answers)
                walk->Answer(answer);
            bool changed = false;
            walk->Entry(u"Drink").SetReponseAModalite(-(*walk)->AddSemiOpen(&drink, typed), changed);
            return walk;
        };
        interviews.push_back(interview(0, {u"1", u"3", u"first"}, u"Mate"));
        interviews.push_back(interview(1, {u"2", u"4", u"second"}, u"Chai"));
        interviews.push_back(interview(2, {u"1", u"5", u"third"}, u"Mate"));
    }

    CDBStructureAdo& Store() { return *m_store; }
    ConnectionPtr Connection() { return m_store->GetConnection(); }

    CString State()
    {
        CString state = StateOf(survey.Get());
        for (const auto& walk : interviews)
            state += StateOf(walk->Interview());
        // What a caller may still use of the key that it holds as a plain integer.
        return state + Formatted(u"seed key %d plain seed key %d", seedKey.Get(),
                                 m_store->IsKeyTakenBack(plainSeedKey) ? 0 : plainSeedKey);
    }

    bool Write(int index, int32_t& key, bool firstForm)
    {
        CMasqueSaisie& interview = interviews[index]->Interview();
        if (!firstForm)
            return m_store->WriteMasque(survey.Get(), interview, key, 5, 6, false, true, nullptr);
        CMasqueSaisie::SemiOpens added;
        return m_store->WriteMasque(survey.Get(), interview, key, 5, 6, false, true, added, nullptr);
    }

    struct Operation {
        const char* name;
        std::function<bool()> run;
    };
    std::vector<Operation> Operations(Layout layout);

    SurveyBuilder survey;
    CQuestion& drink = survey.Single(u"Drink", {u"Tea", u"Milk"});
    CQuestion& cups = survey.Numeric(u"Cups");
    CQuestion& note = survey.Open(u"Note");
    bool verified = false;
    std::vector<std::unique_ptr<InterviewWalker>> interviews;
    int32_t firstKey = 0;
    CUndoable<int32_t> seedKey;
    int32_t plainSeedKey = 0;

private:
    std::optional<TestQuestionnaireFile> m_file;
    std::optional<TestDatabase> m_database;
    std::optional<CDBStructureAdo> m_classic;
    std::optional<CDBStructureSingle> m_single;
    CDBStructureAdo* m_store = nullptr;
};

std::vector<InterviewScene::Operation> InterviewScene::Operations(Layout layout)
{
    const CString quota = Connection()->GetDialect().Translate(u"0x07").front();
    std::vector<Operation> operations = {
        {"WriteMasque of a new interview", [this] { return Write(0, firstKey, true); }},
        {"WriteSeed", [this] { return m_store->WriteSeed(survey.Get(), 3, seedKey); }},
        {"WriteSeed with a plain key", [this] { return m_store->WriteSeed(survey.Get(), 3, plainSeedKey); }},
        {"WriteMasque on the seed's record",
         [this] {
             int32_t key = seedKey.Get();
             return Write(1, key, true);
         }},
        {"WriteMasque of another interview over a stored one, the older form",
         [this] {
             int32_t key = firstKey;
             return Write(2, key, false);
         }},
        {"WriteMasque of a new interview, the older form",
         [this] {
             int32_t key = 0;
             return Write(1, key, false);
         }},
        {"WriteResult", [this] { return m_store->WriteResult(survey.Get(), firstKey, 4, 5, 6); }},
        {"SetInterviewCompleted", [this] { return m_store->SetInterviewCompleted(firstKey, true); }},
        {"UpdateQuotaCategories", [this, quota] { return m_store->UpdateQuotaCategories(0, 1, {}, quota); }},
        {"ResetQuotaCategories", [this] { return m_store->ResetQuotaCategories(); }},
        {"DeleteInterview", [this] { return m_store->DeleteInterview(firstKey, survey.Get()); }},
        {"DeleteAllInterviews", [this] { return m_store->DeleteAllInterviews(survey.Get()); }},
    };
    if (layout == Layout::File)
        operations.insert(operations.begin(),
                          {"SaveToZevFormat", [this] { return survey.Get().SaveToZevFormat(m_store); }});
    return operations;
}

class InterviewWritesTakenBack : public testing::TestWithParam<Layout> {};
INSTANTIATE_TEST_SUITE_P(In, InterviewWritesTakenBack,
                         testing::Values(Layout::File, Layout::ClassicSqlite, Layout::ClassicPostgreSql,
                                         Layout::SingleSqlite, Layout::SinglePostgreSql),
                         LayoutName);

TEST_P(InterviewWritesTakenBack, LeaveTheObjectsAsTheyWereAndARetryStoresWhatAFirstWriteStores)
{
    InterviewScene taken(GetParam());
    ASSERT_TRUE(taken.verified) << testing::PrintToString(taken.Store().GetLastError());
    InterviewScene fresh(GetParam(), &taken);
    ASSERT_TRUE(fresh.verified);
    ASSERT_EQ(WithoutTimes(fresh.State()), WithoutTimes(taken.State()));

    FailingWrites failing(taken.Connection());
    FailingWrites freshRows(fresh.Connection());
    // A questionnaire file's store opens a connection of its own for each operation outside a transaction.
    failing.SetHost([&] { taken.Store().BeginTrans(); }, [&] { taken.Store().RollbackTrans(); });
    const std::vector<InterviewScene::Operation> operations = taken.Operations(GetParam());
    const std::vector<InterviewScene::Operation> freshOperations = fresh.Operations(GetParam());
    for (size_t i = 0; i < operations.size(); ++i) {
        SCOPED_TRACE(operations[i].name);
        failing.TakeBackEachWay(
            operations[i].run, [&] { return taken.State(); }, [&] { return taken.Store().GetLastError(); });
        ASSERT_TRUE(freshOperations[i].run()) << testing::PrintToString(fresh.Store().GetLastError());
        const CString rows = failing.Rows();
        const CString state = WithoutTimes(taken.State());
        EXPECT_TRUE(rows == freshRows.Rows()) << LinesApart(rows, freshRows.Rows());
        EXPECT_TRUE(state == WithoutTimes(fresh.State())) << LinesApart(state, WithoutTimes(fresh.State()));
    }
}

// A key that the form of WriteSeed with a plain integer gave stays with its caller when the host's rollback takes the
// seed's record back, where the database gives it again on SQLite. The store reads, marks and deletes no interview by
// it from then on, and gives it to no other interview, so that its caller cannot reach the answers of another; a write
// given it makes a record of its own, and the caller's retry of the seed with it is a first attempt again.
TEST_P(InterviewWritesTakenBack, AKeyThatARollbackTookFromAPlainSeedReachesNoOtherInterview)
{
    InterviewScene scene(GetParam());
    ASSERT_TRUE(scene.verified) << testing::PrintToString(scene.Store().GetLastError());
    CDBStructureAdo& store = scene.Store();
    const CQuestionnaire& survey = scene.survey.Get();
    const auto error = [&] { return testing::PrintToString(store.GetLastError()); };
    // Each way in which the database numbers a record, after a seed of its own that was taken back.
    const std::function<int32_t()> numberings[] = {
        [&] {
            int32_t key = 0;
            EXPECT_TRUE(scene.Write(0, key, false)) << error();
            return key;
        },
        [&] {
            int32_t key = 0;
            EXPECT_TRUE(store.WriteSeed(survey, 4, key)) << error();
            return key;
        },
        [&] {
            int32_t key = 0;
            EXPECT_TRUE(scene.Write(2, key, true)) << error();
            return key;
        },
    };
    std::vector<int32_t> taken;
    std::vector<int32_t> given;
    for (const auto& number : numberings) {
        int32_t key = 0;
        store.BeginTrans();
        ASSERT_TRUE(store.WriteSeed(survey, 3, key)) << error();
        store.RollbackTrans();
        taken.push_back(key);
        given.push_back(number());
    }
    for (const int32_t key : given)
        EXPECT_THAT(taken, testing::Not(testing::Contains(key)));
    // Nor is a record left under a taken key where the database numbered it before it numbered another.
    std::vector<int32_t> listed;
    std::vector<int32_t> callIds;
    std::vector<int32_t> interviewerCodes;
    std::vector<bool> completed;
    ASSERT_TRUE(store.GetInterviewIds(listed, callIds, interviewerCodes, completed)) << error();
    for (const int32_t key : taken)
        EXPECT_THAT(listed, testing::Not(testing::Contains(key)));
    const auto stored = [&](int32_t key) {
        InterviewWalker read(survey);
        return store.ReadMasque(read.Interview(), key, true) ? WithoutTimes(EntriesOf(read.Interview()))
                                                             : u"none: " + store.GetLastError();
    };
    const CString first = stored(given[0]);
    const CString third = stored(given[2]);

    InterviewWalker reader(survey);
    for (const int32_t key : taken) {
        const std::string refusal =
            testing::PrintToString(Formatted(u"The key %d was given by a write that a rollback took back.", key));
        const struct {
            const char* name;
            std::function<bool()> use;
        } uses[] = {
            {"ReadMasque", [&] { return store.ReadMasque(reader.Interview(), key, true); }},
            {"WriteResult", [&] { return store.WriteResult(survey, key, 4, 5, 6); }},
            {"SetInterviewCompleted", [&] { return store.SetInterviewCompleted(key, true); }},
            {"DeleteInterview", [&] { return store.DeleteInterview(key, survey); }},
        };
        for (const auto& use : uses) {
            SCOPED_TRACE(use.name);
            EXPECT_FALSE(use.use());
            EXPECT_THAT(error(), testing::HasSubstr(refusal.substr(1, refusal.size() - 2)));
        }
    }
    for (const bool firstForm : {true, false}) {
        int32_t key = taken[0];
        ASSERT_TRUE(scene.Write(1, key, firstForm)) << error();
        EXPECT_THAT(taken, testing::Not(testing::Contains(key)));
        EXPECT_THAT(given, testing::Not(testing::Contains(key)));
    }
    EXPECT_EQ(stored(given[0]), first);
    EXPECT_EQ(stored(given[2]), third);

    int32_t retry = taken.back();
    ASSERT_TRUE(store.WriteSeed(survey, 3, retry)) << error();
    EXPECT_FALSE(store.IsKeyTakenBack(retry));
    EXPECT_TRUE(store.SetInterviewCompleted(retry, true)) << error();
}

// The key that an interview write gives a new interview is the caller's plain integer too, which a rollback of the
// host's does not take back: the store treats it as it treats a seed's, so that neither a caller that still holds it
// nor an interview read anew and written with it reaches the interview that the database would number with it next,
// while the retry of the interview whose write was taken back stores what its first attempt stored.
TEST_P(InterviewWritesTakenBack, AKeyThatARollbackTookFromANewInterviewReachesNoOtherInterview)
{
    InterviewScene scene(GetParam());
    ASSERT_TRUE(scene.verified) << testing::PrintToString(scene.Store().GetLastError());
    CDBStructureAdo& store = scene.Store();
    const CQuestionnaire& survey = scene.survey.Get();
    const auto error = [&] { return testing::PrintToString(store.GetLastError()); };
    const auto stored = [&](int32_t key) {
        InterviewWalker read(survey);
        return store.ReadMasque(read.Interview(), key, true) ? WithoutTimes(EntriesOf(read.Interview()))
                                                             : u"none: " + store.GetLastError();
    };
    for (const bool firstForm : {true, false}) {
        SCOPED_TRACE(firstForm ? "the first form" : "the older form");
        int32_t taken = 0;
        store.BeginTrans();
        ASSERT_TRUE(scene.Write(0, taken, firstForm)) << error();
        store.RollbackTrans();
        ASSERT_GT(taken, 0);
        int32_t other = 0;
        ASSERT_TRUE(scene.Write(2, other, firstForm)) << error();
        EXPECT_NE(other, taken);
        const CString otherStored = stored(other);

        const std::string refusal =
            testing::PrintToString(Formatted(u"The key %d was given by a write that a rollback took back.", taken));
        InterviewWalker reader(survey);
        const struct {
            const char* name;
            std::function<bool()> use;
        } uses[] = {
            {"ReadMasque", [&] { return store.ReadMasque(reader.Interview(), taken, true); }},
            {"WriteResult", [&] { return store.WriteResult(survey, taken, 4, 5, 6); }},
            {"SetInterviewCompleted", [&] { return store.SetInterviewCompleted(taken, true); }},
            {"DeleteInterview", [&] { return store.DeleteInterview(taken, survey); }},
        };
        for (const auto& use : uses) {
            SCOPED_TRACE(use.name);
            EXPECT_FALSE(use.use());
            EXPECT_THAT(error(), testing::HasSubstr(refusal.substr(1, refusal.size() - 2)));
        }
        // Another interview object, which knows nothing of the write taken back, written with the key.
        int32_t stale = taken;
        ASSERT_TRUE(scene.Write(1, stale, firstForm)) << error();
        EXPECT_NE(stale, other);
        EXPECT_EQ(stored(other), otherStored);

        int32_t retry = taken;
        ASSERT_TRUE(scene.Write(0, retry, firstForm)) << error();
        EXPECT_NE(retry, other);
        EXPECT_NE(retry, stale);
        EXPECT_FALSE(store.IsKeyTakenBack(retry));
        EXPECT_TRUE(store.SetInterviewCompleted(retry, true)) << error();
        EXPECT_EQ(stored(other), otherStored);
        ASSERT_TRUE(store.DeleteAllInterviews(survey)) << error();
    }
}

}  // namespace
}  // namespace velto
