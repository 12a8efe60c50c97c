// Requests that arrive together: for one page, for one interview, for one quota cell.

#include <signal.h>

#include <chrono>
#include <future>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "host_fixture.h"

namespace velto {
namespace {

using testing::HasSubstr;
using testing::Not;

/// Runs the calls at the same moment, each on a thread of its own.
template <class Call>
std::vector<HttpReply> AllAtOnce(int count, Call call)
{
    std::promise<void> go;
    std::shared_future<void> ready = go.get_future().share();
    std::vector<std::future<HttpReply>> replies;
    for (int index = 0; index < count; ++index)
        replies.push_back(std::async(std::launch::async, [&, index] {
            ready.wait();
            return call(index);
        }));
    go.set_value();
    std::vector<HttpReply> results;
    for (auto& reply : replies)
        results.push_back(reply.get());
    return results;
}

TEST_F(HostTest, StoresAPagePostedTwiceOnlyOnce)
{
    WriteSurvey("demo", survey);
    Start();
    Browser browser = NewBrowser();
    Begin(browser);
    const CString firstPage = browser.Page();
    const int number = NumberOf(browser);

    // A double click: the same form twice at once. Each post is redirected, and the interview moves on by one page.
    const std::vector<HttpReply> posts = AllAtOnce(2, [&](int) {
        Browser clicker = browser;
        return clicker.Submit({{u"U0", u"2"}}, false);
    });
    for (const HttpReply& post : posts)
        EXPECT_EQ(post.status, 303);
    browser.Get(TargetOf(posts[0].Header("location")));
    EXPECT_THAT(browser.Page(), Holds(u"name=\"C1\""));

    // An old page posted again stores nothing, and shows where the interview is.
    Browser old = browser;
    old.SetPage(firstPage);
    old.Submit({{u"U0", u"1"}});
    EXPECT_THAT(old.Page(), Holds(u"name=\"C1\""));
    EXPECT_EQ(SavedInterview(number)->GetReponse(0).GetReponse(), u"2");

    browser.Submit({{u"C1", u"30"}});
    EXPECT_THAT(browser.Page(), Holds(u"name=\"S2\""));
}

TEST_F(HostTest, KeepsTheAnswersOfParallelRespondentsApart)
{
    WriteSurvey("demo", survey);
    Start({"--threads", "4"});
    constexpr int kRespondents = 24;
    std::vector<int> numbers(kRespondents);
    const std::vector<HttpReply> finals = AllAtOnce(kRespondents, [&](int index) {
        Browser browser = NewBrowser();
        Begin(browser);
        numbers[static_cast<size_t>(index)] = NumberOf(browser);
        browser.Submit({{u"U0", index % 2 ? u"1" : u"2"}});
        browser.Submit({{u"C1", FromUtf8(std::to_string(20 + index))}});
        return browser.Submit({{u"S2", FromUtf8("respondent " + std::to_string(index))}});
    });
    for (int index = 0; index < kRespondents; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(finals[static_cast<size_t>(index)].body, "Thank you");
        const auto interview = SavedInterview(numbers[static_cast<size_t>(index)]);
        EXPECT_TRUE(interview->IsCompleted());
        EXPECT_EQ(interview->GetReponse(0).GetReponse(), index % 2 ? u"1" : u"2");
        EXPECT_EQ(interview->GetReponse(1).GetReponse(), FromUtf8(std::to_string(20 + index)));
        EXPECT_EQ(interview->GetReponse(2).GetReponse(), FromUtf8("respondent " + std::to_string(index)));
    }
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(std::unique(numbers.begin(), numbers.end()), numbers.end());
}

TEST_F(HostTest, CompletesOnlyOneOfTwoRespondentsInACellOfOne)
{
    options().SetOutOfQuotaPage(u"The quota is full");
    WriteSurvey("demo", survey);
    WriteQuota("demo", QuotaOnGender(1));
    Start();
    std::vector<Browser> browsers(2, NewBrowser());
    for (Browser& browser : browsers) {
        Begin(browser);
        browser.Submit({{u"U0", u"1"}});
        browser.Submit({{u"C1", u"40"}});
        ASSERT_THAT(browser.Page(), Holds(u"name=\"S2\""));
    }
    const std::vector<HttpReply> ends = AllAtOnce(2, [&](int index) {
        return browsers[static_cast<size_t>(index)].Submit({{u"S2", u"last"}});
    });
    std::vector<std::string> bodies = {ends[0].body, ends[1].body};
    std::sort(bodies.begin(), bodies.end());
    EXPECT_EQ(bodies, (std::vector<std::string>{"Thank you", "The quota is full"}));

    // The completion was saved before its answer left, and the counts are rebuilt from the files: the cell stays full
    // after a crash, and the other cell is open.
    host->Stop(SIGKILL);
    Start();
    Browser late = NewBrowser();
    Begin(late);
    late.Submit({{u"U0", u"1"}});
    EXPECT_EQ(late.Page(), u"The quota is full");
    Browser other = NewBrowser();
    Begin(other);
    other.Submit({{u"U0", u"2"}});
    EXPECT_THAT(other.Page(), Holds(u"name=\"C1\""));
}

TEST_F(HostTest, PausesASecondBrowserWhileTheFirstOneFinishes)
{
    WriteSurvey("demo", survey);
    Start({"--single-session", "demo"});
    Browser first = NewBrowser();
    Begin(first);
    ASSERT_THAT(first.Page(), Holds(u"name=\"U0\""));
    const std::string address = first.FormTarget();
    const int number = NumberOf(first);

    Browser second = NewBrowser();
    second.Get(address);
    EXPECT_EQ(second.Page(), u"Paused");
    first.Submit({{u"U0", u"2"}});
    second.Get(address);
    EXPECT_EQ(second.Page(), u"Paused");
    first.Submit({{u"C1", u"30"}});
    first.Submit({{u"S2", u"done"}});
    EXPECT_EQ(first.Page(), u"Thank you");
    EXPECT_EQ(SavedInterview(number)->GetReponse(2).GetReponse(), u"done");
}

// More connections that never send a byte than the host has descriptors: the host closes the longest idle ones for
// the new, and a respondent's pages and saves go through as if they were not there.
TEST_F(HostTest, KeepsDescriptorsForItsSavesWhileIdleConnectionsPileUp)
{
    WriteSurvey("demo", survey);
    launch.descriptors = 160;
    Start();
    boost::asio::io_context network;
    const boost::asio::ip::tcp::endpoint address(boost::asio::ip::make_address("127.0.0.1"), host->Port());
    std::vector<boost::asio::ip::tcp::socket> idle;
    for (int index = 0; index < 300; ++index) {
        idle.emplace_back(network);
        idle.back().connect(address);
    }

    auto walk = std::async(std::launch::async, [&] {
        Browser browser = NewBrowser();
        Begin(browser);
        browser.Submit({{u"U0", u"2"}});
        browser.Submit({{u"C1", u"30"}});
        browser.Submit({{u"S2", u"fine"}});
        return browser.Page();
    });
    const bool answered = walk.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    if (!answered)
        host->Stop(SIGKILL);
    ASSERT_TRUE(answered) << "the respondent was kept waiting";
    EXPECT_EQ(walk.get(), u"Thank you");
    EXPECT_EQ(SavedInterview(LastNumber())->GetReponse(2).GetReponse(), u"fine");
    EXPECT_THAT(host->Errors(), Not(HasSubstr("Cannot Save")));
    // The first to come have waited longest.
    char byte = 0;
    boost::system::error_code closed;
    idle.front().read_some(boost::asio::buffer(&byte, 1), closed);
    EXPECT_EQ(closed, boost::asio::error::eof);
}

}  // namespace
}  // namespace velto
