// Generated screens whose Before routings give each other's inputs: value routings in cycles of two and three and in
// chains, skips that decide which of the screen's entries run their routings, and value routings of an entry between
// the screen's questions, which only the preparation of the screen runs. A request runs them in a fixed order: the
// value routings of the entries after the position as the screen is prepared, then the Before routings of the entries
// shown, each entry's in the order of the survey. What a request leaves must be what running them once more in that
// order leaves, so that a reload shows the same screen with the same values and marks, on classic screens and pages
// alike; only routings that keep undoing each other have no such state, and then both layouts still agree. A failure
// names its seed, which draws the same survey again.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/encoding.h"
#include "screens/ecran_virtual.h"
#include "support/interview_walker.h"
#include "support/survey_builder.h"

namespace velto {
namespace {

enum class Test { Always, Equal, Less };

struct RoutingPlan {
    RoutingType type = RoutingType::SetValue;
    /// Indexes into the items.
    int start = 0;
    int target = 0;
    Test test = Test::Always;
    int tested = -1;
    int limit = 0;
    /// The values given when the condition holds and when it does not; -1 for none.
    int ifTrue = -1;
    int ifFalse = -1;
};

/// The shown questions S1 to Sn, in that order with now and then W, which no screen shows, between two of them, and
/// after them the values V1 to Vm, answered before the walk.
struct Plan {
    std::vector<CString> items;
    int shown = 0;
    int values = 0;
    /// The first value, or one past W.
    int firstValue = 0;
    std::vector<RoutingPlan> routings;

    bool IsShown(int item) const { return items[item].StartsWith(u"S"); }
    bool IsValue(int item) const { return item >= firstValue; }
};

class Planner {
public:
    explicit Planner(uint32_t seed) : m_random(seed) {}

    Plan Make()
    {
        m_plan.shown = 2 + Pick(3);
        m_plan.values = 1 + Pick(3);
        const int between = Chance(35) ? 1 + Pick(m_plan.shown - 1) : -1;
        for (int index = 0; index < m_plan.shown; ++index) {
            if (index == between)
                m_plan.items.push_back(u"W");
            m_plan.items.push_back(Formatted(u"S%d", index + 1));
        }
        m_plan.firstValue = static_cast<int>(m_plan.items.size());
        for (int index = 0; index < m_plan.values; ++index)
            m_plan.items.push_back(Formatted(u"V%d", index + 1));
        // The screen's first question is now and then given a value too: a preparation that answers it moves the walk
        // on to the next one, whose routings then run on arrival.
        m_firstIsValue = Chance(30);
        for (int motif = 1 + Pick(3); motif > 0; --motif) {
            switch (Pick(4)) {
            case 0: AddRing(2); break;
            case 1: AddRing(3); break;
            case 2: AddChain(); break;
            default: AddSkip(); break;
            }
        }
        // The order of the survey is the order within each entry.
        std::shuffle(m_plan.routings.begin(), m_plan.routings.end(), m_random);
        return m_plan;
    }

private:
    int Pick(int count) { return static_cast<int>(m_random() % static_cast<uint32_t>(count)); }
    bool Chance(int percent) { return Pick(100) < percent; }

    /// A value, or the first question when it takes values.
    std::vector<int> Written()
    {
        std::vector<int> written;
        for (int index = m_plan.firstValue; index < static_cast<int>(m_plan.items.size()); ++index)
            written.push_back(index);
        if (m_firstIsValue)
            written.push_back(0);
        std::shuffle(written.begin(), written.end(), m_random);
        return written;
    }

    /// A shown question or W.
    int Start() { return Pick(m_plan.firstValue); }

    RoutingPlan& AddValue(int target, int tested)
    {
        RoutingPlan& routing = m_plan.routings.emplace_back();
        routing.type = Chance(70) ? RoutingType::SetValue : RoutingType::SetValueAndSkip;
        routing.start = Start();
        routing.target = target;
        if (tested != -1) {
            routing.test = Chance(50) ? Test::Equal : Test::Less;
            routing.tested = tested;
            routing.limit = Pick(10);
        }
        routing.ifTrue = Pick(10);
        routing.ifFalse = tested != -1 && Chance(60) ? Pick(10) : -1;
        return routing;
    }

    /// Each gives a value that the next one reads, and the last reads what the first gives.
    void AddRing(int length)
    {
        const std::vector<int> written = Written();
        if (static_cast<int>(written.size()) < length)
            return AddChain();
        for (int index = 0; index < length; ++index)
            AddValue(written[index], written[(index + 1) % length]);
    }

    /// Each gives a value that the next one reads, and the last reads nothing.
    void AddChain()
    {
        const std::vector<int> written = Written();
        const int length = std::min<int>(1 + Pick(3), static_cast<int>(written.size()));
        for (int index = 0; index < length; ++index)
            AddValue(written[index], index + 1 < length ? written[index + 1] : -1);
    }

    /// Skips a later question of the screen, or asks it only if, on a value.
    void AddSkip()
    {
        RoutingPlan& routing = m_plan.routings.emplace_back();
        routing.type = Chance(50) ? RoutingType::AskOnlyIf : RoutingType::DoNotAsk;
        routing.start = Start();
        // Never the first question: a screen whose position is taken out is another walk's matter.
        do
            routing.target = 1 + Pick(m_plan.firstValue - 1);
        while (!m_plan.IsShown(routing.target));
        const std::vector<int> written = Written();
        routing.test = Chance(50) ? Test::Equal : Test::Less;
        routing.tested = written[0];
        routing.limit = Pick(10);
    }

    std::mt19937 m_random;
    Plan m_plan;
    bool m_firstIsValue = false;
};

/// An entry as the routings leave it.
struct EntryImage {
    EntryState state = EntryState::ToAsk;
    CString value;
    int origin = -1;
    int32_t routing = -1;

    bool operator==(const EntryImage&) const = default;
};

struct Image {
    /// The screen shown, with its position, or "none".
    CString screen;
    std::vector<EntryImage> entries;

    bool operator==(const Image&) const = default;

    CString Text(const Plan& plan) const
    {
        CString text = screen;
        for (size_t index = 0; index < entries.size(); ++index) {
            const EntryImage& entry = entries[index];
            text += Formatted(u"\n    %s %d '%s'", plan.items[index], static_cast<int>(entry.state), entry.value);
            if (entry.origin != -1 || entry.routing != -1)
                text += Formatted(u" skipped by %d at %d", static_cast<int>(entry.routing), entry.origin);
        }
        return text;
    }
};

/// The survey of a plan, walked to its screen; the items are its entries, in order.
class Walk {
public:
    Walk(const Plan& plan, bool pages) : m_plan(plan)
    {
        std::vector<CQuestion*> made;
        for (const CString& item : plan.items)
            made.push_back(&m_survey.Numeric(item));
        for (const RoutingPlan& each : plan.routings) {
            std::unique_ptr<CCondition> condition;
            if (each.test != Test::Always)
                condition =
                    NumericTest(*made[each.tested],
                                each.test == Test::Equal ? ConditionType::Equal : ConditionType::Less, each.limit);
            CFiltre& routing = m_survey.Routing(each.type, *made[each.start], std::move(condition), made[each.target]);
            routing.SetBefore(true);
            routing.SetAfter(false);
            if (each.ifTrue != -1)
                routing.SetValueIfTrue(Formatted(u"%d", each.ifTrue));
            if (each.ifFalse != -1)
                routing.SetValueIfFalse(Formatted(u"%d", each.ifFalse));
            m_ids.push_back(routing.GetCodeFiltre());
        }
        std::vector<const CQuestion*> screen;
        for (int index = 0; index < static_cast<int>(plan.items.size()); ++index) {
            if (plan.IsShown(index))
                screen.push_back(made[index]);
        }
        if (pages)
            m_survey.Page(screen);
        else
            m_survey.Screen(screen);
        m_walk = std::make_unique<InterviewWalker>(m_survey.Prepare());
        for (int index = plan.firstValue; index < static_cast<int>(plan.items.size()); ++index)
            m_walk->Store(index, Formatted(u"%d", (index * 7 + 3) % 10));
    }

    /// Asks for the screen, as the first request and every reload does.
    Image Request()
    {
        std::shared_ptr<CEcranVirtual> screen;
        Image image;
        m_shown.clear();
        if ((*m_walk)->GetActiveScreen(screen, nullptr, nullptr, true, true)) {
            screen->FindEntryPositions(m_shown, m_walk->Interview());
            image.screen = m_walk->Current() + u" [";
            for (const int position : m_shown)
                image.screen += m_plan.items[position] + u' ';
            image.screen = image.screen.TrimRight() + u']';
        } else {
            image.screen = u"none";
        }
        for (int index = 0; index < static_cast<int>(m_plan.items.size()); ++index) {
            const CReponse& entry = (*m_walk)->GetReponse(index);
            image.entries.push_back(
                {entry.GetTypeReponse(), entry.GetReponse(), entry.GetFilteringResponse(), entry.GetFiltreID()});
        }
        return image;
    }

    int Position() { return (*m_walk)->GetReponseActive(); }
    const std::set<int>& Shown() const { return m_shown; }
    int32_t Id(size_t routing) const { return m_ids[routing]; }

private:
    const Plan& m_plan;
    SurveyBuilder m_survey;
    std::unique_ptr<InterviewWalker> m_walk;
    std::vector<int32_t> m_ids;
    std::set<int> m_shown;
};

/// Runs the routings of a screen once more in the order of a request, on the entries as an image has them: the value
/// routings of the entries after the position up to the last shown, whatever those entries hold, then the Before
/// routings of each entry shown that a routing has not skipped.
class Order {
public:
    Order(const Plan& plan, const Walk& walk, int position) : m_plan(plan), m_walk(walk), m_position(position) {}

    std::vector<EntryImage> Run(std::vector<EntryImage> entries) const
    {
        const std::set<int>& shown = m_walk.Shown();
        for (int entry = m_position + 1; entry <= *shown.rbegin(); ++entry) {
            for (size_t index = 0; index < m_plan.routings.size(); ++index) {
                const RoutingPlan& routing = m_plan.routings[index];
                if (routing.start == entry && IsValue(routing))
                    Give(entries, routing, Holds(entries, routing));
            }
        }
        for (const int entry : shown) {
            for (size_t index = 0; index < m_plan.routings.size(); ++index) {
                const RoutingPlan& routing = m_plan.routings[index];
                const EntryImage& start = entries[entry];
                if (routing.start != entry || start.origin != -1 || start.routing != -1)
                    continue;
                const bool holds = Holds(entries, routing);
                const int32_t id = m_walk.Id(index);
                switch (routing.type) {
                case RoutingType::SetValue: Give(entries, routing, holds); break;
                case RoutingType::SetValueAndSkip:
                    if (!holds)
                        Undo(entries, entry, id);
                    Give(entries, routing, holds);
                    break;
                case RoutingType::AskOnlyIf:
                    if (holds)
                        Undo(entries, entry, id);
                    else
                        Skip(entries, entry, routing.target, id);
                    break;
                default:
                    if (holds)
                        Skip(entries, entry, routing.target, id);
                    else
                        Undo(entries, entry, id);
                }
            }
        }
        return entries;
    }

private:
    static bool IsValue(const RoutingPlan& routing)
    {
        return routing.type == RoutingType::SetValue || routing.type == RoutingType::SetValueAndSkip;
    }

    static bool Holds(const std::vector<EntryImage>& entries, const RoutingPlan& routing)
    {
        if (routing.test == Test::Always)
            return true;
        const EntryImage& tested = entries[routing.tested];
        if (tested.state == EntryState::ToAsk || tested.state == EntryState::Skipped ||
            tested.state == EntryState::ReadOnly)
            return false;
        const int value = std::atoi(ToUtf8(tested.value).c_str());
        return routing.test == Test::Equal ? value == routing.limit : value < routing.limit;
    }

    void Give(std::vector<EntryImage>& entries, const RoutingPlan& routing, bool holds) const
    {
        const int value = holds ? routing.ifTrue : routing.ifFalse;
        EntryImage& target = entries[routing.target];
        if (value == -1 || target.state == EntryState::Skipped || target.state == EntryState::ReadOnly)
            return;
        target.value = Formatted(u"%d", value);
        if (target.state == EntryState::ToAsk)
            target.state = routing.target < routing.start ? EntryState::Answered : EntryState::AskAgain;
    }

    static void Skip(std::vector<EntryImage>& entries, int origin, int target, int32_t id)
    {
        EntryImage& entry = entries[target];
        if ((entry.origin != -1 || entry.routing != -1) && entry.origin < origin)
            return;
        entry.state = EntryState::Skipped;
        entry.origin = origin;
        entry.routing = id;
    }

    static void Undo(std::vector<EntryImage>& entries, int origin, int32_t id)
    {
        for (EntryImage& entry : entries) {
            if (entry.origin != origin || entry.routing != id)
                continue;
            if (entry.state == EntryState::Skipped)
                entry.state = EntryState::ToAsk;
            entry.origin = -1;
            entry.routing = -1;
        }
    }

    const Plan& m_plan;
    const Walk& m_walk;
    int m_position;
};

CString Describe(const Plan& plan)
{
    CString text;
    for (const CString& item : plan.items)
        text += item + u' ';
    for (const RoutingPlan& routing : plan.routings) {
        text += Formatted(u"\n  routing %d at %s to %s", static_cast<int>(routing.type), plan.items[routing.start],
                          plan.items[routing.target]);
        if (routing.test != Test::Always)
            text += Formatted(u" if %s %s %d", plan.items[routing.tested], routing.test == Test::Equal ? u"=" : u"<",
                              routing.limit);
        if (routing.ifTrue != -1 || routing.ifFalse != -1)
            text += Formatted(u", values %d and %d", routing.ifTrue, routing.ifFalse);
    }
    return text;
}

/// Empty when the requests of a seed's survey hold; else what went wrong. `unsettled` counts the surveys whose
/// routings have no state that their order leaves as it is.
CString Check(uint32_t seed, int& unsettled)
{
    const Plan plan = Planner(seed).Make();
    Image first[2];
    Image reload[2];
    bool settled[2] = {};
    for (const bool pages : {false, true}) {
        Walk walk(plan, pages);
        first[pages] = walk.Request();
        const char16_t* const layout = pages ? u"pages" : u"classic screens";
        // A preparation that answers the first question, where a routing skips the others, leaves nothing to show.
        if (first[pages].screen == u"none") {
            reload[pages] = walk.Request();
            continue;
        }
        // Where running the routings once more in their order changes nothing, that is what a reload leaves; where it
        // does change something but gets to such a state in the end, the first request should have got there.
        const Order order(plan, walk, walk.Position());
        std::vector<EntryImage> entries = first[pages].entries;
        for (int round = 0; round < 30 && !settled[pages]; ++round) {
            std::vector<EntryImage> next = order.Run(entries);
            settled[pages] = next == entries;
            entries = std::move(next);
        }
        if (settled[pages] && entries != first[pages].entries)
            return Formatted(u"On %s the first request leaves\n  %s\nwhere running its routings again in their order "
                             u"comes to rest at\n  %s",
                             layout, first[pages].Text(plan), Image{first[pages].screen, entries}.Text(plan));
        reload[pages] = walk.Request();
        if (settled[pages] && reload[pages] != first[pages])
            return Formatted(u"On %s the first request leaves\n  %s\nand a reload\n  %s", layout,
                             first[pages].Text(plan), reload[pages].Text(plan));
    }
    if (first[0] != first[1] || reload[0] != reload[1])
        return Formatted(u"Classic screens and pages differ: first\n  %s\n  %s\nreload\n  %s\n  %s",
                         first[0].Text(plan), first[1].Text(plan), reload[0].Text(plan), reload[1].Text(plan));
    unsettled += settled[0] || first[0].screen == u"none" ? 0 : 1;
    return {};
}

TEST(ScreenSettling, LeavesWhatTheRoutingsOfTheScreenLeaveWhenRunOnceMoreInTheirOrder)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    uint32_t first = 1;
    uint32_t last = 400;
#else
    uint32_t first = 1;
    uint32_t last = 3000;
#endif
    if (const char* const range = std::getenv("VELTO_SETTLING_SEEDS"))
        std::sscanf(range, "%u-%u", &first, &last);
    int failures = 0;
    int unsettled = 0;
    std::string failed;
    for (uint32_t seed = first; seed <= last; ++seed) {
        const CString fault = Check(seed, unsettled);
        if (fault.IsEmpty())
            continue;
        if (++failures <= 3)
            ADD_FAILURE() << "seed " << seed << ": " << ToUtf8(fault + u"\nSurvey: " + Describe(Planner(seed).Make()));
        failed += ' ' + std::to_string(seed);
    }
    EXPECT_EQ(failures, 0) << "seeds" << failed;
    // Routings that never settle prove only that the walk ends; most surveys must settle.
    EXPECT_LT(unsettled, static_cast<int>(last - first + 1) / 4);
}

}  // namespace
}  // namespace velto
