// 500 respondents at once, and a crash in the middle of them; and the host's speed with 50 and 200 respondents. They
// take a while, so they run only when asked for:
//
//     build/release/bin/test-host --gtest_also_run_disabled_tests --gtest_filter='*UnderLoad*:*AtSpeed*'
//
// They print the pages served per second, the 99th percentile of a page's time and, for the speed, the host's processor
// time for each page; they assert only what is kept.

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "host_crowd.h"
#include "host_fixture.h"
#include "support/test_database.h"

namespace velto {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRespondents = 500;
/// A cell for each gender, which both rounds together fill exactly.
constexpr int kCell = kRespondents;

struct RoundResult {
    double pagesPerSecond;
    double percentile99;
};

/// Runs every respondent on a thread of its own. `crash` is called once the given number of pages is answered,
/// and gives the port of the host that takes over.
template <class Crash>
RoundResult RunRound(std::vector<Respondent>& respondents, uint16_t port, int crashAfter, Crash crash)
{
    std::mutex lock;
    std::condition_variable changed;
    uint16_t currentPort = port;
    bool restarted = crashAfter < 0;
    std::vector<double> times;
    Respondent::s_pages = 0;
    const auto start = Clock::now();

    std::vector<std::thread> threads;
    for (Respondent& respondent : respondents) {
        threads.emplace_back([&] {
            std::vector<double> own;
            uint16_t at = port;
            for (int attempt = 0; !respondent.Walk(at, own) && attempt < 5; ++attempt) {
                std::unique_lock wait(lock);
                changed.wait(wait, [&] { return restarted; });
                at = currentPort;
            }
            const std::lock_guard guard(lock);
            times.insert(times.end(), own.begin(), own.end());
        });
    }
    if (crashAfter >= 0) {
        while (Respondent::s_pages < crashAfter)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const uint16_t next = crash();
        const std::lock_guard guard(lock);
        currentPort = next;
        restarted = true;
        changed.notify_all();
    }
    for (std::thread& thread : threads)
        thread.join();

    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::sort(times.begin(), times.end());
    return {times.size() / seconds, times.empty() ? 0 : times[times.size() * 99 / 100]};
}

int Setting(const char* name, int otherwise)
{
    const char* text = std::getenv(name);
    return text ? std::atoi(text) : otherwise;
}

// VELTO_COMPARE_HOST names another velto-host (VELTO_COMPARE_LIBRARY_PATH the folder of its library) that serves the
// same crowds in turn with this build, each on a fresh data folder, so that the ratios of the two are taken in the
// same minutes. VELTO_SPEED_ROUNDS repeats the whole (1), VELTO_SPEED_WALKS sets the interviews that each browser walks
// (40 with 50 respondents, 10 with 200).
TEST_F(HostTest, DISABLED_ServesPagesAtSpeed)
{
    WriteSurvey("demo", survey);
    std::vector<std::pair<std::string, HostLaunch>> hosts = {{"this build", {}}};
    if (const char* other = std::getenv("VELTO_COMPARE_HOST")) {
        HostLaunch compared;
        compared.program = other;
        if (const char* libraries = std::getenv("VELTO_COMPARE_LIBRARY_PATH"))
            compared.environment.push_back(std::string("LD_LIBRARY_PATH=") + libraries);
        hosts.emplace_back("compared", compared);
    }
    const int rounds = Setting("VELTO_SPEED_ROUNDS", 1);
    for (int round = 1; round <= rounds; ++round) {
        for (const auto& [count, walks] : {std::pair{50, 40}, std::pair{200, 10}}) {
            std::vector<Speed> speeds;
            for (const auto& [name, hostLaunch] : hosts) {
                TemporaryFolder own;
                HostProcess host(ToUtf8(surveys.Path()), ToUtf8(own.Path()), {"--threads", "16"}, hostLaunch);
                const int walked = Setting("VELTO_SPEED_WALKS", walks);
                speeds.push_back(WalkCrowd(host, count, walked));
                EXPECT_EQ(speeds.back().pages, static_cast<size_t>(count * walked * 3));
                EXPECT_EQ(speeds.back().finished, static_cast<size_t>(count * walked));
                std::cout << "round " << round << ", " << name << ", " << count
                          << " respondents: " << speeds.back().pagesPerSecond << " pages a second, 99th percentile "
                          << speeds.back().percentile99 << " ms, " << speeds.back().processorPerPage
                          << " us of the host's processor a page" << std::endl;
            }
            if (speeds.size() == 2 && speeds[1].pagesPerSecond > 0)
                std::cout << "round " << round << ", " << count << " respondents, this build against the other: "
                          << speeds[0].pagesPerSecond / speeds[1].pagesPerSecond << " times the pages a second, "
                          << speeds[0].percentile99 / speeds[1].percentile99 << " times the 99th percentile, "
                          << speeds[0].processorPerPage / speeds[1].processorPerPage << " times the processor a page"
                          << std::endl;
        }
    }
}

TEST_F(HostTest, DISABLED_KeepsEveryAcknowledgedAnswerUnderLoad)
{
    options().SetOutOfQuotaPage(u"The quota is full");
    WriteSurvey("demo", survey);
    WriteQuota("demo", QuotaOnGender(kCell));
    Start({"--threads", "16"});

    std::vector<Respondent> first;
    for (int index = 0; index < kRespondents; ++index)
        first.emplace_back(index);
    const RoundResult clean = RunRound(first, host->Port(), -1, [] { return uint16_t{0}; });
    std::cout << "500 respondents: " << clean.pagesPerSecond << " pages a second, 99th percentile "
              << clean.percentile99 << " ms" << std::endl;

    std::vector<Respondent> second;
    for (int index = kRespondents; index < 2 * kRespondents; ++index)
        second.emplace_back(index);
    const RoundResult crashed = RunRound(second, host->Port(), kRespondents, [&] {
        host->Stop(SIGKILL);
        return Start().Port();
    });
    std::cout << "the same with kill -9 after 500 pages and a restart: " << crashed.pagesPerSecond
              << " pages a second, 99th percentile " << crashed.percentile99 << " ms" << std::endl;

    int resumed = 0;
    for (const std::vector<Respondent>* round : {&first, &second}) {
        for (const Respondent& respondent : *round) {
            SCOPED_TRACE(respondent.m_index);
            ASSERT_TRUE(respondent.m_finished);
            if (respondent.m_resumedAt >= 0) {
                ++resumed;
                EXPECT_GE(respondent.m_resumedAt, respondent.m_acknowledgedBeforeCrash);
            }
            const auto saved = SavedInterview(respondent.m_number);
            EXPECT_TRUE(saved->IsCompleted());
            for (int page = 0; page < 3; ++page)
                EXPECT_EQ(saved->GetReponse(page).GetReponse(), respondent.Answer(page).second);
        }
    }
    std::cout << resumed << " respondents resumed after the crash" << std::endl;

    // Both cells hold exactly their maximum: the counts that the restart rebuilt agree with the files.
    for (const char16_t* gender : {u"1", u"2"}) {
        Browser late = NewBrowser();
        Begin(late);
        late.Submit({{u"U0", gender}});
        EXPECT_EQ(late.Page(), u"The quota is full");
    }

    // Every finished interview reaches the results database once, those that the crash caught in the middle too.
    CADOConnection results;
    results.Open(u"Provider=SQLite;data source=" + data.PathOf(u"results.db") + u";");
    const CString count = u"SELECT COUNT(*) FROM Velto0001Interview";
    for (int wait = 0; wait < 300 && QueryText(results, count) != u"1000"; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(QueryText(results, count), u"1000");
    std::map<int, CString> stored;
    for (const Row& row : results.Execute(u"SELECT InterviewID, OpenData FROM Velto0001Data WHERE QuestionID = 3").rows)
        stored[static_cast<int>(row[0].GetInteger())] = row[1].GetText();
    ASSERT_EQ(stored.size(), 1000u);
    for (const std::vector<Respondent>* round : {&first, &second}) {
        for (const Respondent& respondent : *round)
            EXPECT_EQ(stored[respondent.m_number], respondent.Answer(2).second);
    }
}

}  // namespace
}  // namespace velto
