#include <benchmark/benchmark.h>

#include <map>

#include "interview/masque_saisie.h"
#include "support/survey_builder.h"
#include "support/test_database.h"

namespace velto {
namespace {

/// A table of N names in an SQLite file, the first "Blue", and a single choice question that takes its answer from
/// the first name of the table.
struct ImportCase {
    explicit ImportCase(int64_t rows)
    {
        const ConnectionPtr connection = database.Connect();
        connection->ExecuteNative(u"CREATE TABLE people (name VARCHAR(40))");
        connection->ExecuteNative(Formatted(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                                            u"%d) INSERT INTO people SELECT CASE i WHEN 1 THEN 'Blue' ELSE "
                                            u"'Name ' || i END FROM n",
                                            static_cast<int>(rows)));
        CQuestion& question = survey.Single(u"Colour", {u"Red", u"Blue"});
        question.SetTypeImportation(ImportType::Database);
        question.SetBaseImportation(database.ConnectionText());
        question.SetChaineImportation(u"SELECT name FROM people");
        blue = Formatted(u"%d", question.GetAdrModalite(1)->GetCode());
        survey.Prepare();
    }

    TestDatabase database{DatabaseEngine::Sqlite};
    SurveyBuilder survey;
    CString blue;
};

/// One for each size, made once: filling a large table takes longer than the measurement.
ImportCase& CaseOf(int64_t rows)
{
    static std::map<int64_t, std::unique_ptr<ImportCase>> cases;
    std::unique_ptr<ImportCase>& made = cases[rows];
    if (!made)
        made = std::make_unique<ImportCase>(rows);
    return *made;
}

/// A new interview each time, since an interview keeps what it has read.
void Import(benchmark::State& state)
{
    ImportCase& test = CaseOf(state.range(0));
    for ([[maybe_unused]] const auto iteration : state) {
        CMasqueSaisie interview(&test.survey.Get());
        if (!interview.Creer(1, 1, true) || !interview.DoODBCImport(0) ||
            interview.GetReponse(0).GetReponse() != test.blue)
            return state.SkipWithError("the import did not give the first row's response");
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(Import)->Arg(1'000)->Arg(100'000)->Arg(2'000'000)->UseRealTime();

}  // namespace
}  // namespace velto
