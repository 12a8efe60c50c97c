/*
 * Times the writing of one finished interview to a single-table store and its reading back, at
 * three sizes. The survey, the answers and the table are made before the loop. A key links the two
 * halves: Write fills it in, and ReadsBack finds the interview by it.
 */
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
        // The answers are given once the table fits the survey. A failure of either is kept in the
        // flag, as a constructor has no result, and the cases report it on their first pass.
        isReady = store.VerifyResponseStructure(*survey) && AnswerStandardSurvey(interview, StandardAnswersTo(*survey));
    }

    bool Write(int32_t& key) { return store.WriteMasque(*survey, interview, key, 0, 0, true, true, nullptr); }

    /// Whether the stored interview comes back with every answer.
    bool ReadsBack(int32_t key)
    {
        // Read into a new interview, so that no answer can be left over from the one that was
        // written.
        CMasqueSaisie read(survey.get());
        if (!store.ReadMasque(read, key, true) || read.GetNbreReponse() != interview.GetNbreReponse())
            return false;
        for (int i = 0; i < interview.GetNbreReponse(); ++i) {
            if (read.GetReponse(i).GetReponse() != interview.GetReponse(i).GetReponse())
                return false;
        }
        return true;
    }

    // The order matters: the interview points to the survey, and the store needs the database to
    // connect to.
    std::unique_ptr<CQuestionnaire> survey;
    CMasqueSaisie interview{survey.get()};
    TestDatabase database{DatabaseEngine::Sqlite};
    CDBStructureSingle store{database.Connect(), 1};
    bool isReady;
};

void WriteInterview(benchmark::State& state)
{
    StoreCase test(static_cast<int>(state.range(0)));
    int32_t key = 0;
    for ([[maybe_unused]] const auto iteration : state) {
        // Set back so that each write starts as the first did, not with the key that the pass
        // before left.
        key = 0;
        if (!test.isReady || !test.Write(key))
            return state.SkipWithError("the interview was not stored");
    }
    // Checks the last interview written, after the loop, so that reading does not count in the
    // time of writing.
    if (!test.ReadsBack(key))
        return state.SkipWithError("the interview did not come back");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void ReadInterview(benchmark::State& state)
{
    StoreCase test(static_cast<int>(state.range(0)));
    int32_t key = 0;
    const bool isStored = test.isReady && test.Write(key);
    // The comparison with the original answers is part of each pass and so of the measured time.
    for ([[maybe_unused]] const auto iteration : state) {
        if (!isStored || !test.ReadsBack(key))
            return state.SkipWithError("the interview did not come back");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(WriteInterview)->Arg(100)->Arg(1'000)->Arg(10'000)->UseRealTime();
BENCHMARK(ReadInterview)->Arg(100)->Arg(1'000)->Arg(10'000)->UseRealTime();

}  // namespace
}  // namespace velto
