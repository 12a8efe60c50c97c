// The program's main: it runs the cases as Google Benchmark's own main does, but fails when any case reports an
// error, so that a case that could not do its work does not pass unseen among the figures.

#include <benchmark/benchmark.h>

#include <vector>

namespace {

/// Shows the runs as the options ask, and notes whether any of them failed.
class FailureWatch : public benchmark::BenchmarkReporter {
public:
    explicit FailureWatch(benchmark::BenchmarkReporter& shown) : m_shown(shown) {}

    bool ReportContext(const Context& context) override { return m_shown.ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            m_failed = m_failed || run.error_occurred;
        m_shown.ReportRuns(runs);
    }
    void Finalize() override { m_shown.Finalize(); }

    bool HasFailed() const { return m_failed; }

private:
    benchmark::BenchmarkReporter& m_shown;
    bool m_failed = false;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    FailureWatch watch(*benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&watch);
    benchmark::Shutdown();
    return watch.HasFailed() ? 1 : 0;
}
