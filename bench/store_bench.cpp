#include <benchmark/benchmark.h>

#include "storage/single/db_structure_single.h"
#include "support/standard_survey.h"
#include "support/test_database.h"

namespace velto {
namespace {

/// A finished interview of the standard survey, beside an empty single-table store in an SQLite file.
struct StoreCase {
    explicit StoreCase(int size) : survey(MakeStandardSurvey(size))
    {
        isReady = store.VerifyResponseStructure(*survey) && AnswerStandardSurvey(interview, StandardAnswersTo(*survey));
    }

    bool Write(int32_t& key) { return store.WriteMasque(*survey, interview, key, 0, 0, true, true, nullptr); }

    std::unique_ptr<CQuestionnaire> survey;
    CMasqueSaisie interview{survey.get()};
    TestDatabase database{DatabaseEngine::Sqlite};
    CDBStructureSingle store{database.Connect(), 1};
    bool isReady;
};

void WriteInterview(benchmark::State& state)
{
    StoreCase test(static_cast<int>(state.range(0)));
    for ([[maybe_unused]] const auto iteration : state) {
        if (int32_t key = 0; !test.isReady || !test.Write(key))
            return state.SkipWithError("the interview was not stored");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void ReadInterview(benchmark::State& state)
{
    StoreCase test(static_cast<int>(state.range(0)));
    int32_t key = 0;
    const bool isStored = test.isReady && test.Write(key);
    const int last = test.interview.GetNbreReponse() - 1;
    for ([[maybe_unused]] const auto iteration : state) {
        CMasqueSaisie read(test.survey.get());
        if (!isStored || !test.store.ReadMasque(read, key, true) ||
            read.GetReponse(last).GetReponse() != test.interview.GetReponse(last).GetReponse())
            return state.SkipWithError("the interview did not come back");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(WriteInterview)->Arg(100)->Arg(1'000)->Arg(10'000)->UseRealTime();
BENCHMARK(ReadInterview)->Arg(100)->Arg(1'000)->Arg(10'000)->UseRealTime();

}  // namespace
}  // namespace velto
