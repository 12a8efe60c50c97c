// velto-host itself, started on a fresh data folder and served to a crowd of browsers without JavaScript, 50 or 200 at
// once, each walking one interview of three pages after another. It reports the pages posted a second, the 99th
// percentile of a post's time in milliseconds and the host's processor time for each page in microseconds (the start
// and identity requests of each interview included), to set beside `Serve`, the library's own time for a page. The
// clock figures depend on the machine's other work: compare builds side by side, as the load test of the host tests
// does, rather than over time.

#include <benchmark/benchmark.h>

#include <string>

#include "host_crowd.h"
#include "platform/encoding.h"
#include "support/temporary_folder.h"

namespace velto {
namespace {

void HostCrowd(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    // About 1,200 posts for either crowd, enough for its 99th percentile.
    const int walks = 400 / count;
    TemporaryFolder surveys;
    WriteCrowdSurvey(surveys);
    for (auto _ : state) {
        state.PauseTiming();
        TemporaryFolder data;
        HostProcess host(ToUtf8(surveys.Path()), ToUtf8(data.Path()), {"--threads", "16"});
        state.ResumeTiming();
        const Speed speed = WalkCrowd(host, count, walks);
        state.PauseTiming();
        if (speed.finished != static_cast<size_t>(count * walks))
            state.SkipWithError(("only " + std::to_string(speed.finished) + " interviews ended").c_str());
        state.counters["pages_per_second"] = speed.pagesPerSecond;
        state.counters["p99_ms"] = speed.percentile99;
        state.counters["host_us_per_page"] = speed.processorPerPage;
        state.ResumeTiming();
    }
}
BENCHMARK(HostCrowd)->Arg(50)->Arg(200)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velto
