/*
 * Walks many simulated respondents through a three-question survey on a running host and measures
 * how fast it answers. WriteCrowdSurvey stores the survey, WalkCrowd shares the respondents out
 * among threads, and Walk submits answer after answer, steered by the index that CrowdPageOf reads
 * from each page. A respondent keeps its address and progress between walks, so walking it again
 * resumes the same interview.
 */
#include "host_crowd.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/encoding.h"
#include "platform/markup.h"
#include "support/survey_builder.h"
#include "web-pages/internet_options.h"

namespace velto {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

// Gives 0 to 2 for the question whose input is in the markup, 3 for an end page and -1 for
// anything else. Both 3 and -1 stop Walk, but only 3 counts as finished.
int CrowdPageOf(const CString& page)
{
    // The page of a completed interview ends the walk too: a browser that takes its interview up after a crash is
    // shown it when the host had acknowledged the last post and the crash came before the redirect after it.
    if (page == u"Thank you" || page == u"Done before")
        return 3;
    for (int index = 0; const char16_t* field : {u"name=\"U0\"", u"name=\"C1\"", u"name=\"S2\""}) {
        if (page.Contains(field))
            return index;
        ++index;
    }
    return -1;
}

// False means that an exception cut the walk short. A reply other than 200 still returns true, so
// success has to be read from m_finished.
bool Respondent::Walk(uint16_t port, std::vector<double>& pageTimes)
{
    Browser browser(port);
    try {
        if (m_address.empty()) {
            browser.Get("/cgi-bin/VeltoExt.dll?Action=StartSurvey&Survey=demo");
            browser.Submit({{u"veltoidentity", u"true"}});
            // std::stoi throws when the page holds no number; m_address then stays empty, and the
            // next Walk starts a new interview.
            m_number = std::stoi(ToUtf8(browser.Field(u"Intvw")));
            m_address = browser.FormTarget();
        } else {
            browser.Get(m_address);
            if (browser.Page().Contains(u"SetIdentity"))
                browser.Submit({{u"veltoidentity", u"true"}});
            m_resumedAt = CrowdPageOf(browser.Page());
            // Copied before the loop raises it, for comparison with m_resumedAt: after two
            // acknowledged answers this is 2, and resuming at page 1 would mean that one was lost.
            m_acknowledgedBeforeCrash = m_acknowledged;
        }
        for (int page = CrowdPageOf(browser.Page()); page >= 0 && page < 3; page = CrowdPageOf(browser.Page())) {
            const auto start = Clock::now();
            const HttpReply reply = browser.Submit({Answer(page)});
            pageTimes.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            if (reply.status != 200)
                return true;
            m_acknowledged = std::max(m_acknowledged, page + 1);
            ++s_pages;
        }
        m_finished = CrowdPageOf(browser.Page()) == 3;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::pair<CString, CString> Respondent::Answer(int page) const
{
    switch (page) {
    case 0: return {u"U0", m_index % 2 ? u"1" : u"2"};
    // Gives 18 to 97, within the 18 to 99 that the survey accepts.
    case 1: return {u"C1", FromUtf8(std::to_string(18 + m_index % 80))};
    default: return {u"S2", FromUtf8("respondent " + std::to_string(m_index) + " é€中")};
    }
}

double ProcessorSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the name, which ends at the last ")": user time and system time are the 12th and 13th.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int index = 1; index <= 13 && fields >> field; ++index) {
        if (index >= 12)
            ticks += std::stod(field);
    }
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

Speed WalkCrowd(HostProcess& host, int count, int walks)
{
    std::vector<Respondent> respondents;
    for (int index = 0; index < count * walks; ++index)
        respondents.emplace_back(index);
    const double before = ProcessorSeconds(host.Pid());
    std::atomic<int> next = 0;
    std::vector<std::thread> threads;
    std::mutex lock;
    std::vector<double> times;
    const auto start = Clock::now();
    for (int browser = 0; browser < count; ++browser) {
        threads.emplace_back([&] {
            std::vector<double> own;
            // Each index is handed out once, so no two threads touch the same respondent, and a
            // quick thread simply takes more of them.
            for (int taken = next++; taken < count * walks; taken = next++)
                respondents[static_cast<size_t>(taken)].Walk(host.Port(), own);
            const std::lock_guard guard(lock);
            times.insert(times.end(), own.begin(), own.end());
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double processor = ProcessorSeconds(host.Pid()) - before;
    Speed speed;
    speed.pages = times.size();
    speed.finished = static_cast<size_t>(
        std::count_if(respondents.begin(), respondents.end(), [](const Respondent& one) { return one.m_finished; }));
    // Without a single timed page, the divisions and the percentile below would have nothing to
    // work on.
    if (times.empty())
        return speed;
    std::sort(times.begin(), times.end());
    speed.pagesPerSecond = static_cast<double>(times.size()) / seconds;
    // With 200 sorted times this is index 198, the second slowest.
    speed.percentile99 = times[times.size() * 99 / 100];
    // Microseconds per page: 2 seconds over 4000 pages give 500.
    speed.processorPerPage = processor * 1e6 / static_cast<double>(times.size());
    return speed;
}

void WriteCrowdSurvey(const TemporaryFolder& folder)
{
    SurveyBuilder survey;
    // The kinds and order of the questions must match the field names in CrowdPageOf and Answer.
    survey.Single(u"Gender", {u"Man", u"Woman"});
    survey.Numeric(u"Age", 18, 99);
    survey.Open(u"Why");
    survey.ScreenGroup(u"Web").GetAdrSettings()->GetAdrInternetOptions()->SetUseDefaultAll(true);
    survey.Get().GetInternetOptions().SetFinalPage(u"Thank you");
    survey.Screens();
    CMarkup xml;
    survey.Get().GetQuestionsAsXML(xml, true, true);
    folder.Write(u"demo.xml", ToUtf8(xml.GetDoc()));
}

}  // namespace velto
