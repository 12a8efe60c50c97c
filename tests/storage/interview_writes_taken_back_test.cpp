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
        return state + Formatted(u"seed key %d", seedKey.Get());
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

}  // namespace
}  // namespace velto
