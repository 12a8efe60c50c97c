#include <benchmark/benchmark.h>

#include "allocation_count.h"
#include "platform/string.h"
#include "script/token_run_value.h"
#include "support/script_checks.h"

namespace velto {
namespace {

constexpr int kPasses = 10'000;

/// Compiles a loop of kPasses over `body`, in which `i` counts and `total` gathers the result, and times its runs.
void RunLoop(benchmark::State& state, const CString& body, double expected)
{
    const CString text =
        Formatted(u"Dim total = 0\nDim text As String\nDim i\nFor i = 1 To %d\n%s\nNext\nReturn total", kPasses, body);
    CPlainLanguage language;
    CPrecompiledScript script;
    ScriptFault fault;
    if (!language.Compile(text, script, false, fault.code, fault.start, fault.length))
        return state.SkipWithError("the script does not compile");

    CTokenRunValue result;
    const uint64_t before = AllocationsOfThisThread();
    for ([[maybe_unused]] const auto iteration : state) {
        if (!language.Run(script, result, fault.code, 0) || result.GetValue() != expected)
            return state.SkipWithError("the script gives the wrong result");
    }
    state.SetItemsProcessed(state.iterations() * kPasses);
    // A run allocates a few times before and after its loop; what grows with the passes is the loop's own.
    state.counters["allocations_per_pass"] =
        static_cast<double>(AllocationsOfThisThread() - before) / static_cast<double>(state.iterations() * kPasses);
}

void Arithmetic(benchmark::State& state)
{
    int sum = 0;
    for (int i = 1; i <= kPasses; ++i)
        sum += i * 3 % 7;
    RunLoop(state, u"total = total + (i * 3) Mod 7", sum);
}

void Strings(benchmark::State& state)
{
    int sum = 0;
    for (int i = 1; i <= kPasses; ++i)
        sum += Formatted(u"Question %d of the survey", i).Find(u"survey") + 1;
    RunLoop(state, u"text = \"Question \" + i + \" of the survey\"\ntotal = total + InStr(\"survey\", text)", sum);
}

BENCHMARK(Arithmetic);
BENCHMARK(Strings);

}  // namespace
}  // namespace velto
