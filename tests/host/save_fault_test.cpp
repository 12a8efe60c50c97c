// What a respondent is shown when a save fails, and what the interview file and the results hold afterwards.

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "host_fixture.h"
#include "platform/crypto.h"

namespace velto {
namespace {

using testing::HasSubstr;

/// The pages of "demo" in their order, by the field that each posts.
const CString kFields[] = {u"U0", u"C1", u"S2"};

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

    /// Every save from now fails at that step: "open", "write", "sync", "wrote", "allocate" or "tear" (see
    /// disk_faults.cpp); with a number after it, only that taking of the step.
    void Fail(const std::string& step) const { std::ofstream(control) << step; }
    void Heal() const { std::filesystem::remove(control); }

    static bool IsRefused(const HttpReply& reply)
    {
        return reply.status == 500 && reply.body.find("(error 116)") != std::string::npos;
    }

    /// The file holds the answers acknowledged, by field, and the complete, which reaches the results.
    void ExpectCompleted(int number, std::map<CString, CString>& acknowledged)
    {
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

    /// From the next start, the host's journals are kept beside as a power loss would leave them.
    void WatchFlushes() { launch.environment.push_back("VELTO_DISK_FAULTS_FLUSHED=" + ToUtf8(flushed.Path())); }
    /// Ends the host as a power loss would: of its journals only what their flushes covered is left.
    void LosePower()
    {
        host->Stop(SIGKILL);
        for (const char16_t* name : {u"save-journal-1", u"save-journal-2"})
            data.Write(name, flushed.Read(u"flushed-" + std::u16string(name)));
    }

    TemporaryFolder faults;
    const std::string control = ToUtf8(faults.PathOf(u"control"));
    TemporaryFolder flushed;
};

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

/// A record of the save journal as the host writes it, in this machine's byte order: its header (a magic, its kind,
/// a sequence number, the sizes of the name and of the content, a checksum of all that follows the kind), the name
/// and the content.
std::string JournalRecord(uint64_t sequence, std::string_view name, std::string_view content, bool whole = true)
{
    std::string fields(16, '\0');
    const auto nameSize = static_cast<uint32_t>(name.size());
    const auto size = static_cast<uint32_t>(content.size());
    std::memcpy(fields.data(), &sequence, 8);
    std::memcpy(fields.data() + 8, &nameSize, 4);
    std::memcpy(fields.data() + 12, &size, 4);
    uint32_t checksum = Crc32(AsBytes(content), Crc32(AsBytes(name), Crc32(AsBytes(fields))));
    if (!whole)
        checksum ^= 1;
    std::string record(8, '\0');
    const uint32_t head[] = {0x4a53'5456, 1};
    std::memcpy(record.data(), head, 8);
    record += fields;
    record.append(reinterpret_cast<const char*>(&checksum), 4);
    record.append(4, '\0');
    record += name;
    record += content;
    return record;
}

/// The generated runs of saves that fail, by groups of seeds that run beside each other.
class SaveFaultSeeds : public SaveFaults, public testing::WithParamInterface<uint32_t> {
protected:
    static constexpr uint32_t kSeeds = 12;
};
INSTANTIATE_TEST_SUITE_P(From, SaveFaultSeeds, testing::Values(1u, 13u, 25u, 37u));

// Respondents whose saves fail at random steps of random pages, one step or several, each time or at one taking, so
// that one failure can follow another within a save, a flush among them that fails though it wrote; who reload after
// each error and post again; and a host killed at random moments, or the power lost, also while its saves fail. After
// every restart the file holds no page that was refused, the file keeps exactly the pages that were acknowledged, and
// the final page shows only for an interview whose complete is in the file and then in the results.
TEST_P(SaveFaultSeeds, KeepsExactlyThePagesThatItAcknowledgedWhicheverSaveFails)
{
    constexpr const char* kSteps[] = {"open", "write", "sync", "allocate", "tear", "wrote"};
    WatchFlushes();
    Start();
    for (uint32_t seed = GetParam(); seed < GetParam() + kSeeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const auto chance = [&](int inTen) { return std::uniform_int_distribution(0, 9)(random) < inTen; };
        // Arms the faults of the next request, or none.
        const auto maybeFail = [&] {
            if (!chance(4))
                return false;
            std::vector<std::pair<std::string, int>> lines(std::uniform_int_distribution(1, 3)(random));
            for (auto& [step, nth] : lines) {
                step = kSteps[std::uniform_int_distribution(0, 5)(random)];
                nth = std::uniform_int_distribution(0, 2)(random);
            }
            // After a flush that wrote what it covered, the cut of those records must reach the disk before they are
            // refused; a disk that then fails every flush, for as long as a refusal waits, is beyond any promise.
            if (std::any_of(lines.begin(), lines.end(), [](const auto& line) { return line.first == "wrote"; })) {
                for (auto& [step, nth] : lines)
                    nth = step == "sync" ? std::max(nth, 1) : nth;
            }
            std::string faults;
            for (const auto& [step, nth] : lines)
                faults += step + (nth ? " " + std::to_string(nth) : "") + "\n";
            Fail(faults);
            return true;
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
            // A fault armed before that has not been taken yet may take this request.
            const bool failing = maybeFail() || std::filesystem::exists(control);
            const HttpReply reply = browser.Submit(fields);
            const bool refused = IsRefused(reply);
            ASSERT_TRUE(!refused || failing) << reply.body;
            if (!failing || !chance(5))
                Heal();
            if (!refused && shown >= 0)
                acknowledged[kFields[shown]] = value;
            if (refused || chance(2)) {
                // The respondent reloads the address, at times after the host was killed and started again.
                if (chance(refused ? 8 : 2)) {
                    if (chance(6))
                        LosePower();
                    else
                        host->Stop(SIGKILL);
                    Heal();
                    Start();
                    browser = NewBrowser();
                    // What the file holds after the restart is what was acknowledged, and nothing that was refused.
                    const auto saved = SavedInterview(number);
                    for (int index = 0; index < 3; ++index) {
                        const auto kept = acknowledged.find(kFields[index]);
                        ASSERT_EQ(saved->GetReponse(index).GetReponse(),
                                  kept == acknowledged.end() ? CString() : kept->second)
                            << index;
                    }
                }
                Heal();
                browser.Get(address);
            }
        }
        Heal();
        // A write of the file that tore holds its page in the journal alone, which is what a restart reads.
        if (chance(5))
            LosePower();
        else
            host->Stop(SIGKILL);
        Start();
        ExpectCompleted(number, acknowledged);
    }
}

// Respondents who post the last page all at once for the last places of a cell, while saves fail and heal at moments
// that the seed gives, and who post again after each refusal. A respondent is shown the final page only when its
// complete is in the file, the cell takes exactly its maximum, and a refused or stopped respondent holds no complete;
// the counts rebuilt after a crash agree.
TEST_F(SaveFaults, TakesTheLastPlacesOfACellOnlyWithCompletesOnDisk)
{
    constexpr const char* kSteps[] = {"open", "write", "sync", "allocate"};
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

// Each step of a save fails in turn, the first time, the second time and so on through a whole interview, a flush
// that fails though it wrote among them, whose respondent reloads and posts again after each refusal, the host killed
// and started again in between; at the end the host is killed once more. The file holds every page that was
// acknowledged and the complete, whose results follow.
TEST_F(SaveFaults, KeepsTheAcknowledgedPagesWhicheverTakingOfAStepFails)
{
    Start();
    for (const std::string step : {"open", "write", "sync", "allocate", "tear", "wrote"}) {
        int refusals = 0;
        for (int nth = 1; nth <= 7; ++nth) {
            SCOPED_TRACE(step + " " + std::to_string(nth));
            Fail(step + " " + std::to_string(nth));
            Browser browser = NewBrowser();
            for (int attempt = 0; PageOf(browser) != -1; ++attempt) {
                ASSERT_LT(attempt, 3);
                browser.Get(kStart);
            }
            const int number = NumberOf(browser);
            const std::string address =
                "/cgi-bin/VeltoExt.dll?Action=DoInterview&Survey=demo&Intvw=" + ToUtf8(browser.Field(u"Intvw"));
            std::map<CString, CString> acknowledged;
            for (int posts = 0; PageOf(browser) != 3; ++posts) {
                ASSERT_LT(posts, 12);
                const int shown = PageOf(browser);
                ASSERT_EQ(shown, shown == -1 && acknowledged.empty() ? -1 : static_cast<int>(acknowledged.size()))
                    << ToUtf8(browser.Page());
                const CString value = FromUtf8(std::to_string(20 + posts));
                const HttpReply reply =
                    browser.Submit(shown == -1 ? ParsedPage::Fields{{u"veltoidentity", u"true"}}
                                               : ParsedPage::Fields{{kFields[shown], shown == 0 ? u"1" : value}});
                if (IsRefused(reply)) {
                    // Killed after the refusal, the host must not bring the refused page back.
                    ++refusals;
                    host->Stop(SIGKILL);
                    Heal();
                    Start();
                    browser = NewBrowser();
                    browser.Get(address);
                } else if (shown >= 0) {
                    acknowledged[kFields[shown]] = shown == 0 ? u"1" : value;
                }
            }
            host->Stop(SIGKILL);
            Heal();
            Start();
            ExpectCompleted(number, acknowledged);
        }
        // A torn write is no refusal: its save is on disk.
        EXPECT_EQ(refusals > 0, step != "tear") << refusals;
    }
}

// A page refused because its interview's file cannot be written, while a flush of the journal fails too: the first
// fault leaves the file as it was, the second takes the second flush. Or a page refused because the flush of its own
// record fails, though that flush did put the record on disk. Then the power goes, at once or after another
// respondent's page was acknowledged: of the journals only what their flushes covered is left, and what a failed flush
// covered is lost unless it was written again or the failed flush wrote it. The refused page does not come back, and a
// page acknowledged after it stands.
TEST_F(SaveFaults, KeepsARefusedPageOutAfterAPowerLossThoughAFlushFailsToo)
{
    WatchFlushes();
    for (const char* faults : {"open 1\nsync 2", "allocate 1\nsync 2", "wrote 1", "wrote 1\nsync 2"}) {
        for (const bool another : {true, false}) {
            SCOPED_TRACE(std::string(faults) + (another ? ", another page acknowledged" : ", the power lost at once"));
            Start();
            Browser refused = NewBrowser();
            Begin(refused);
            const int number = NumberOf(refused);
            const std::string address =
                "/cgi-bin/VeltoExt.dll?Action=DoInterview&Survey=demo&Intvw=" + ToUtf8(refused.Field(u"Intvw"));
            refused.Submit({{u"U0", u"2"}});
            ASSERT_EQ(PageOf(refused), 1);
            Fail(faults);
            ASSERT_TRUE(IsRefused(refused.Submit({{u"C1", u"30"}})));
            Heal();
            int next = 0;
            if (another) {
                Browser browser = NewBrowser();
                Begin(browser);
                browser.Submit({{u"U0", u"1"}});
                ASSERT_EQ(PageOf(browser), 1);
                next = NumberOf(browser);
            }

            LosePower();
            Start();
            Browser again = NewBrowser();
            again.Get(address);
            EXPECT_EQ(PageOf(again), 1) << ToUtf8(again.Page());
            EXPECT_EQ(SavedInterview(number)->GetReponse(1).GetReponse(), CString());
            if (another) {
                EXPECT_EQ(SavedInterview(next)->GetReponse(0).GetReponse(), u"1");
            }
            host->Stop(SIGKILL);
        }
    }
}

// A failed flush of the journal while another respondent's page waits for its own: the first respondent's record is
// written and its flush held, then failed, while the other page's record is written after it. A failed flush is told
// to only one of the flushes of a file that run at once, and what it covered may be lost, so the other page is
// acknowledged only by a flush that succeeds after its record was written. After a power loss the page acknowledged
// stands and the refused one does not come back.
TEST_F(SaveFaults, AcknowledgesNoPageThatAFailedFlushCovered)
{
    WatchFlushes();
    Start();
    Browser refused = NewBrowser();
    Begin(refused);
    refused.Submit({{u"U0", u"2"}});
    ASSERT_EQ(PageOf(refused), 1);
    Browser other = NewBrowser();
    Begin(other);
    ASSERT_EQ(PageOf(other), 0);
    const int refusedNumber = NumberOf(refused);
    const int otherNumber = NumberOf(other);
    // The refused save's flush is held, then fails; meanwhile the other page's record is written.
    Fail("wait sync 1 1500\nsync 1");
    std::thread second([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        other.Submit({{u"U0", u"1"}});
    });
    const HttpReply reply = refused.Submit({{u"C1", u"30"}});
    second.join();
    Heal();
    EXPECT_TRUE(IsRefused(reply)) << reply.body;
    const bool acknowledged = PageOf(other) == 1;

    LosePower();
    Start();
    EXPECT_EQ(SavedInterview(refusedNumber)->GetReponse(1).GetReponse(), CString());
    EXPECT_EQ(SavedInterview(otherNumber)->GetReponse(0).GetReponse(), acknowledged ? u"1" : CString());
    host->Stop(SIGKILL);
}

// Saves that arrive while a refused page waits for a flush that puts the cut of its record on disk: the first
// respondent's flush fails though it wrote the record, and the flush after it is held while two other respondents
// post, then fails or succeeds; or every flush fails though it writes, while the three post one after another. Every
// reply comes within about the time that a refusal waits, the first page is refused and the others are refused or
// acknowledged; after a power loss the pages acknowledged stand and the refused ones do not come back.
TEST_F(SaveFaults, AnswersTheSavesThatArriveWhileARefusalWaitsForItsCut)
{
    using std::chrono::milliseconds;
    WatchFlushes();
    // With what the other two pages meet: a flush that fails or not by the time they post, or one that succeeds.
    enum class Others { Either, Acknowledged, Refused };
    for (const auto& [faults, others] :
         {std::pair{"wrote 1\nwait sync 2 400\nsync 2", Others::Either},
          std::pair{"wrote 1\nwait sync 2 400", Others::Acknowledged}, std::pair{"wrote", Others::Refused}}) {
        SCOPED_TRACE(faults);
        Start();
        std::vector<std::unique_ptr<Browser>> browsers;
        std::vector<int> numbers;
        for (int index = 0; index < 3; ++index) {
            browsers.push_back(std::make_unique<Browser>(NewBrowser()));
            Begin(*browsers.back());
            numbers.push_back(NumberOf(*browsers.back()));
        }
        browsers[0]->Submit({{u"U0", u"2"}});
        ASSERT_EQ(PageOf(*browsers[0]), 1);
        Fail(faults);
        std::vector<HttpReply> replies(3);
        std::vector<milliseconds> took(3);
        std::vector<std::thread> threads;
        for (int index = 0; index < 3; ++index) {
            threads.emplace_back([&, index] {
                std::this_thread::sleep_for(milliseconds(150 * index));
                const auto started = std::chrono::steady_clock::now();
                replies[index] = browsers[index]->Submit({{index == 0 ? u"C1" : u"U0", index == 0 ? u"30" : u"1"}});
                took[index] = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - started);
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        Heal();
        EXPECT_TRUE(IsRefused(replies[0])) << replies[0].body;
        bool acknowledged[3] = {};
        for (int index = 0; index < 3; ++index) {
            EXPECT_LT(took[index], milliseconds(1500)) << index;
            acknowledged[index] = index > 0 && PageOf(*browsers[index]) == 1;
            EXPECT_TRUE(acknowledged[index] || IsRefused(replies[index])) << index << ": " << replies[index].body;
            if (index > 0 && others != Others::Either)
                EXPECT_EQ(acknowledged[index], others == Others::Acknowledged) << index;
        }

        LosePower();
        Start();
        EXPECT_EQ(SavedInterview(numbers[0])->GetReponse(1).GetReponse(), CString());
        for (int index = 1; index < 3; ++index) {
            EXPECT_EQ(SavedInterview(numbers[index])->GetReponse(0).GetReponse(),
                      acknowledged[index] ? u"1" : CString())
                << index;
        }
        host->Stop(SIGKILL);
    }
}

// Interviews that finish together reach the results database together, while a write of the database finds the disk
// full or a mark of stored results cannot be made, at a different taking of the step each round, and the host is
// killed at times while it writes them, then started with the same fault. A mark never stands without the whole
// interview in the database, and in the end every finished interview is there once, with its answers and its mark.
TEST_F(SaveFaults, MarksAsStoredOnlyWhatTheResultsDatabaseHoldsWhicheverOfItsWritesFails)
{
    const std::vector<std::string> options = {"--database-retry", "1"};
    std::mt19937 random(42);
    std::map<int, CString> finished;
    const auto expectMarkedOnlyWhenHeld = [&] {
        for (const auto& [number, why] : finished) {
            if (!std::filesystem::exists(StoredMark(number)))
                continue;
            const CString key = FromUtf8(std::to_string(number));
            EXPECT_EQ(Results(u"SELECT COUNT(*) FROM Velto0001Interview WHERE InterviewID = " + key), u"1") << number;
            EXPECT_EQ(Results(u"SELECT OpenData FROM Velto0001Data WHERE QuestionID = 3 AND InterviewID = " + key), why)
                << number;
        }
    };
    Start(options);
    for (int round = 1; round <= 16; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Fail(round % 4 == 0 ? "mark " + std::to_string(1 + random() % 4)
                            : "database " + std::to_string(1 + random() % 24));
        std::mutex lock;
        std::vector<std::thread> walks;
        for (int index = 0; index < 4; ++index) {
            const CString why = FromUtf8("round " + std::to_string(round) + ", respondent " + std::to_string(index));
            walks.emplace_back([&, why] {
                Browser browser = NewBrowser();
                Begin(browser);
                browser.Submit({{u"U0", u"1"}});
                browser.Submit({{u"C1", u"30"}});
                const int number = NumberOf(browser);
                browser.Submit({{u"S2", why}});
                EXPECT_EQ(PageOf(browser), 3);
                const std::lock_guard guard(lock);
                finished.emplace(number, why);
            });
        }
        for (std::thread& walk : walks)
            walk.join();
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 40));
        if (random() % 2) {
            host->Stop(SIGKILL);
            expectMarkedOnlyWhenHeld();
            Start(options);
        }
    }
    host->Stop(SIGKILL);
    expectMarkedOnlyWhenHeld();
    Heal();
    Start(options);
    for (int wait = 0; wait < 500; ++wait) {
        if (std::all_of(finished.begin(), finished.end(),
                        [&](const auto& entry) { return std::filesystem::exists(StoredMark(entry.first)); }))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    expectMarkedOnlyWhenHeld();
    for (const auto& [number, why] : finished)
        EXPECT_TRUE(std::filesystem::exists(StoredMark(number))) << number << host->Errors();
    EXPECT_EQ(Results(u"SELECT COUNT(*) || ',' || COUNT(DISTINCT InterviewID) FROM Velto0001Interview"),
              FromUtf8(std::to_string(finished.size()) + "," + std::to_string(finished.size())));
}

// A write of an interview file that stops halfway once its save is on disk: the page stands, the interview goes on
// from what memory holds, and the file is whole again at the next sweep, without a restart.
TEST_F(SaveFaults, WritesAgainAFileWhoseWriteStoppedHalfway)
{
    Start();
    Browser browser = NewBrowser();
    Begin(browser);
    const int number = NumberOf(browser);
    const std::string address =
        "/cgi-bin/VeltoExt.dll?Action=DoInterview&Survey=demo&Intvw=" + ToUtf8(browser.Field(u"Intvw"));
    Fail("tear");
    browser.Submit({{u"U0", u"2"}});
    EXPECT_EQ(PageOf(browser), 1);
    Heal();
    browser.Get(address);
    EXPECT_EQ(PageOf(browser), 1);
    survey.Prepare();
    const CString path = data.PathOf(FromUtf8("interviews/demo/Intvw" + std::to_string(number)));
    bool whole = false;
    for (int wait = 0; wait < 100 && !whole; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        CMasqueSaisie saved(&survey.Get());
        whole = saved.Read(path) && saved.GetReponse(0).GetReponse() == u"2";
    }
    EXPECT_TRUE(whole);
}

// An interview file that has gone between two saves, before an ordinary page save or before the sweep writes again a
// file whose write stopped halfway: the save makes the file anew, the page is acknowledged, and the file holds the
// whole interview, also after a restart.
TEST_F(SaveFaults, MakesAnewTheFileOfAnInterviewThatHasGone)
{
    for (const bool torn : {false, true}) {
        SCOPED_TRACE(torn ? "a write that stopped halfway written again" : "an ordinary page save");
        Start();
        Browser browser = NewBrowser();
        Begin(browser);
        const int number = NumberOf(browser);
        browser.Submit({{u"U0", u"2"}});
        ASSERT_EQ(PageOf(browser), 1);
        const std::filesystem::path file =
            ToUtf8(data.PathOf(FromUtf8("interviews/demo/Intvw" + std::to_string(number))));
        if (torn)
            Fail("tear");
        else
            ASSERT_TRUE(std::filesystem::remove(file));
        browser.Submit({{u"C1", u"30"}});
        EXPECT_EQ(PageOf(browser), 2) << ToUtf8(browser.Page());
        if (torn) {
            Heal();
            ASSERT_TRUE(std::filesystem::remove(file));
        }
        survey.Prepare();
        bool whole = false;
        for (int wait = 0; wait < 100 && !whole; ++wait) {
            CMasqueSaisie saved(&survey.Get());
            whole = saved.Read(FromUtf8(file.string())) && saved.GetReponse(0).GetReponse() == u"2" &&
                    saved.GetReponse(1).GetReponse() == u"30";
            if (!whole)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_TRUE(whole);
        host->Stop(SIGKILL);
        Start();
        EXPECT_EQ(SavedInterview(number)->GetReponse(1).GetReponse(), u"30");
        host->Stop(SIGKILL);
    }
}

// A journal written by hand: a start writes the newest whole record of an interview file of the data folder to it,
// follows no record whose name is not an interview file's under the interviews folder, and reads nothing after a
// record that is torn.
TEST_F(SaveFaults, ReplaysOnlyWholeRecordsOfInterviewFilesAtStart)
{
    Start();
    Browser browser = NewBrowser();
    Begin(browser);
    const int number = NumberOf(browser);
    const std::string older = InterviewFile(number);
    browser.Submit({{u"U0", u"2"}});
    ASSERT_EQ(PageOf(browser), 1);
    const std::string address =
        "/cgi-bin/VeltoExt.dll?Action=DoInterview&Survey=demo&Intvw=" + ToUtf8(browser.Field(u"Intvw"));
    host->Stop(SIGKILL);
    const std::string newer = InterviewFile(number);
    ASSERT_NE(newer, older);
    data.Write(FromUtf8("interviews/demo/Intvw" + std::to_string(number)), older);

    const std::string file = "interviews/demo/Intvw" + std::to_string(number);
    const std::string outside = ToUtf8(faults.Path());
    const std::string hostile[] = {
        "../" + std::filesystem::path(outside).filename().string() + "/Intvw1",
        outside + "/Intvw2",
        file + ".stored",
        std::string("interviews/demo/Intvw77\0x", 25),
        "interviews/demo/Intvw0",
        "interviews/demo/Intvwx",
        "interviews/../interview-numbers",
        "interviews/demo/deeper/Intvw78",
        "interview-numbers",
    };
    std::string journal = JournalRecord(1, file, "older than the next") + JournalRecord(2, file, newer);
    uint64_t sequence = 3;
    for (const std::string& name : hostile)
        journal += JournalRecord(sequence++, name, "hostile");
    journal += JournalRecord(sequence++, file, "torn", false);
    journal += JournalRecord(sequence++, file, "after the torn");
    journal += JournalRecord(sequence++, "interviews/demo/Intvw79", older);
    data.Write(u"save-journal-2", journal);

    Start();
    EXPECT_EQ(InterviewFile(number), newer);
    EXPECT_FALSE(std::filesystem::exists(outside + "/Intvw1"));
    EXPECT_FALSE(std::filesystem::exists(outside + "/Intvw2"));
    EXPECT_FALSE(std::filesystem::exists(StoredMark(number)));
    for (const char* name : {"Intvw77", "Intvw0", "Intvwx", "deeper", "Intvw79"})
        EXPECT_FALSE(std::filesystem::exists(ToUtf8(data.PathOf(FromUtf8("interviews/demo/" + std::string(name))))))
            << name;
    EXPECT_NE(data.Read(u"interview-numbers"), "hostile");
    EXPECT_EQ(std::filesystem::file_size(ToUtf8(data.PathOf(u"save-journal-2"))), 0u);
    Browser again = NewBrowser();
    again.Get(address);
    EXPECT_EQ(PageOf(again), 1);
}

// While the file of an interview is torn and its page stands in the journal alone, --print-interview prints the page
// that the host acknowledged, beside the host and after a crash alike, and writes nothing.
TEST_F(SaveFaults, PrintsThePageThatStandsInTheJournalWhileTheFileIsTorn)
{
    Start();
    Browser browser = NewBrowser();
    Begin(browser);
    const int number = NumberOf(browser);
    browser.Submit({{u"U0", u"2"}});
    Fail("tear");
    browser.Submit({{u"C1", u"30"}});
    ASSERT_EQ(PageOf(browser), 2);
    const std::vector<std::string> arguments = {"--surveys",         ToUtf8(surveys.Path()), "--data",
                                                ToUtf8(data.Path()), "--print-interview",    std::to_string(number)};
    const auto expectPrinted = [&](const char* when) {
        std::string output;
        ASSERT_EQ(RunHostToEnd(arguments, output), 0) << when << ": " << output;
        CMarkup xml;
        ASSERT_TRUE(xml.SetDocBytes(output) && xml.FindElem(u"Interview")) << when << ": " << output;
        CMasqueSaisie printed(&survey.Get());
        EntryErrorList errors;
        ASSERT_TRUE(printed.FromXml(xml, errors)) << when << ": " << output;
        EXPECT_EQ(printed.GetReponse(0).GetReponse(), u"2") << when;
        EXPECT_EQ(printed.GetReponse(1).GetReponse(), u"30") << when;
    };
    survey.Prepare();
    expectPrinted("beside the host");
    host->Stop(SIGKILL);
    const std::string torn = InterviewFile(number);
    expectPrinted("after a crash");
    EXPECT_EQ(InterviewFile(number), torn);
    Heal();
    Start();
    expectPrinted("after the start");
}

// Saves large enough for the journal to take turns: the resting journal is emptied once its files are on disk, and a
// crash after that, with the other journal holding what came since, still loses nothing.
TEST_F(SaveFaults, KeepsEveryPageWhileTheJournalsTakeTurns)
{
    constexpr int kRespondents = 35;
    const auto journals = [&] {
        uintmax_t size = 0;
        for (const char16_t* name : {u"save-journal-1", u"save-journal-2"})
            size += std::filesystem::file_size(ToUtf8(data.PathOf(name)));
        return size;
    };
    // Letters at random, which the interview file cannot pack into much less than 350 KB.
    const auto answer = [](int index) {
        std::mt19937 random(static_cast<uint32_t>(index));
        std::u16string text(600'000, u' ');
        for (char16_t& letter : text)
            letter = static_cast<char16_t>(u'a' + random() % 26);
        return CString(text);
    };
    Start();
    std::vector<int> numbers;
    const auto respond = [&](int index) {
        Browser browser = NewBrowser();
        Begin(browser);
        numbers.push_back(NumberOf(browser));
        browser.Submit({{u"U0", u"1"}});
        browser.Submit({{u"C1", u"30"}});
        browser.Submit({{u"S2", answer(index)}});
        EXPECT_EQ(PageOf(browser), 3);
    };
    for (int index = 0; index < kRespondents - 5; ++index)
        respond(index);
    // The saves so far take 10 MB, more than a journal holds before the other takes over: the first is emptied.
    for (int wait = 0; wait < 100 && journals() > 9'000'000; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_LT(journals(), 9'000'000u);
    for (int index = kRespondents - 5; index < kRespondents; ++index)
        respond(index);
    host->Stop(SIGKILL);
    Start();
    for (int index = 0; index < kRespondents; ++index) {
        const auto saved = SavedInterview(numbers[static_cast<size_t>(index)]);
        EXPECT_TRUE(saved->IsCompleted());
        EXPECT_TRUE(saved->GetReponse(2).GetReponse() == answer(index)) << index;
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
