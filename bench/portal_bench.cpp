/*
 * Times the save of the standard survey to a portal database and its reading back, at three sizes.
 * The save gets a new database on each pass, made and checked while the clock is stopped. The
 * reading saves once and then reads the same rows on each pass, with the check inside the measured
 * time.
 */
#include <benchmark/benchmark.h>

#include "model/question.h"
#include "storage/portal/db_structure_portal.h"
#include "storage/portal/portal_schema.h"
#include "support/standard_survey.h"
#include "support/test_database.h"

namespace velto {
namespace {

/// An empty portal database in an SQLite file, with a store on it.
struct PortalCase {
    // The body runs after the members below are initialised, so the connection is already open
    // here.
    PortalCase() { CreatePortalSchema(*connection); }

    // The order of these three matters: the connection is opened on the database and the store is
    // built on the connection, and they are destroyed in reverse.
    TestDatabase database{DatabaseEngine::Sqlite};
    ConnectionPtr connection = database.Connect();
    CDBStructurePortal store{connection};
};

bool IsWhole(const CQuestionnaire& read, const CQuestionnaire& saved)
{
    // Compares counts, not contents: a saved survey of 1000 questions must come back with 1000
    // questions, 200 routings and as many responses to its first question as before.
    return read.GetNbreQuestion() == saved.GetNbreQuestion() && read.GetNbreFiltre() == saved.GetNbreQuestion() / 5 &&
           read.GetQuestion(0).GetNbreModalite() == saved.GetQuestion(0).GetNbreModalite();
}

/// The first save of the standard survey, into an empty database.
void SavePortal(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    const auto questionnaire = MakeStandardSurvey(size);
    for ([[maybe_unused]] const auto iteration : state) {
        state.PauseTiming();
        auto portal = std::make_unique<PortalCase>();
        // The same questionnaire is saved on each pass, and an id kept from the pass before would
        // refer to a database that is gone.
        questionnaire->SetId(-1);
        state.ResumeTiming();
        if (!questionnaire->SaveToZevFormat(&portal->store))
            return state.SkipWithError("the survey cannot be saved");
        state.PauseTiming();
        CQuestionnaire read;
        read.SetId(questionnaire->GetId());
        if (!read.Read(true, true, true, false, true, &portal->store, 0, true) || !IsWhole(read, *questionnaire))
            return state.SkipWithError("the survey did not come back");
        // Dropped while the clock is stopped, so that closing the database does not count as part
        // of the save.
        portal.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * size);
}

void ReadPortal(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    const auto questionnaire = MakeStandardSurvey(size);
    PortalCase portal;
    if (!questionnaire->SaveToZevFormat(&portal.store))
        return state.SkipWithError("the survey cannot be saved");
    for ([[maybe_unused]] const auto iteration : state) {
        CQuestionnaire read;
        read.SetId(questionnaire->GetId());
        if (!read.Read(true, true, true, false, true, &portal.store, 0, true) || !IsWhole(read, *questionnaire))
            return state.SkipWithError("the survey did not come back");
    }
    state.SetItemsProcessed(state.iterations() * size);
}

BENCHMARK(SavePortal)->Arg(100)->Arg(1000)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadPortal)->Arg(100)->Arg(1000)->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velto
