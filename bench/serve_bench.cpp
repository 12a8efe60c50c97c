/*
 * Times whole interviews served by a host in memory, from the start request to the last post. Each
 * post sends back the hidden fields of the page before it, followed by an answer encoded in
 * advance. Threads share one site for each size but walk interviews of their own, told apart by
 * the number on the first page.
 */
#include <benchmark/benchmark.h>

#include "model/question.h"
#include "platform/numbers.h"
#include "support/memory_host.h"
#include "support/standard_survey.h"

namespace velto {
namespace {

/// A host, and the fields with which the standard respondent answers each page of its survey.
struct Site {
    explicit Site(int size) : host(*MakeStandardSurvey(size))
    {
        // Each page asks one question, so the entry is at once the question's index, its position
        // and the index of its answer. Encoding here keeps that work out of the measured loop.
        for (int entry = 0; entry < size; ++entry) {
            const CQuestion& question = host.GetSurvey().GetQuestion(entry);
            const StandardAnswer answer = StandardAnswerTo(question);
            std::vector<std::pair<CString, CString>> fields = {{u"Position", IntegerText(entry)}, {u"Next", u"Next"}};
            // Without responses to choose from, entry 3 is posted as S3 when the question is open
            // and as C3 otherwise.
            if (!question.EstAModalite())
                fields.emplace_back(Formatted(question.EstOuverte() ? u"S%d" : u"C%d", entry), answer.text);
            // For entry 7, a single choice of id 12 is posted as U7 = 12; a multiple choice of 12
            // and 15 becomes two fields, M7 12 = 12 and M7 15 = 15.
            for (const int32_t id : answer.responseIds) {
                fields.emplace_back(question.EstMultiple() ? Formatted(u"M%d %d", entry, id) : Formatted(u"U%d", entry),
                                    IntegerText(id));
            }
            answers.push_back(EncodeForm(fields));
        }
    }

    MemoryHost host;
    CStringArray answers;
};

/// One for each size, shared by all threads.
Site& SiteOfSize(int size)
{
    static std::mutex lock;
    static std::map<int, Site> sites;
    const std::lock_guard guard(lock);
    // The site is built in place, and just for a size not yet in the map. The lock is held
    // meanwhile, so another thread waits for the finished site. The reference outlives the lock
    // because a map does not move its elements when others are added.
    return sites.try_emplace(size, size).first->second;
}

CString HiddenField(const CString& page, const CString& name)
{
    const std::u16string_view opening = u"value=\"";
    // Takes the first value that follows the name, so the page must write name before value:
    // name="Intvw" value="17" gives 17.
    const int start = page.Find(opening, page.Find(u"name=\"" + name + u'"')) + static_cast<int>(opening.size());
    return page.Mid(start, page.Find(u'"', start) - start);
}

/// False when a page is skipped or comes back, or the interview does not end complete.
bool ServeInterview(Site& site)
{
    CString page = site.host.Follow({.query = u"Action=StartSurvey&Survey=Demo&veltoidentity=true"}).body;
    const CString number = HiddenField(page, u"Intvw");
    MemoryRequest post{.query = u"Action=DoInterview&Survey=Demo&Intvw=" + number};
    for (int entry = 0; entry < CountOf(site.answers); ++entry) {
        if (LeadingInt32(HiddenField(page, u"Position")) != entry)
            return false;
        // The token and Qor come from the page just received, so the posts of an interview must
        // follow one another; the number stays that of the first page.
        post.body = EncodeForm({{u"sessionToken", HiddenField(page, u"sessionToken")},
                                {u"Action", u"CommitScreen"},
                                {u"Survey", u"Demo"},
                                {u"Intvw", number},
                                {u"Qor", HiddenField(page, u"Qor")}}) +
                    site.answers[entry];
        page = site.host.Follow(post).body;
    }
    // Read before the interview is forgotten. Forgetting it keeps finished interviews from piling
    // up in the shared host from pass to pass.
    const bool completed = site.host.GetInterview(LeadingInt32(number))->IsCompleted();
    site.host.Forget(LeadingInt32(number));
    return completed;
}

void Serve(benchmark::State& state)
{
    Site& site = SiteOfSize(static_cast<int>(state.range(0)));
    for ([[maybe_unused]] const auto iteration : state) {
        if (!ServeInterview(site))
            return state.SkipWithError("the interview does not ask and accept every question once");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(Serve)->Arg(100)->Arg(1'000)->Arg(10'000);
// Pages per second of one thread and of eight, on one shared questionnaire, both by the clock.
BENCHMARK(Serve)->Arg(100)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace
}  // namespace velto
