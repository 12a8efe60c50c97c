// What a respondent is shown when a save fails, and what the interview file and the results hold afterwards.

#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "host_fixture.h"

namespace velto {
namespace {

using testing::HasSubstr;

/// The host runs with its saves failing on demand, at the step that `Fail` names.
class SaveFaults : public HostTest {
protected:
    SaveFaults()
    {
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        // A sanitized host wants its runtime first among the libraries, and this one comes before it.
        launch.environment = {"LD_PRELOAD=" VELTO_DISK_FAULTS_LIBRARY, "VELTO_DISK_FAULTS=" + control,
                              "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") + ":verify_asan_link_order=0"};
        WriteSurvey("demo", survey);
    }

    /// Every save from now fails at that step: "open", "write", "sync" or "rename".
    void Fail(const std::string& step) const { std::ofstream(control) << step; }
    void Heal() const { std::filesystem::remove(control); }

    static bool IsRefused(const HttpReply& reply)
    {
        return reply.status == 500 && reply.body.find("(error 116)") != std::string::npos;
    }

    TemporaryFolder faults;
    const std::string control = ToUtf8(faults.PathOf(u"control"));
};

/// The pages of "demo" in their order, by the field that each posts.
const CString kFields[] = {u"U0", u"C1", u"S2"};

/// What the page that a browser shows asks: the index of its question, 3 for the end (the final page, or in another
/// browser the page of completed interviews), -1 for the identity page, -2 for anything else.
int PageOf(const Browser& browser)
{
    const CString& page = browser.Page();
    if (page == u"Thank you" || page == u"Done before")
        return 3;
    if (page.Contains(u"SetIdentity"))
        return -1;
    for (int index = 0; index < 3; ++index) {
        if (page.Contains(u"name=\"" + kFields[index] + u"\""))
            return index;
    }
    return -2;
}

// Respondents whose saves fail at random steps of random pages, who reload after each error and post again, and a
// host killed at random moments, also while its saves fail. The file keeps exactly the pages that were acknowledged,
// and the final page shows only for an interview whose complete is in the file and then in the results.
TEST_F(SaveFaults, KeepsExactlyThePagesThatItAcknowledgedWhicheverSaveFails)
{
    constexpr const char* kSteps[] = {"open", "write", "sync", "rename"};
    Start();
    for (uint32_t seed = 1; seed <= 16; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const auto chance = [&](int inTen) { return std::uniform_int_distribution(0, 9)(random) < inTen; };
        // Arms a fault for the next request, or none.
        const auto maybeFail = [&] {
            const bool failing = chance(4);
            if (failing)
                Fail(kSteps[std::uniform_int_distribution(0, 3)(random)]);
            return failing;
        };
        Browser browser = NewBrowser();
        std::string address;
        int number = 0;

        // A start whose first save fails leaves nothing to go back to: the respondent starts again.
        for (int attempt = 0; PageOf(browser) != -1; ++attempt) {
            ASSERT_LT(attempt, 20);
            const bool failing = maybeFail();
            const HttpReply reply = browser.Get(kStart);
            Heal();
            ASSERT_TRUE(PageOf(browser) == -1 || (failing && IsRefused(reply))) << reply.body;
        }
        number = NumberOf(browser);
        address = "/cgi-bin/VeltoExt.dll?Action=DoInterview&Survey=demo&Intvw=" + ToUtf8(browser.Field(u"Intvw"));

        std::map<CString, CString> acknowledged;
        int posts = 0;
        while (PageOf(browser) != 3) {
            ASSERT_LT(++posts, 60);
            const int shown = PageOf(browser);
            ASSERT_EQ(shown, shown == -1 && acknowledged.empty() ? -1 : static_cast<int>(acknowledged.size()))
                << ToUtf8(browser.Page());
            ParsedPage::Fields fields;
            CString value;
            if (shown == -1) {
                fields = {{u"veltoidentity", u"true"}, {u"veltoresolution", u"screen-width:1280,screen-height:800"}};
            } else {
                // Each attempt gives an answer of its own, so that the file tells which attempt it holds.
                value = shown == 0   ? FromUtf8(std::to_string(1 + posts % 2))
                        : shown == 1 ? FromUtf8(std::to_string(18 + posts))
                                     : FromUtf8("attempt " + std::to_string(posts));
                fields = {{kFields[shown], value}};
            }
            const bool failing = maybeFail();
            const HttpReply reply = browser.Submit(fields);
            const bool refused = IsRefused(reply);
            ASSERT_TRUE(!refused || failing) << reply.body;
            if (!failing || !chance(5))
                Heal();
            if (!refused && shown >= 0)
                acknowledged[kFields[shown]] = value;
            if (refused || chance(2)) {
                // The respondent reloads the address, at times after the host was killed and started again.
                if (chance(4)) {
                    host->Stop(SIGKILL);
                    Heal();
                    Start();
                    browser = NewBrowser();
                }
                Heal();
                browser.Get(address);
            }
        }
        Heal();

        const auto saved = SavedInterview(number);
        EXPECT_TRUE(saved->IsCompleted());
        for (int index = 0; index < 3; ++index)
            EXPECT_EQ(saved->GetReponse(index).GetReponse(), acknowledged[kFields[index]]) << index;
        for (int wait = 0; wait < 300 && !std::filesystem::exists(StoredMark(number)); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(Results(u"SELECT Completed FROM Velto0001Interview WHERE InterviewID = " +
                          FromUtf8(std::to_string(number))),
                  u"1");
    }
}

// Respondents who post the last page all at once for the last places of a cell, while saves fail and heal at moments
// that the seed gives, and who post again after each refusal. A respondent is shown the final page only when its
// complete is in the file, the cell takes exactly its maximum, and a refused or stopped respondent holds no complete;
// the counts rebuilt after a crash agree.
TEST_F(SaveFaults, TakesTheLastPlacesOfACellOnlyWithCompletesOnDisk)
{
    constexpr const char* kSteps[] = {"open", "write", "sync", "rename"};
    constexpr int kCell = 3;
    constexpr int kRespondents = 8;
    options().SetOutOfQuotaPage(u"The quota is full");
    WriteSurvey("demo", survey);
    WriteQuota("demo", QuotaOnGender(kCell));
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        Heal();
        Start();
        std::vector<Browser> browsers;
        std::vector<int> numbers;
        std::vector<std::string> addresses;
        for (int index = 0; index < kRespondents; ++index) {
            browsers.push_back(NewBrowser());
            Begin(browsers.back());
            numbers.push_back(NumberOf(browsers.back()));
            addresses.push_back("/cgi-bin/VeltoExt.dll?Action=DoInterview&Survey=demo&Intvw=" +
                                ToUtf8(browsers.back().Field(u"Intvw")));
            browsers.back().Submit({{u"U0", u"1"}});
            browsers.back().Submit({{u"C1", u"40"}});
            ASSERT_EQ(PageOf(browsers.back()), 2);
        }
        std::vector<std::string> outcome(kRespondents);
        for (int round = 0; round < 10; ++round) {
            std::atomic<bool> done = false;
            std::thread faults([&, plan = random()] {
                std::mt19937 own(plan);
                while (!done) {
                    if (own() % 2)
                        Fail(kSteps[own() % 4]);
                    else
                        Heal();
                    std::this_thread::sleep_for(std::chrono::milliseconds(own() % 5));
                }
            });
            std::vector<std::thread> posts;
            for (int index = 0; index < kRespondents; ++index) {
                if (!outcome[static_cast<size_t>(index)].empty())
                    continue;
                posts.emplace_back([&, index] {
                    Browser& browser = browsers[static_cast<size_t>(index)];
                    const HttpReply reply = browser.Submit({{u"S2", u"last"}});
                    if (!IsRefused(reply))
                        outcome[static_cast<size_t>(index)] = reply.body;
                });
            }
            for (std::thread& post : posts)
                post.join();
            done = true;
            faults.join();
            Heal();
            // The refused ones come back to the page that they posted.
            for (int index = 0; index < kRespondents; ++index) {
                if (outcome[static_cast<size_t>(index)].empty()) {
                    browsers[static_cast<size_t>(index)].Get(addresses[static_cast<size_t>(index)]);
                    ASSERT_EQ(PageOf(browsers[static_cast<size_t>(index)]), 2)
                        << ToUtf8(browsers[static_cast<size_t>(index)].Page());
                }
            }
        }
        int completes = 0;
        for (int index = 0; index < kRespondents; ++index) {
            const std::string& shown = outcome[static_cast<size_t>(index)];
            ASSERT_TRUE(shown == "Thank you" || shown == "The quota is full") << index << ": " << shown;
            const bool completed = SavedInterview(numbers[static_cast<size_t>(index)])->IsCompleted();
            EXPECT_EQ(completed, shown == "Thank you") << index;
            completes += completed;
        }
        EXPECT_EQ(completes, kCell);

        host->Stop(SIGKILL);
        Start();
        Browser late = NewBrowser();
        Begin(late);
        late.Submit({{u"U0", u"1"}});
        EXPECT_EQ(late.Page(), u"The quota is full");
        host->Stop(SIGKILL);
        for (const int number : numbers)
            std::filesystem::remove(ToUtf8(data.PathOf(FromUtf8("interviews/demo/Intvw" + std::to_string(number)))));
    }
}

TEST_F(SaveFaults, RemovesAtStartWhatSavesThatACrashCutShortLeft)
{
    Start();
    Browser browser = NewBrowser();
    Begin(browser);
    const int number = NumberOf(browser);
    host->Stop(SIGKILL);
    for (const std::u16string_view name : {u".velto-1-1.tmp", u"interviews/demo/.velto-1-2.tmp"})
        data.Write(name, "half a save");
    const std::string record = InterviewFile(number);
    Start();
    EXPECT_FALSE(std::filesystem::exists(ToUtf8(data.PathOf(u".velto-1-1.tmp"))));
    EXPECT_FALSE(std::filesystem::exists(ToUtf8(data.PathOf(u"interviews/demo/.velto-1-2.tmp"))));
    EXPECT_EQ(InterviewFile(number), record);
    EXPECT_EQ(LastNumber(), number);
}

}  // namespace
}  // namespace velto
