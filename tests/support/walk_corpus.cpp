#include "support/walk_corpus.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "foundation/static_tools.h"
#include "interview/entry_error.h"
#include "interview/entry_error_list.h"
#include "interview/interview_codes.h"
#include "interview/masque_modality.h"
#include "platform/encoding.h"
#include "routing/value_scripts.h"
#include "screens/ecran_virtual.h"
#include "support/interview_walker.h"
#include "support/survey_builder.h"

namespace velto {

WalkChoices::WalkChoices(const uint8_t* data, size_t size) : m_data(data), m_left(size)
{
    uint32_t seed = static_cast<uint32_t>(size);
    for (size_t index = 0; index < size; ++index)
        seed = seed * 31 + data[index];
    m_random.seed(seed);
}

int WalkChoices::Pick(int count)
{
    if (count <= 1)
        return 0;
    if (m_left > 0) {
        --m_left;
        return *m_data++ % count;
    }
    return static_cast<int>(m_random() % static_cast<uint32_t>(count));
}

namespace {

enum class ItemKind { Single, Multiple, Numeric, Open, Chapter, Loop };

/// A question, chapter or loop of the survey, in display order; the items inside a chapter or loop follow it.
struct ItemPlan {
    ItemKind kind = ItemKind::Numeric;
    LoopType loop = LoopType::Unset;
    /// The index of the enclosing chapter or loop, or -1.
    int parent = -1;
    /// The responses of a closed question or the items of a loop; the most iterations of a counter loop.
    int responses = 0;
    bool shown = false;
    /// On screens of several questions, shown on the screen of the shown question before it when that has the same
    /// parent and is no loop.
    bool together = false;
    /// On screens of several questions, its Before routing that counts is a script, which also changes the language to
    /// one that the survey does not have, so that the error it reports counts its runs as well.
    bool scriptCounter = false;
    /// What the respondent brought along for a question without a screen, as data loaded from elsewhere would.
    CString preAnswer;
    /// A chapter at which the interview pauses, with a screen of its own when it is shown.
    bool pause = false;
    /// The order of the responses, of a chapter's children or of a loop's items, and its seed.
    RotationType rotation = RotationType::None;
    int rotationSeed = 0;
    /// The responses or items come from the answers to this earlier item, by `link`; -1 for none.
    int linkSource = -1;
    LinkType link = LinkType::None;
    /// A table loop with more iterations than items.
    int extraIterations = 0;
    /// "Don't know" may be answered, and is where the answer is -1; a number or a text may be left empty.
    bool dontKnow = false;
    /// The first time it is shown, the page is posted empty and refused before it is answered.
    bool refused = false;
    /// The scenarios that the item belongs to; none for all.
    std::vector<int> versions;
    /// The answer on the first time asked, and on every time after. An iteration loop gives the number of
    /// iterations to take.
    CString first;
    CString again;
};

enum class Test { Always, Has, HasNone, Equal, Less };

struct ConditionPlan {
    Test test = Test::Always;
    int question = -1;
    int value = 0;
};

struct RoutingPlan {
    RoutingType type = RoutingType::GoTo;
    /// An item, or kNoStartQuestion or kStartAtEnd.
    int start = 0;
    int target = -1;
    ConditionPlan condition;
    bool before = false;
    bool after = true;
    bool during = false;
    bool evenWhenSkipped = false;
    /// A value routing adds 1 to its target rather than giving it `value`.
    bool countUp = false;
    /// The scenario that a scenario routing sets.
    int version = 0;
    CString value;
    /// The script of a script routing, by shortcuts.
    CString script;
};

struct SurveyPlan {
    std::vector<ItemPlan> items;
    std::vector<RoutingPlan> routings;
    /// On screens of several questions, a question may share the screen of the one before it across the bounds of
    /// chapters, loops and iterations.
    bool looseGroups = false;
    /// Drawn with the shapes that came last: pauses, scenarios, screen groups, rotations, links, table loops with
    /// fewer items than iterations, refused pages and "don't know". Each showing then also names the order of the
    /// responses of its entries.
    bool otherShapes = false;
    /// The seed of the interview, on which its rotations depend.
    int32_t seed = 1;
    /// On classic screens, a first screen group that is active while this condition holds, and that holds the same
    /// screens as the second; empty for one group.
    ConditionPlan groupCondition;
    bool twoGroups = false;

    /// The survey has start routings, and they can move to a silent first question. Not when a routing jumps back to
    /// the first item: the walk then goes on from the entry before the target, and arrives at the target from the
    /// start without leaving it again, but leaves the silent question again and runs its routings.
    bool CanMoveStartRoutings() const
    {
        // A rotation of seed -1 is drawn from the question's id, which the silent question changes.
        for (const ItemPlan& item : items) {
            if (item.rotation != RotationType::None && item.rotationSeed == -1)
                return false;
        }
        bool start = false;
        for (const RoutingPlan& routing : routings) {
            if (routing.target == 0 && IsJump(routing.type))
                return false;
            // A value set from the start runs the live routings of its target before the walk has left the start,
            // and a jump that they make lands the walk on its target, where the same routings run at a first question
            // take the walk to the entry before it. That order belongs to the walk of entries, not to what skips from
            // the start or to either layout.
            if (routing.start == kNoStartQuestion && routing.type == RoutingType::SetValue)
                return false;
            start = start || routing.start == kNoStartQuestion;
        }
        return start;
    }

    bool HasScreensOfSeveral() const
    {
        for (const ItemPlan& item : items) {
            if (item.together)
                return true;
        }
        return false;
    }

    static bool IsJump(RoutingType type)
    {
        return type == RoutingType::GoTo || type == RoutingType::GoBack || type == RoutingType::GoToWithoutSaving ||
               type == RoutingType::GoToIncomplete;
    }
};

int Number(std::u16string_view text)
{
    int32_t value = 0;
    CStaticTools::EstLong(text, value);
    return value;
}

CString ItemName(int index)
{
    return Formatted(u"Q%d", index + 1);
}

/// Draws a survey plan.
class Planner {
public:
    /// Without `shownRoutings`, a plan as the generator drew it before it drew the routings that act as a screen of
    /// several questions is shown; the seeds of older faults draw the survey they found them with.
    Planner(WalkChoices& choices, bool shownRoutings, bool loopShapes, bool otherShapes)
        : m_choices(choices), m_shownRoutings(shownRoutings), m_loopShapes(loopShapes), m_otherShapes(otherShapes)
    {}

    SurveyPlan Make()
    {
        AddItems(-1, 2 + Pick(6), 0, false);
        bool anyShown = false;
        for (const ItemPlan& item : m_plan.items)
            anyShown = anyShown || item.shown;
        if (!anyShown)
            ShowFirstQuestion();
        for (int motif = Pick(6); motif > 0; --motif)
            AddMotif();
        // Drawn last, so that what is drawn before them stays the same for each seed.
        if (Chance(50)) {
            for (ItemPlan& item : m_plan.items)
                item.together = item.shown && Chance(40);
            m_plan.looseGroups = m_loopShapes && Chance(50);
        }
        for (RoutingPlan& routing : m_plan.routings) {
            if (routing.type == RoutingType::SetValue && !routing.countUp && Chance(15))
                routing.start = kNoStartQuestion;
        }
        if (m_shownRoutings) {
            for (ItemPlan& item : m_plan.items)
                item.scriptCounter = item.shown && Chance(35);
            for (int motif = Pick(4); motif > 0; --motif)
                AddShownMotif();
        }
        // Drawn after all the rest, so that the other draws of a seed stay as they were.
        if (m_otherShapes)
            AddOtherShapes();
        return m_plan;
    }

private:
    int Pick(int count) { return m_choices.Pick(count); }
    bool Chance(int percent) { return m_choices.Chance(percent); }
    int Count() const { return static_cast<int>(m_plan.items.size()); }

    void AddItems(int parent, int count, int depth, bool inLoop)
    {
        for (int made = 0; made < count; ++made) {
            const int index = Count();
            m_plan.items.emplace_back();
            ItemPlan& item = m_plan.items.back();
            item.parent = parent;
            const int roll = Pick(20);
            const int deepest = m_loopShapes ? 3 : 2;
            if (depth < deepest && roll < 2) {
                item.kind = ItemKind::Chapter;
                AddItems(index, 1 + Pick(3), depth + 1, inLoop);
            } else if (depth < deepest && (!inLoop || m_loopShapes) && roll < (m_loopShapes ? 7 : 5)) {
                MakeLoop(item);
                AddItems(index, 1 + Pick(m_loopShapes ? 3 : 2), depth + 1, true);
            } else {
                MakeQuestion(item, parent == -1);
            }
        }
    }

    void MakeLoop(ItemPlan& item)
    {
        constexpr LoopType kLoops[] = {LoopType::Table, LoopType::Iteration, LoopType::Preliminary, LoopType::Counter};
        item.kind = ItemKind::Loop;
        item.loop = kLoops[Pick(4)];
        item.responses = 2 + Pick(2);
        // A table loop has nothing to ask.
        item.shown = item.loop != LoopType::Table && Chance(85);
        item.first = Answer(item);
        item.again = Chance(50) ? Answer(item) : item.first;
    }

    void MakeQuestion(ItemPlan& item, bool topLevel)
    {
        constexpr ItemKind kKinds[] = {ItemKind::Single, ItemKind::Multiple, ItemKind::Numeric, ItemKind::Numeric,
                                       ItemKind::Open};
        item.kind = kKinds[Pick(5)];
        item.responses = 2 + Pick(3);
        item.shown = Chance(70);
        item.first = Answer(item);
        item.again = Chance(50) ? Answer(item) : item.first;
        if (!item.shown && topLevel && Chance(70))
            item.preAnswer = item.first;
    }

    CString Answer(const ItemPlan& item)
    {
        switch (item.kind) {
        case ItemKind::Single: return Formatted(u"%d", 1 + Pick(item.responses));
        case ItemKind::Numeric: return Formatted(u"%d", Pick(10));
        case ItemKind::Open: return Formatted(u"t%d", Pick(3));
        case ItemKind::Chapter: return {};
        case ItemKind::Multiple:
        case ItemKind::Loop: break;
        }
        if (item.loop == LoopType::Counter || item.loop == LoopType::Iteration)
            return Formatted(u"%d", Pick(item.responses + 1));
        CString chosen;
        for (int response = 1; response <= item.responses; ++response) {
            if (Chance(50))
                chosen += (chosen.IsEmpty() ? u"" : u";") + Formatted(u"%d", response);
        }
        return chosen.IsEmpty() ? CString(u"1") : chosen;
    }

    void ShowFirstQuestion()
    {
        for (ItemPlan& item : m_plan.items) {
            if (item.kind != ItemKind::Chapter && item.loop != LoopType::Table) {
                item.shown = true;
                item.preAnswer.Empty();
                return;
            }
        }
        // Only chapters and table loops: the last item is a question inside them.
        m_plan.items.back().shown = true;
    }

    /// Any item but a chapter; with loop shapes, now and then a chapter too.
    int AnyQuestion()
    {
        const bool chapters = m_loopShapes && Chance(20);
        for (int tries = 0; tries < 8; ++tries) {
            const int index = Pick(Count());
            if (chapters || m_plan.items[index].kind != ItemKind::Chapter)
                return index;
        }
        return Count() - 1;
    }

    /// A numeric question outside chapters and loops that has no screen, for a flag or a counter; -1 when none.
    int SilentNumber()
    {
        std::vector<int> found;
        for (int index = 0; index < Count(); ++index) {
            const ItemPlan& item = m_plan.items[index];
            if (item.kind == ItemKind::Numeric && !item.shown && (item.parent == -1 || m_loopShapes) &&
                !m_used.contains(index))
                found.push_back(index);
        }
        if (found.empty())
            return -1;
        const int index = found[Pick(static_cast<int>(found.size()))];
        m_used.insert(index);
        return index;
    }

    ConditionPlan Condition()
    {
        ConditionPlan condition;
        if (Chance(15))
            return condition;
        condition.question = AnyQuestion();
        const ItemPlan& item = m_plan.items[condition.question];
        if (item.kind == ItemKind::Numeric) {
            condition.test = Chance(50) ? Test::Equal : Test::Less;
            condition.value = Pick(10);
        } else if (item.kind == ItemKind::Single || item.kind == ItemKind::Multiple ||
                   item.loop == LoopType::Preliminary) {
            condition.test = Chance(60) ? Test::Has : Test::HasNone;
            condition.value = 1 + Pick(item.responses);
        } else {
            condition.test = Test::Always;
        }
        return condition;
    }

    /// A condition that holds on a question's first answer and not on the next, so that a jump back over the question
    /// is taken once; on a question between `first` and `last` when there is one with a screen.
    ConditionPlan Guard(int first, int last)
    {
        std::vector<int> found;
        for (int index = first; index <= last && index < Count(); ++index) {
            const ItemPlan& item = m_plan.items[index];
            if (item.shown && (item.kind == ItemKind::Numeric || item.kind == ItemKind::Single))
                found.push_back(index);
        }
        if (found.empty())
            return Condition();
        const int question = found[Pick(static_cast<int>(found.size()))];
        ItemPlan& item = m_plan.items[question];
        const int answer = Number(item.first);
        if (item.kind == ItemKind::Numeric) {
            item.again = Formatted(u"%d", (answer + 1) % 10);
            return {Test::Equal, question, answer};
        }
        item.again = Formatted(u"%d", answer % item.responses + 1);
        return {Test::Has, question, answer};
    }

    void Time(RoutingPlan& routing)
    {
        switch (Pick(5)) {
        case 0:
            routing.before = true;
            routing.after = false;
            break;
        case 1: routing.before = true; break;
        case 2: routing.during = true; break;
        default: break;
        }
        routing.evenWhenSkipped = Chance(15);
    }

    RoutingPlan& Add(RoutingType type, int start, int target, const ConditionPlan& condition)
    {
        RoutingPlan& routing = m_plan.routings.emplace_back();
        routing.type = type;
        routing.start = start;
        routing.target = target;
        routing.condition = condition;
        return routing;
    }

    void AddMotif()
    {
        switch (Pick(9)) {
        case 0:
        case 1:
        case 2: return AddSkip(AnyQuestion());
        case 3:
        case 4: return AddJumpBack(AnyQuestion());
        case 5: return AddCounter();
        case 6: return AddSkip(kNoStartQuestion);
        case 7: return Chance(50) ? AddJumpBack(kStartAtEnd) : AddEnding(kStartAtEnd);
        default: return AddValue();
        }
    }

    void AddSkip(int start)
    {
        constexpr RoutingType kForward[] = {RoutingType::GoTo, RoutingType::GoToWithoutSaving,
                                            RoutingType::GoToIncomplete};
        constexpr RoutingType kSkips[] = {RoutingType::DoNotAsk, RoutingType::Invisible, RoutingType::AskOnlyIf};
        if (Chance(20))
            return AddEnding(start);
        if (Chance(50)) {
            const int first = start == kNoStartQuestion ? 0 : start + 1;
            const int target = first >= Count() || Chance(15) ? -1 : first + Pick(Count() - first);
            Time(Add(kForward[Pick(3)], start, target, Condition()));
        } else {
            Time(Add(kSkips[Pick(3)], start, AnyQuestion(), Condition()));
        }
    }

    void AddEnding(int start)
    {
        constexpr RoutingType kEndings[] = {RoutingType::Complete, RoutingType::GoToIncomplete,
                                            RoutingType::GoToWithoutSaving};
        RoutingPlan& routing = Add(kEndings[Pick(3)], start, -1, Condition());
        routing.value = Formatted(u"%d", Pick(4));
        if (start != kStartAtEnd)
            Time(routing);
    }

    /// Jumps back, once while a flag that the jump itself turns off allows it, or whenever a condition holds.
    void AddJumpBack(int start)
    {
        const int from = start == kStartAtEnd ? Count() - 1 : start;
        const int target = Pick(from + 1);
        const RoutingType type = Chance(50) ? RoutingType::GoBack : RoutingType::GoTo;
        const int flag = SilentNumber();
        if (flag == -1) {
            RoutingPlan& routing = Add(type, start, target, Guard(target, from));
            if (start != kStartAtEnd)
                Time(routing);
            return;
        }
        m_plan.items[flag].preAnswer = u"1";
        RoutingPlan& jump = Add(type, start, target, {Test::Equal, flag, 1});
        if (start != kStartAtEnd)
            Time(jump);
        const RoutingPlan timing = jump;
        RoutingPlan& off = Add(RoutingType::SetValue, start, flag, {});
        off.value = u"2";
        off.before = timing.before;
        off.after = timing.after;
        off.evenWhenSkipped = timing.evenWhenSkipped;
    }

    /// Counts a question without a screen up and jumps back while it is below a limit.
    void AddCounter()
    {
        const int counter = SilentNumber();
        if (counter == -1)
            return AddJumpBack(AnyQuestion());
        m_plan.items[counter].preAnswer = u"0";
        Add(RoutingType::SetValue, counter, counter, {}).countUp = true;
        const RoutingType type = Chance(50) ? RoutingType::GoBack : RoutingType::GoTo;
        Add(type, counter, Chance(70) ? counter : Pick(counter + 1), {Test::Less, counter, 1 + Pick(3 * Count() + 3)});
    }

    void AddValue()
    {
        std::vector<int> numbers;
        for (int index = 0; index < Count(); ++index) {
            if (m_plan.items[index].kind == ItemKind::Numeric)
                numbers.push_back(index);
        }
        if (numbers.empty())
            return AddSkip(AnyQuestion());
        const int start = AnyQuestion();
        RoutingPlan& routing =
            Add(RoutingType::SetValue, start, numbers[Pick(static_cast<int>(numbers.size()))], Condition());
        routing.value = Formatted(u"%d", Pick(10));
        Time(routing);
    }

    /// A question with a screen, else any question.
    int ShownQuestion()
    {
        std::vector<int> found;
        for (int index = 0; index < Count(); ++index) {
            if (m_plan.items[index].shown && m_plan.items[index].kind != ItemKind::Loop)
                found.push_back(index);
        }
        return found.empty() ? AnyQuestion() : found[Pick(static_cast<int>(found.size()))];
    }

    /// A numeric question, or -1.
    int AnyNumber()
    {
        std::vector<int> numbers;
        for (int index = 0; index < Count(); ++index) {
            if (m_plan.items[index].kind == ItemKind::Numeric)
                numbers.push_back(index);
        }
        return numbers.empty() ? -1 : numbers[Pick(static_cast<int>(numbers.size()))];
    }

    /// Routings of shown questions that run as their screen is shown, and decide on what a later question of the
    /// screen changes: a go-to forward, the completion, a value and the question that it decides to ask, and a script
    /// that skips.
    void AddShownMotif()
    {
        const int start = ShownQuestion();
        const auto shownOnly = [](RoutingPlan& routing) {
            routing.before = true;
            routing.after = false;
        };
        switch (Pick(4)) {
        case 0: {
            const int target = start + 1 >= Count() || Chance(10) ? -1 : start + 1 + Pick(Count() - start - 1);
            shownOnly(Add(RoutingType::GoTo, start, target, Condition()));
            return;
        }
        case 1: {
            RoutingPlan& routing = Add(RoutingType::Complete, start, -1, Condition());
            routing.before = true;
            routing.after = Chance(50);
            return;
        }
        case 2: {
            const int number = AnyNumber();
            if (number == -1)
                return;
            const int value = Pick(10);
            RoutingPlan& set =
                Add(Chance(50) ? RoutingType::SetValue : RoutingType::SetValueAndSkip, start, number, Condition());
            set.value = Formatted(u"%d", value);
            shownOnly(set);
            Time(Add(RoutingType::AskOnlyIf, ShownQuestion(), AnyQuestion(),
                     {Chance(50) ? Test::Equal : Test::Less, number, value}));
            return;
        }
        default: {
            RoutingPlan& routing = Add(RoutingType::RunScript, start, -1, {});
            const CString skip = ItemName(AnyQuestion()) + u".Skip()";
            const int number = AnyNumber();
            routing.script = number == -1 ? skip
                                          : Formatted(u"If %s.Value %s %d Then\n%s\nEndIf", ItemName(number),
                                                      Chance(50) ? u"=" : u"<", Pick(10), skip);
            Time(routing);
        }
        }
    }

    /// Pauses, rotations, links, table loops with fewer items than iterations, "don't know", refused pages, scenarios
    /// and screen groups, over the items drawn.
    void AddOtherShapes()
    {
        m_plan.otherShapes = true;
        m_plan.seed = 1 + Pick(100'000);
        constexpr RotationType kRotations[] = {RotationType::Random, RotationType::Circular, RotationType::Reversed,
                                               RotationType::Alphabetical};
        for (int index = 0; index < Count(); ++index) {
            ItemPlan& item = m_plan.items[index];
            const bool closed = item.kind == ItemKind::Single || item.kind == ItemKind::Multiple;
            if (item.kind == ItemKind::Chapter && Chance(40)) {
                item.pause = true;
                item.shown = Chance(60);
            }
            if ((closed || item.kind == ItemKind::Chapter || item.loop == LoopType::Table ||
                 item.loop == LoopType::Preliminary) &&
                Chance(30)) {
                item.rotation = kRotations[Pick(item.kind == ItemKind::Chapter ? 3 : 4)];
                item.rotationSeed = Pick(5) - 2;
            }
            if ((closed || item.loop == LoopType::Table) && Chance(25)) {
                std::vector<int> sources;
                for (int before = 0; before < index; ++before) {
                    const ItemPlan& source = m_plan.items[before];
                    if ((source.kind == ItemKind::Single || source.kind == ItemKind::Multiple) &&
                        source.linkSource == -1)
                        sources.push_back(before);
                }
                if (!sources.empty()) {
                    constexpr LinkType kLinks[] = {LinkType::All, LinkType::Answered, LinkType::NotAnswered,
                                                   LinkType::AnsweredAnywhere};
                    item.linkSource = sources[Pick(static_cast<int>(sources.size()))];
                    item.link = kLinks[Pick(4)];
                    // One response of its own, which a link never hides; the answer is one that the link offers.
                    item.responses = 1;
                    item.preAnswer.Empty();
                }
            }
            if (item.loop == LoopType::Table && item.linkSource == -1 && Chance(30))
                item.extraIterations = 1 + Pick(2);
            if (closed && item.linkSource == -1 && Chance(25)) {
                item.dontKnow = true;
                if (Chance(40))
                    item.first = u"-1";
                if (Chance(40))
                    item.again = u"-1";
            }
            item.refused = item.shown && item.kind != ItemKind::Chapter && Chance(15);
            if (item.kind != ItemKind::Loop && Chance(12))
                item.versions = Chance(50) ? std::vector<int>{1 + Pick(2)} : std::vector<int>{1, 2};
        }
        for (RoutingPlan& routing : m_plan.routings) {
            const ConditionPlan& condition = routing.condition;
            if (condition.test == Test::Has || condition.test == Test::HasNone) {
                if (m_plan.items[condition.question].dontKnow && Chance(40))
                    routing.condition.value = kDontKnowCode;
            }
        }
        for (int scenario = Chance(35) ? 1 + Pick(2) : 0; scenario > 0; --scenario) {
            RoutingPlan& routing = Add(RoutingType::ChangeVersion, AnyQuestion(), -1, Condition());
            routing.version = 1 + Pick(2);
            Time(routing);
        }
        if (Chance(25)) {
            m_plan.twoGroups = true;
            if (const int number = AnyNumber(); number != -1)
                m_plan.groupCondition = {Chance(50) ? Test::Equal : Test::Less, number, Pick(10)};
            Time(Add(RoutingType::ChangeScreenGroup, AnyQuestion(), -1, {}));
        }
        // Numbers and texts that may be left without an answer, and now and then are; drawn last, so that the draws
        // above stay as they were.
        for (ItemPlan& item : m_plan.items) {
            if ((item.kind == ItemKind::Numeric || item.kind == ItemKind::Open) && Chance(20)) {
                item.dontKnow = true;
                if (Chance(40))
                    item.first.Empty();
                if (Chance(40))
                    item.again.Empty();
            }
        }
    }

    WalkChoices& m_choices;
    bool m_shownRoutings;
    bool m_loopShapes;
    bool m_otherShapes;
    SurveyPlan m_plan;
    /// The questions that already serve as a flag or a counter.
    std::set<int> m_used;
};

/// The names of the questions that count the runs of a Before routing, by a value and by a script, before the name of
/// the question whose routing it is.
constexpr char16_t kValueCounter[] = u"K";
constexpr char16_t kScriptCounter[] = u"KS";

CString ReadWriteScript(const CString& script, SurveyBuilder& survey)
{
    return TranslatedScript(script, ScriptMode::ByShortcut, ScriptDialect::ReadWrite, survey.Get(), -1);
}

/// The ids of the responses of a drawn item as the survey offers them: those of the question that it is linked to
/// first, then its own.
std::vector<int32_t> OfferedIds(const SurveyPlan& survey, int item, const std::vector<CQuestion*>& questions)
{
    std::vector<int32_t> ids;
    if (const int source = survey.items[item].linkSource; source != -1)
        ids = OfferedIds(survey, source, questions);
    for (int index = 0; index < questions[item]->GetNbreModalite(); ++index)
        ids.push_back(questions[item]->GetModalite(index).GetCode());
    return ids;
}

std::unique_ptr<CCondition> MakeCondition(const SurveyPlan& survey, const ConditionPlan& plan,
                                          const std::vector<CQuestion*>& questions)
{
    if (plan.test == Test::Always)
        return nullptr;
    const CQuestion& question = *questions[plan.question];
    if ((plan.test == Test::Has || plan.test == Test::HasNone) && plan.value > 0 &&
        survey.items[plan.question].linkSource != -1) {
        // A response of the question that it is linked to, or its own.
        const std::vector<int32_t> ids = OfferedIds(survey, plan.question, questions);
        auto leaf = ClosedTest(question, plan.test == Test::Has ? ConditionType::Has : ConditionType::HasNone, {});
        leaf->AddResponseId(ids[static_cast<size_t>(plan.value - 1) % ids.size()]);
        return leaf;
    }
    switch (plan.test) {
    case Test::Has: return Has(question, {plan.value});
    case Test::HasNone: return ClosedTest(question, ConditionType::HasNone, {plan.value});
    case Test::Equal: return NumericTest(question, ConditionType::Equal, plan.value);
    default: return NumericTest(question, ConditionType::Less, plan.value);
    }
}

/// The survey of a plan on classic screens or on pages, of one question each or of several. With `silentStart` it
/// begins with a question that no screen shows and that is answered before the walk, and the start routings are
/// routings of that question.
std::unique_ptr<CQuestionnaire> Build(const SurveyPlan& plan, bool pages, bool silentStart, bool grouped = false)
{
    SurveyBuilder survey;
    const CQuestion* silent = silentStart ? &survey.Numeric(u"Z0") : nullptr;
    std::vector<CQuestion*> made;
    std::vector<int> open;
    for (int index = 0; index < static_cast<int>(plan.items.size()); ++index) {
        const ItemPlan& item = plan.items[index];
        for (; !open.empty() && open.back() != item.parent; open.pop_back())
            survey.End();
        CStringArray responses;
        for (int response = 1; response <= item.responses; ++response)
            responses.push_back(Formatted(u"r%d", response));
        const CString name = ItemName(index);
        switch (item.kind) {
        case ItemKind::Single: made.push_back(&survey.Single(name, responses)); break;
        case ItemKind::Multiple: made.push_back(&survey.Multiple(name, responses)); break;
        case ItemKind::Numeric: made.push_back(&survey.Numeric(name)); break;
        case ItemKind::Open: made.push_back(&survey.Open(name)); break;
        case ItemKind::Chapter: made.push_back(&survey.BeginChapter(name)); break;
        case ItemKind::Loop:
            made.push_back(item.loop == LoopType::Counter
                               ? &survey.BeginCounterLoop(name, static_cast<int16_t>(item.responses))
                               : &survey.BeginLoop(name, item.loop, responses));
            break;
        }
        if (item.kind == ItemKind::Chapter || item.kind == ItemKind::Loop)
            open.push_back(index);
        CQuestion& question = *made.back();
        question.SetArret(item.pause);
        question.SetNonReponse(question.EstNonReponse() || item.dontKnow);
        if (item.rotation != RotationType::None) {
            question.SetOrdreReponse(item.rotation);
            question.SetRotationSeed(item.rotationSeed);
            // The last response stays where it is, and the one before it follows the one before that.
            if (item.kind != ItemKind::Chapter && question.GetNbreModalite() >= 3 && item.rotationSeed % 2 == 0) {
                question.GetAdrModalite(question.GetNbreModalite() - 1)->SetRotationBehaviour(RotationBehaviour::Fixed);
                question.GetAdrModalite(question.GetNbreModalite() - 2)
                    ->SetRotationBehaviour(RotationBehaviour::FollowsPrevious);
            }
        }
        if (!item.versions.empty())
            question.SetVersions(CDWordArray(item.versions.begin(), item.versions.end()));
        if (item.linkSource != -1) {
            question.SetTypeLiaison(item.link);
            question.SetCodeQuestionSource(made[item.linkSource]->GetCodeQuestion());
        }
        if ((item.linkSource != -1 && (item.kind == ItemKind::Multiple || item.kind == ItemKind::Loop)) ||
            item.extraIterations > 0)
            question.SetNbMaxReponse(
                static_cast<int16_t>(OfferedIds(plan, index, made).size() + static_cast<size_t>(item.extraIterations)));
    }
    for (; !open.empty(); open.pop_back())
        survey.End();
    // On screens of several questions, each shown question outside chapters and loops has a Before routing that counts
    // each of its runs in a question of its own that no screen shows, "K" and its name; CheckCounts reads them.
    std::vector<std::pair<CQuestion*, CQuestion*>> counted;
    for (int index = 0; grouped && index < static_cast<int>(plan.items.size()); ++index) {
        const ItemPlan& item = plan.items[index];
        if (item.shown && item.parent == -1 && item.kind != ItemKind::Loop)
            counted.emplace_back(
                made[index], &survey.Numeric((item.scriptCounter ? kScriptCounter : kValueCounter) + ItemName(index)));
    }

    for (const RoutingPlan& routing : plan.routings) {
        const bool moved = silent && routing.start == kNoStartQuestion;
        const int32_t start = routing.start >= 0 ? made[routing.start]->GetCodeQuestion()
                              : moved            ? silent->GetCodeQuestion()
                                                 : routing.start;
        const CQuestion* target = routing.target == -1 ? nullptr : made[routing.target];
        CFiltre& built = survey.Routing(routing.type, start, MakeCondition(plan, routing.condition, made), target);
        // A start routing runs only as the interview leaves its start; on arrival at a question it would also skip
        // the question itself.
        built.SetBefore(routing.before && !moved);
        built.SetAfter(routing.after);
        built.SetDuring(routing.during);
        built.SetEvenWhenSkipped(routing.evenWhenSkipped);
        if (routing.type == RoutingType::ChangeVersion)
            built.SetVersionId(routing.version);
        if (routing.countUp)
            built.SetValueIfTrue(Formatted(u"^%d^ + 1", target->GetCodeQuestion()));
        else if (!routing.script.IsEmpty())
            built.SetValueIfTrue(ReadWriteScript(routing.script, survey));
        else if (!routing.value.IsEmpty())
            built.SetValueIfTrue(routing.value);
    }
    for (const auto& [question, counter] : counted) {
        const bool script = counter->GetShortcut().StartsWith(kScriptCounter);
        CFiltre& count =
            survey.Routing(script ? RoutingType::RunScript : RoutingType::SetValue, *question, nullptr, counter);
        const CString& name = counter->GetShortcut();
        const CString counting = Formatted(u"%s.SetValue(%s.Value + 1)\nInterview.SetLanguage(\"xx\")", name, name);
        count.SetValueIfTrue(script ? ReadWriteScript(counting, survey)
                                    : Formatted(u"^%d^ + 1", counter->GetCodeQuestion()));
        count.SetBefore(true);
        count.SetAfter(false);
    }

    std::vector<std::vector<const CQuestion*>> groups;
    int last = -1;
    for (size_t index = 0; index < plan.items.size(); ++index) {
        const ItemPlan& item = plan.items[index];
        if (!item.shown)
            continue;
        if (grouped && item.together && last != -1 &&
            (plan.looseGroups || (plan.items[last].parent == item.parent && plan.items[last].kind != ItemKind::Loop)))
            groups.back().push_back(made[index]);
        else
            groups.push_back({made[index]});
        last = static_cast<int>(index);
    }
    // A first group of classic screens, active while its condition holds, holds the screens of the second in the
    // reverse order.
    if (!pages && plan.twoGroups) {
        CScreenGroup& first = survey.ScreenGroup(u"First");
        const ConditionPlan& condition = plan.groupCondition;
        first.GetAdrSettings()->SetScripts(
            condition.test == Test::Always ? CString(u"true")
                                           : Formatted(u"^%d^ %s %d", made[condition.question]->GetCodeQuestion(),
                                                       condition.test == Test::Equal ? u"=" : u"<", condition.value));
        for (auto group = groups.rbegin(); group != groups.rend(); ++group)
            survey.Screen(*group);
        survey.ScreenGroup(u"Second");
    }
    for (const auto& group : groups) {
        if (pages)
            survey.Page(group);
        else
            survey.Screen(group);
    }
    survey.Prepare();
    return survey.Release();
}

/// What one walk showed, stored and ended with.
struct WalkTrace {
    std::vector<CString> steps;
    CString end;
    std::vector<CString> entries;
    bool cut = false;
    /// The walk stopped short of the end, on routings that kept jumping back.
    bool gaveUp = false;
    /// A reload that gave another screen or position, or a screen that does not show its position.
    CString fault;
    /// Reloads whose counts were checked on an entry after the position.
    int counted = 0;
};

/// The answer to an entry on its `times`-th showing, from 0.
CString AnswerFor(const SurveyPlan& plan, CMasqueSaisie& interview, int position, int times)
{
    const CQuestion& question = *interview.GetQuestionParNroReponse(position);
    const CString& shortcut = question.GetShortcut();
    if (!shortcut.StartsWith(u"Q"))
        return u"1";
    const ItemPlan& item = plan.items[Number(shortcut.Mid(1)) - 1];
    const CString& answer = times == 0 ? item.first : item.again;
    if (item.linkSource != -1 && item.kind != ItemKind::Loop) {
        // A response that the link offers here, by the place that the answer drawn gives among them.
        ResponseItems offered;
        interview.CreateResponsesArray(position, offered, true, false, -1, -1);
        std::vector<int32_t> all;
        question.GetAllModalityCodes(all, false);
        CString chosen;
        for (size_t index = 0; index < offered.size(); ++index) {
            const size_t place = static_cast<size_t>(std::max(Number(answer), 1) - 1) % offered.size();
            if (index == place || (item.kind == ItemKind::Multiple && index == (place + 2) % offered.size()))
                chosen +=
                    Formatted(u"%s%d", chosen.IsEmpty() ? u"" : u";", IndexOf(all, offered[index]->GetCode()) + 1);
        }
        return chosen;
    }
    if (item.loop != LoopType::Iteration)
        return answer;
    // The iterations of a loop that begins each with the choice of an item take the items in turn, and "don't know"
    // once they are as many as the answer says.
    int iteration = 0;
    for (int before = 0; before < position; ++before) {
        if (interview.GetReponse(before).GetNroQuestion() == interview.GetReponse(position).GetNroQuestion())
            ++iteration;
    }
    return iteration < Number(answer) ? Formatted(u"%d", iteration + 1) : CString(u"-1");
}

bool IsCounter(const CString& name)
{
    return name.StartsWith(CString(kValueCounter) + u'Q') || name.StartsWith(CString(kScriptCounter) + u'Q');
}

bool IsScriptCounter(const CString& name)
{
    return name.StartsWith(kScriptCounter);
}

/// The counters of a survey, by the entry whose Before routing counts each up.
std::map<int, int> FindCounters(InterviewWalker& walk)
{
    std::map<int, int> counters;
    for (int entry = 0; entry < walk->GetNbreReponse(); ++entry) {
        if (const CString name = walk.Name(entry); IsCounter(name))
            counters.emplace(walk.Position(name.Mid(IsScriptCounter(name) ? 2 : 1)), entry);
    }
    return counters;
}

/// The runs of the script counters, which each report that the survey has no such language.
int CountScriptRuns(InterviewWalker& walk)
{
    return static_cast<int>(std::ranges::count(walk->GetErrors(), CMasqueSaisieErrorStoring::ErrorKind::InvalidLanguage,
                                               &CMasqueSaisieErrorStoring::CErrorInfo::kind));
}

/// What an entry holds, as a reload must leave it.
struct EntryImage {
    EntryState state = EntryState::ToAsk;
    CString value;
    int origin = -1;
    int32_t routing = -1;
    bool visible = true;

    bool operator==(const EntryImage&) const = default;
};

/// All that the interview holds but its counters and the questions that its routings count up; compared as it is, and
/// written out only for a fault.
struct InterviewImage {
    int position = -1;
    int completion = 0;
    int32_t mainCode = 0;
    int32_t secondaryCode = 0;
    std::vector<EntryImage> entries;

    bool operator==(const InterviewImage&) const = default;

    CString Text() const
    {
        CString text = Formatted(u"%d %d %d %d;", position, completion, mainCode, secondaryCode);
        for (const EntryImage& entry : entries)
            text += Formatted(u"%d %s %d %d %d;", static_cast<int>(entry.state), entry.value, entry.origin,
                              static_cast<int>(entry.routing), entry.visible);
        return text;
    }
};

/// `compared` lists the entries that are not counters, and `countedUp` those whose values are left out. The image is
/// filled in place, so that the walk's two images keep their room from one step to the next.
void Snapshot(const CMasqueSaisie& interview, const std::vector<int>& compared, const std::set<int>& countedUp,
              InterviewImage& image)
{
    image.position = interview.GetReponseActive();
    image.completion = static_cast<int>(interview.GetCompletionState());
    image.mainCode = interview.GetMainInterviewCode();
    image.secondaryCode = interview.GetSecondaryInterviewCode();
    image.entries.resize(compared.size());
    for (size_t index = 0; index < compared.size(); ++index) {
        const CReponse& each = interview.GetReponse(compared[index]);
        EntryImage& entry = image.entries[index];
        entry.state = each.GetTypeReponse();
        if (countedUp.contains(compared[index]))
            entry.value.Empty();
        else
            entry.value = each.GetReponse();
        entry.origin = each.GetFilteringResponse();
        entry.routing = each.GetFiltreID();
        entry.visible = each.EstVisible();
    }
}

/// A request that shows the screen at the position again arrives at no entry. It prepares the screen, which applies
/// the value routings of the entries after the position up to the last shown, and runs the Before routings of the
/// entries shown that take routings; each of them once, however often the screen is prepared. A script counter runs
/// only as the screen is shown. Empty when the counts of a reload that changed nothing else say so.
CString CheckCounts(InterviewWalker& walk, const std::map<int, int>& counters, const std::map<int, int>& before,
                    int scriptRunsBefore, const std::set<int>& shown)
{
    CMasqueSaisie& interview = walk.Interview();
    const int position = interview.GetReponseActive();
    int scriptRuns = 0;
    for (const auto& [entry, counter] : counters) {
        const CReponse& counted = interview.GetReponse(entry);
        const bool runs = !counted.IsSkippedByRouting() &&
                          (counted.GetTypeReponse() != EntryState::ReadOnly || !counted.GetReponse().IsEmpty());
        const bool script = IsScriptCounter(walk.Name(counter));
        const int shownRuns = shown.contains(entry) && runs ? 1 : 0;
        scriptRuns += script ? shownRuns : 0;
        // A go-to over the counter leaves it as it is, and takes its count when the go-to is undone.
        if (interview.GetReponse(counter).EstTypeReponseSautee() ||
            interview.GetReponse(counter).GetReponse().IsEmpty())
            continue;
        const int expected =
            (!script && entry > position && !shown.empty() && entry <= *shown.rbegin() ? 1 : 0) + shownRuns;
        const int counts = Number(interview.GetReponse(counter).GetReponse()) - before.at(counter);
        if (counts != expected)
            return Formatted(u"the Before routing of %s counts %d on a reload, not %d", walk.Name(entry), counts,
                             expected);
    }
    if (const int ran = CountScriptRuns(walk) - scriptRunsBefore; ran != scriptRuns)
        return Formatted(u"the script counters run %d times on a reload, not %d", ran, scriptRuns);
    return {};
}

/// With `orders`, each entry of a closed question is followed by the ids of the responses that it shows, in their
/// order.
CString ScreenText(bool shown, int position, const std::set<int>& entries, InterviewWalker& walk, bool orders)
{
    if (!shown)
        return Formatted(u"no screen at %s", walk.Name(position));
    CString text = Formatted(u"%s [", walk.Name(position));
    for (const int entry : entries) {
        text += walk.Name(entry);
        ResponseItems items;
        if (orders && !walk->GetQuestionParNroReponse(entry)->IsLoop() &&
            walk->CreateResponsesArray(entry, items, true, false, -1, -1)) {
            text += u'(';
            for (const auto& item : items)
                text += Formatted(u"%ld ", item->GetCode());
            text = text.TrimRight() + u')';
        }
        text += u' ';
    }
    return text.TrimRight() + u']';
}

/// The item of the plan whose question stands at the entry, or null.
const ItemPlan* ItemAt(const SurveyPlan& plan, const CMasqueSaisie& interview, int position)
{
    const CQuestion* question = interview.GetQuestionParNroReponse(position);
    if (!question || !question->GetShortcut().StartsWith(u"Q"))
        return nullptr;
    return &plan.items[static_cast<size_t>(Number(question->GetShortcut().Mid(1)) - 1)];
}

WalkTrace Walk(const SurveyPlan& plan, const CQuestionnaire& questionnaire)
{
    WalkTrace trace;
    InterviewWalker walk(questionnaire, plan.seed);
    CMasqueSaisie& interview = walk.Interview();
    // Standing on the silent question is standing at the start.
    const int silent = walk.Name(0) == u"Z0" ? 0 : -1;
    if (silent == 0)
        StoreAnswer(interview, 0, u"0");
    // Every entry of a question that the respondent brought an answer to holds it, in each iteration of its loops.
    for (int entry = 0; entry < interview.GetNbreReponse(); ++entry) {
        const CQuestion* question = interview.GetQuestionParNroReponse(entry);
        if (!question || !question->GetShortcut().StartsWith(u"Q"))
            continue;
        const ItemPlan& item = plan.items[Number(question->GetShortcut().Mid(1)) - 1];
        if (!item.preAnswer.IsEmpty())
            StoreAnswer(interview, entry, item.preAnswer);
    }
    const std::map<int, int> counters = FindCounters(walk);
    std::set<int> countedUp;
    for (const RoutingPlan& routing : plan.routings) {
        for (int entry = 0; routing.countUp && entry < interview.GetNbreReponse(); ++entry) {
            const CQuestion* question = interview.GetQuestionParNroReponse(entry);
            if (question && question->GetShortcut() == ItemName(routing.target))
                countedUp.insert(entry);
        }
    }
    for (const auto& [entry, counter] : counters)
        StoreAnswer(interview, counter, u"0");
    const int count = interview.GetNbreReponse();
    std::vector<int> compared;
    for (int entry = 0; entry < count; ++entry) {
        if (!IsCounter(walk.Name(entry)))
            compared.push_back(entry);
    }
    // The same for a survey with a silent first question.
    const size_t mostScreens = 4 * static_cast<size_t>(count - walk->GetQuestionnaire()->GetNbreQuestion() +
                                                       static_cast<int>(plan.items.size())) +
                               20;
    std::map<CString, int> asked;
    InterviewImage before;
    InterviewImage after;
    // A page refused for a blocking error is shown again with the error, as it was shown before; then a reload shows
    // it as before.
    EntryErrorList errors;
    CString refusedScreen;
    std::set<CString> refused;
    for (;;) {
        std::shared_ptr<CEcranVirtual> screen;
        const bool shown = interview.GetActiveScreen(screen, nullptr, errors.empty() ? nullptr : &errors, true, true);
        errors.clear();
        const int position = interview.GetReponseActive();
        std::set<int> entries;
        if (shown)
            screen->FindEntryPositions(entries, interview);
        const CString seen = ScreenText(shown, position, entries, walk, plan.otherShapes);
        if (!refusedScreen.IsEmpty() && seen != refusedScreen) {
            trace.fault = Formatted(u"after %d screens, %s is refused and shown again as %s",
                                    static_cast<int>(trace.steps.size()), refusedScreen, seen);
            break;
        }
        refusedScreen.Empty();

        Snapshot(interview, compared, countedUp, before);
        const int scriptRuns = CountScriptRuns(walk);
        std::map<int, int> counts;
        for (const auto& [entry, counter] : counters)
            counts[counter] = Number(interview.GetReponse(counter).GetReponse());
        std::shared_ptr<CEcranVirtual> again;
        const bool shownAgain = interview.GetActiveScreen(again, nullptr, nullptr, true, true);
        std::set<int> entriesAgain;
        if (shownAgain)
            again->FindEntryPositions(entriesAgain, interview);
        const CString reloaded =
            ScreenText(shownAgain, interview.GetReponseActive(), entriesAgain, walk, plan.otherShapes);
        // With no screen before the end the walk has given up on routings that keep jumping back, which the next
        // request runs on from where they stopped: a counter that they count up goes on counting, and may get past.
        // The bound is the same on both layouts, which is what the comparison of the walks holds them to.
        const bool gaveUp = !shown && position < count;
        if (reloaded != seen && !gaveUp) {
            trace.fault = Formatted(u"after %d screens, %s, and on a reload %s", static_cast<int>(trace.steps.size()),
                                    seen, reloaded);
            break;
        }
        // What the interview holds depends on where it stands alone: the reload finds the same values, states, skips,
        // completion and codes as the request before it left.
        Snapshot(interview, compared, countedUp, after);
        if (after != before && !gaveUp) {
            trace.fault = Formatted(u"after %d screens, at %s, a reload changes the interview from\n  %s\n  to %s",
                                    static_cast<int>(trace.steps.size()), seen, before.Text(), after.Text());
            break;
        }
        if (shown && !counters.empty()) {
            trace.counted += std::ranges::any_of(
                counters, [&](const auto& each) { return each.first > position && entries.contains(each.first); });
            if (const CString fault = CheckCounts(walk, counters, counts, scriptRuns, entries); !fault.IsEmpty()) {
                trace.fault =
                    Formatted(u"after %d screens, at %s, %s", static_cast<int>(trace.steps.size()), seen, fault);
                break;
            }
        }
        if (shown && !entries.contains(position)) {
            trace.fault = Formatted(u"the screen %s does not show its position", seen);
            break;
        }
        if (!shown) {
            trace.gaveUp = gaveUp;
            break;
        }
        if (trace.steps.size() >= mostScreens) {
            trace.cut = true;
            break;
        }
        const CString name = walk.Name(position);
        if (const ItemPlan* item = ItemAt(plan, interview, position);
            item && item->refused && refused.insert(name).second) {
            // Posted empty, the page is refused and changes nothing.
            Snapshot(interview, compared, countedUp, before);
            std::unique_ptr<CMasqueEntryError> error;
            if (StoreAnswer(interview, position, {}, &error)) {
                trace.steps.push_back(name + u" taken empty");
                continue;
            }
            trace.steps.push_back(name + u" refused");
            Snapshot(interview, compared, countedUp, after);
            // A refused entry is to be asked again, which is what it was; a closed one keeps what was posted, no
            // response, in place of an answer that it held from before, so that the page shows it again as posted.
            const auto index = std::ranges::find(compared, position) - compared.begin();
            if (static_cast<size_t>(index) < compared.size() && after.entries[index].state == EntryState::AskAgain &&
                (before.entries[index].state == EntryState::ToAsk ||
                 before.entries[index].state == EntryState::AskAgain)) {
                after.entries[index].state = before.entries[index].state;
                if (interview.GetQuestionParNroReponse(position)->EstAModalite() &&
                    after.entries[index].value.IsEmpty())
                    after.entries[index].value = before.entries[index].value;
            }
            if (after != before) {
                trace.fault =
                    Formatted(u"after %d screens, at %s, a refused answer changes the interview from\n  %s\n  to %s",
                              static_cast<int>(trace.steps.size()), seen, before.Text(), after.Text());
                break;
            }
            if (error)
                errors.push_back(std::move(error));
            refusedScreen = seen;
            continue;
        }
        const CString answer = AnswerFor(plan, interview, position, asked[name]++);
        trace.steps.push_back(name + u'=' + answer);
        if (!StoreAnswer(interview, position, answer)) {
            trace.steps.back() += u" refused";
            break;
        }
    }
    const int position = interview.GetReponseActive();
    trace.end =
        Formatted(u"at %s, completion %d, codes %d and %d",
                  position >= count                      ? CString(u"the end")
                  : position == -1 || position == silent ? CString(u"the start")
                                                         : walk.Name(position),
                  static_cast<int>(interview.GetCompletionState()), static_cast<int>(interview.GetMainInterviewCode()),
                  static_cast<int>(interview.GetSecondaryInterviewCode()));
    for (int entry = 0; entry < count; ++entry) {
        const CReponse& each = interview.GetReponse(entry);
        // The counters are compared too: both layouts show the same entries, and so run the same Before routings.
        if (walk.Name(entry) == u"Z0")
            continue;
        trace.entries.push_back(Formatted(u"%s %d %s%s%s", walk.Name(entry), static_cast<int>(each.GetTypeReponse()),
                                          each.GetReponse(), each.IsSkippedByRouting() ? u" skipped" : u"",
                                          each.EstVisible() ? u"" : u" unseen"));
    }
    return trace;
}

CString Join(const std::vector<CString>& lines, const CString& separator)
{
    CString text;
    for (const CString& line : lines)
        text += (text.IsEmpty() ? u"" : separator) + line;
    return text;
}

CString Describe(const SurveyPlan& plan)
{
    static const char16_t* const kKinds[] = {u"single", u"multiple", u"numeric", u"open", u"chapter", u"loop"};
    CString text;
    for (int index = 0; index < static_cast<int>(plan.items.size()); ++index) {
        const ItemPlan& item = plan.items[index];
        text += Formatted(u"\n  %s %s", ItemName(index), kKinds[static_cast<int>(item.kind)]);
        if (item.kind == ItemKind::Loop)
            text += Formatted(u" of kind %d", static_cast<int>(item.loop));
        if (item.parent != -1)
            text += u" in " + ItemName(item.parent);
        text += Formatted(u"%s%s%s, answers %s then %s", item.shown ? u", shown" : u"",
                          item.together ? u" with the one before" : u"",
                          item.scriptCounter ? u", counted by a script" : u"", item.first, item.again);
        if (!item.preAnswer.IsEmpty())
            text += u", brought " + item.preAnswer;
        if (item.pause)
            text += u", pauses";
        if (item.rotation != RotationType::None)
            text += Formatted(u", rotation %d seed %d", static_cast<int>(item.rotation), item.rotationSeed);
        if (item.linkSource != -1)
            text += Formatted(u", linked %d to %s", static_cast<int>(item.link), ItemName(item.linkSource));
        if (item.extraIterations > 0)
            text += Formatted(u", %d iterations more than items", item.extraIterations);
        text += item.dontKnow ? u", don't know allowed" : u"";
        text += item.refused ? u", refused once" : u"";
        for (const int version : item.versions)
            text += Formatted(u", in scenario %d", version);
    }
    if (plan.otherShapes)
        text += Formatted(u"\n  interview seed %ld", plan.seed);
    if (plan.twoGroups)
        text +=
            plan.groupCondition.test == Test::Always
                ? CString(u"\n  a first screen group always active")
                : Formatted(u"\n  a first screen group while %s test %d of %d", ItemName(plan.groupCondition.question),
                            static_cast<int>(plan.groupCondition.test), plan.groupCondition.value);
    for (const RoutingPlan& routing : plan.routings) {
        const CString start = routing.start == kNoStartQuestion ? CString(u"start")
                              : routing.start == kStartAtEnd    ? CString(u"end")
                                                                : ItemName(routing.start);
        text += Formatted(u"\n  routing %d at %s to %s%s%s%s%s", static_cast<int>(routing.type), start,
                          routing.target == -1 ? CString(u"-") : ItemName(routing.target),
                          routing.before ? u", before" : u"", routing.after ? u", after" : u"",
                          routing.during ? u", during" : u"", routing.evenWhenSkipped ? u", even when skipped" : u"");
        if (routing.condition.test != Test::Always)
            text += Formatted(u", if %s test %d of %d", ItemName(routing.condition.question),
                              static_cast<int>(routing.condition.test), routing.condition.value);
        if (!routing.script.IsEmpty())
            text += u", script " + routing.script;
        if (routing.type == RoutingType::ChangeVersion)
            text += Formatted(u", scenario %d", routing.version);
        if (routing.countUp || !routing.value.IsEmpty())
            text += u", value " + (routing.countUp ? CString(u"+1") : routing.value);
    }
    return text;
}

CString ShowTrace(const CString& title, const WalkTrace& trace)
{
    return Formatted(u"\n%s: %s\n  ended %s%s\n  %s", title, Join(trace.steps, u" "), trace.end,
                     trace.cut ? u", cut" : u"", Join(trace.entries, u"\n  "));
}

/// The first way in which two walks differ; empty when none.
CString Difference(const WalkTrace& first, const WalkTrace& second)
{
    if (first.steps != second.steps)
        return u"they show other screens";
    if (first.end != second.end || first.cut != second.cut)
        return u"they end otherwise";
    if (first.entries != second.entries)
        return u"they store other interviews";
    return {};
}

}  // namespace

WalkReport CheckWalks(WalkChoices& choices, bool shownRoutings, bool loopShapes, bool otherShapes)
{
    const SurveyPlan plan = Planner(choices, shownRoutings, loopShapes, otherShapes).Make();
    WalkReport report;
    const WalkTrace screens = Walk(plan, *Build(plan, false, false));
    const WalkTrace pages = Walk(plan, *Build(plan, true, false));
    report.screens = static_cast<int>(screens.steps.size());
    report.cut = screens.cut;

    CString fault;
    if (!screens.fault.IsEmpty())
        fault = u"On classic screens " + screens.fault;
    else if (!pages.fault.IsEmpty())
        fault = u"On pages " + pages.fault;
    else if (const CString difference = Difference(screens, pages); !difference.IsEmpty())
        fault = u"Classic screens and pages differ: " + difference;
    if (fault.IsEmpty() && plan.CanMoveStartRoutings()) {
        const WalkTrace silent = Walk(plan, *Build(plan, false, true));
        if (!silent.fault.IsEmpty())
            fault = u"With the start routings at a silent first question " + silent.fault;
        // The bound of a walk grows with its entries: one that gives up goes three steps further with the silent
        // question, where routings that count as they go round leave other values.
        else if (const CString difference = Difference(screens, silent);
                 !difference.IsEmpty() && !screens.gaveUp && !silent.gaveUp)
            fault = u"The start routings and the same routings at a silent first question differ: " + difference;
        if (!fault.IsEmpty())
            fault += ShowTrace(u"At the silent first question", silent);
    }
    if (!fault.IsEmpty()) {
        report.fault = ToUtf8(fault + u"\nSurvey:" + Describe(plan) + ShowTrace(u"Classic screens", screens) +
                              ShowTrace(u"Pages", pages));
        return report;
    }
    // Screens of several questions run the Before routings of all their questions as they are shown, so they are
    // held to walk alike with each other, not with the screens of one question.
    if (plan.HasScreensOfSeveral()) {
        const WalkTrace grouped = Walk(plan, *Build(plan, false, false, true));
        const WalkTrace groupedPages = Walk(plan, *Build(plan, true, false, true));
        report.counted = grouped.counted + groupedPages.counted;
        if (!grouped.fault.IsEmpty())
            fault = u"On classic screens of several questions " + grouped.fault;
        else if (!groupedPages.fault.IsEmpty())
            fault = u"On pages of several questions " + groupedPages.fault;
        else if (const CString difference = Difference(grouped, groupedPages); !difference.IsEmpty())
            fault = u"Classic screens and pages of several questions differ: " + difference;
        if (!fault.IsEmpty())
            report.fault = ToUtf8(fault + u"\nSurvey:" + Describe(plan) + ShowTrace(u"Classic screens", grouped) +
                                  ShowTrace(u"Pages", groupedPages));
    }
    return report;
}

}  // namespace velto
