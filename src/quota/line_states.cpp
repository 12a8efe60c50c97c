/*
 * Keeps the state flags of the quota tree up to date: targets reached, contacts too few for what
 * is missing, and nodes blocked. An update turns the given tokens into a set of nodes to visit,
 * then descends from the top questions. States are computed from the bottom up, because questions,
 * lines and finally the root combine the flags of what lies below them. Blocking and the
 * LineStateScope travel the other way, from parent to child. Tokens of nodes whose state changed
 * are gathered on the way, and GetLineStateSummarized reduces a set of flags to a single one.
 */
#include <algorithm>

#include "quota/quota.h"

namespace velto {
namespace {

using State = CQuotaConstants::QuotaLineState;

/// In a set of tokens to visit.
constexpr int kEveryNode = CQuotaConstants::kNoToken;

// Flags that a question takes over from its lines. Being a union, they can hold Open and
// MaximumReached at once.
constexpr int kTargetFlags = State::Open | State::MinimumReachedWithPending | State::MinimumReached |
                             State::MaximumReachedWithPending | State::MaximumReached | State::OverMaximum;

/// One way of reaching respondents, with its counter and its flags.
struct Channel {
    CQuotaConstants::QuotaAvailableType type;
    int QuotaCounts::*available;
    int (CQuotaResponseSet::*totalMissing)(bool, bool) const;
    State isShort;
    State strictlyShort;
    State childrenShort;
    State childrenStrictlyShort;

    /// The flags that a parent gets for children with these states.
    int ChildrenFlags(int states) const
    {
        // Children that are short themselves and children that report a shortage further down give
        // the same flag, so it can climb several levels.
        return (states & (isShort | childrenShort) ? childrenShort : State::NoState) |
               (states & (strictlyShort | childrenStrictlyShort) ? childrenStrictlyShort : State::NoState);
    }
};

constexpr Channel kChannels[] = {
    {CQuotaConstants::QuotaAvailableType::All, &QuotaCounts::available, &CQuotaResponseSet::GetTotalMissingCount,
     State::Short, State::StrictlyShort, State::ChildrenShort, State::ChildrenStrictlyShort},
    {CQuotaConstants::QuotaAvailableType::Telephony, &QuotaCounts::availableForTelephony,
     &CQuotaResponseSet::GetTotalMissingCountTelephony, State::ShortTelephony, State::StrictlyShortTelephony,
     State::ChildrenShortTelephony, State::ChildrenStrictlyShortTelephony},
    {CQuotaConstants::QuotaAvailableType::Web, &QuotaCounts::availableForWeb,
     &CQuotaResponseSet::GetTotalMissingCountWeb, State::ShortWeb, State::StrictlyShortWeb, State::ChildrenShortWeb,
     State::ChildrenStrictlyShortWeb},
};

constexpr int FlagIf(bool condition, State flag)
{
    return condition ? flag : State::NoState;
}

constexpr bool IsBlocked(int state)
{
    return (state & State::Blocked) != 0;
}

template <class Nodes>
int CombinedStates(const Nodes& nodes)
{
    int states = State::NoState;
    for (const auto& node : nodes)
        states |= node->GetLineState();
    return states;
}

template <class Nodes>
bool AreAllBlocked(const Nodes& nodes)
{
    return std::ranges::all_of(nodes, [](const auto& node) { return IsBlocked(node->GetLineState()); });
}

// Several flags can be set together. With a minimum of 10 and a maximum of 20, 12 completed and 20
// observed give MinimumReached and both pending flags. With 21 completed, OverMaximum is set and
// MaximumReached is not. Open means that none of the five conditions holds.
int TargetFlags(const QuotaCounts& counts, int minimum, int maximum, bool includeRunning)
{
    const int64_t observed = counts.Observed(includeRunning);
    const int flags = FlagIf(counts.completed > maximum, State::OverMaximum) |
                      FlagIf(counts.completed == maximum, State::MaximumReached) |
                      FlagIf(observed >= maximum, State::MaximumReachedWithPending) |
                      FlagIf(counts.completed >= minimum, State::MinimumReached) |
                      FlagIf(observed >= minimum, State::MinimumReachedWithPending);
    return flags != State::NoState ? flags : State::Open;
}

/// `extra` holds the contacts whose answers are not known.
int LineAvailabilityFlags(const CQuotaResponse& line, const QuotaCounts& extra, bool allImported, bool includeRunning)
{
    const int missing = line.GetToDoCountMinimum(includeRunning, false, false);
    const int below = CombinedStates(line.GetQuestionList());
    int flags = State::NoState;
    for (const Channel& channel : kChannels) {
        const int64_t available = line.GetCounts().*channel.available;
        // With 10 missing, 6 available and 5 extra, the line is not short, as 10 does not exceed
        // 11. If allImported is set it is still strictly short, as 10 exceeds 6.
        const int own = FlagIf(missing > 0 && missing > available + extra.*channel.available, channel.isShort) |
                        FlagIf(missing > 0 && allImported && missing > available, channel.strictlyShort);
        // A line's own shortage hides that of its children, channel by channel.
        flags |= own != State::NoState ? own : channel.ChildrenFlags(below);
    }
    return flags;
}

bool IsNoAnswerLine(const CQuotaResponse& line)
{
    return line.GetCodeResponse() == CQuotaConstants::kNoAnswerCode;
}

int QuestionAvailabilityFlags(const CQuotaQuestion& question, const QuotaCounts& extra)
{
    const auto& lines = question.GetResponseList();
    // Contacts with unknown answers count for the question only if it has a line other than the
    // no-answer one.
    const bool hasExtra = !std::ranges::all_of(lines, [](const auto& line) { return IsNoAnswerLine(*line); });
    int flags = State::NoState;
    for (const Channel& channel : kChannels) {
        const int below = channel.ChildrenFlags(CombinedStates(lines));
        const bool isShort = (hasExtra ? extra.*channel.available : 0) < (question.*channel.totalMissing)(false, false);
        // A shortage below is raised to the question's own flags, so the question itself does not
        // carry the children's flags.
        flags |= FlagIf(isShort || (below & channel.childrenShort), channel.isShort) |
                 FlagIf(below & channel.childrenStrictlyShort, channel.strictlyShort);
    }
    return flags;
}

/// The survey's counter of all channels stands in for the contacts whose answers are not known.
int SurveyAvailabilityFlags(const QuotaCounts& counts, int minimum)
{
    const int64_t missing = minimum - counts.Observed(true);
    if (missing <= 0)
        return State::NoState;
    int flags = State::NoState;
    for (const Channel& channel : kChannels) {
        const int64_t own = channel.available == &QuotaCounts::available ? 0 : counts.*channel.available;
        flags |= FlagIf(own + counts.available < missing, channel.isShort) |
                 FlagIf(counts.available < missing, channel.strictlyShort);
    }
    return flags;
}

bool FollowsItsBase(const CQuotaResponse& line)
{
    return !line.GetMinimum().IsCount() || !line.GetMaximum().IsCount();
}

// The order of the list is the precedence: the first flag present in the state wins.
State FirstFlagOf(int state, std::initializer_list<State> flags)
{
    const auto found = std::ranges::find_if(flags, [state](State flag) { return (state & flag) != 0; });
    return found != flags.end() ? *found : State::NoState;
}

}  // namespace

/// What the lines of one question inherit from the questions down to it.
struct CQuota::LineStateScope {
    LineStateScope Inside(const CQuotaQuestion& question) const
    {
        // Both totals start from the enclosing one, and the loop adds this question's no-answer
        // line to extra alone. With 5 contacts on the outer no-answer line and 3 on the inner one,
        // the inner scope has extra 8 and extraAbove 5.
        LineStateScope inside{allImported && question.IsImported(), extra, extra};
        if (const CQuotaResponse* unknown = question.FindResponseByCode(CQuotaConstants::kNoAnswerCode)) {
            for (const Channel& channel : kChannels) {
                int& total = inside.extra.*channel.available;
                // The sum is made in 64 bits, since adding two int counters could overflow before
                // LimitedCount is applied.
                total = LimitedCount(int64_t{total} + unknown->GetCounts().*channel.available);
            }
        }
        return inside;
    }

    // Turns false at the first question that is not imported and stays so further down, where
    // lines then report no strict shortage of their own.
    bool allImported = true;
    /// The contacts available on their "{ DK /NA }" lines, with and without that of the question itself.
    QuotaCounts extra;
    QuotaCounts extraAbove;
};

void CQuota::LineStateVerifyForTokens(const std::set<int>& tokens, bool withChildren)
{
    std::set<int> changed;
    LineStateVerifyForTokens(tokens, changed, withChildren);
}

// Does nothing while the states are locked. Entries already in the changed set are kept, and new
// ones are added to them.
void CQuota::LineStateVerifyForTokens(const std::set<int>& tokens, std::set<int>& changed, bool withChildren)
{
    if (m_lineStatesLocked)
        return;
    const std::set<int> toVisit = TokensToVisit(tokens, withChildren);
    for (const auto& question : m_questions) {
        if (toVisit.contains(kEveryNode) || toVisit.contains(question->m_token))
            LineStateVerifyAndCalculate_Question(*question, toVisit, changed, LineStateScope(), false);
    }
    // The root comes last because it combines the states of the questions.
    const int oldState = m_lineState;
    LineStateVerifyAndCalculate_Root();
    if (m_lineState != oldState)
        changed.insert(CQuotaConstants::kRootToken);
}

std::set<int> CQuota::TokensToVisit(const std::set<int>& tokens, bool withChildren) const
{
    if (tokens.empty() || tokens.contains(kEveryNode))
        return {kEveryNode};
    std::set<int> ends;
    for (const int token : tokens) {
        if (!withChildren) {
            ends.insert(token);
        } else if (const CQuotaQuestion* question = FindQuestion(token, true)) {
            ListChildTokens(question, ends);
        } else if (const CQuotaResponse* line = FindResponse(token)) {
            ListChildTokens(line, ends);
        } else {
            for (const auto& first : m_questions)
                ListChildTokens(first.get(), ends);
        }
    }
    // Unless everything is visited, the descent stops at a node missing from the set, so the path
    // to each end has to be in it and not just the end.
    std::set<int> toVisit;
    std::list<int> path;
    for (const int end : ends) {
        GetTokenPath(end, false, path);
        toVisit.insert(path.begin(), path.end());
    }
    return toVisit;
}

bool CQuota::ListChildTokens(const CQuotaQuestion* question, std::set<int>& tokens)
{
    bool listed = false;
    for (const auto& line : question->m_responses)
        listed |= FollowsItsBase(*line) && ListChildTokens(line.get(), tokens);
    return listed;
}

// Lists the lowest lines reached and leaves out those above them, since TokensToVisit adds the
// paths. A line with nothing listed below it is its own end, so something is listed in either case
// and the result is true.
bool CQuota::ListChildTokens(const CQuotaResponse* line, std::set<int>& tokens)
{
    bool listedBelow = false;
    for (const auto& question : line->m_questions)
        listedBelow |= ListChildTokens(question.get(), tokens);
    for (const auto& member : line->m_responses)
        listedBelow |= FollowsItsBase(*member) && ListChildTokens(member.get(), tokens);
    if (!listedBelow)
        tokens.insert(line->m_token);
    return true;
}

void CQuota::LineStateVerifyAndCalculate_Root()
{
    m_lineState = TargetFlags(m_counts, GetMinimumTarget(), GetMaximumTargetCount(true), IsIncludeRunning());
    if (std::ranges::all_of(m_questions, &CQuotaQuestion::IsImported))
        m_lineState |= SurveyAvailabilityFlags(m_counts, GetMinimumTarget());
    // AreAllBlocked is true for an empty list, so without the first test a quota with no questions
    // would be blocked.
    if (!m_questions.empty() && AreAllBlocked(m_questions)) {
        m_lineState |= State::Blocked;
        return;
    }
    // A shortage in the All channel hides those of the questions; one in telephony or web alone
    // does not.
    if (!(m_lineState & (State::Short | State::StrictlyShort))) {
        for (const Channel& channel : kChannels)
            m_lineState |= channel.ChildrenFlags(CombinedStates(m_questions));
    }
    m_lineState |= State::Calculated;
}

void CQuota::LineStateVerifyAndCalculate_Question(CQuotaQuestion& question, const std::set<int>& toVisit,
                                                  std::set<int>& changed, const LineStateScope& above,
                                                  bool parentBlocked) const
{
    const int oldState = question.m_lineState;
    const LineStateScope scope = above.Inside(question);
    // When a question was blocked and its parent is not, its lines may still carry a Blocked flag
    // that no longer applies, even if they are not in the set. They are therefore all visited.
    const bool visitAll = (IsBlocked(oldState) && !parentBlocked) || toVisit.contains(kEveryNode);
    for (const auto& line : question.m_responses) {
        if (visitAll || toVisit.contains(line->m_token))
            LineStateVerifyAndCalculate_Response(*line, toVisit, changed, scope, parentBlocked);
    }
    // The lines have to be finished by now, as their states are combined here. A question without
    // lines counts as blocked.
    question.m_lineState =
        State::Calculated | FlagIf(parentBlocked || AreAllBlocked(question.m_responses), State::Blocked) |
        QuestionAvailabilityFlags(question, scope.extra) | (CombinedStates(question.m_responses) & kTargetFlags);
    if (question.m_lineState != oldState)
        changed.insert(question.m_token);
}

void CQuota::LineStateVerifyAndCalculate_Response(CQuotaResponse& line, const std::set<int>& toVisit,
                                                  std::set<int>& changed, const LineStateScope& scope,
                                                  bool parentBlocked) const
{
    const int oldState = line.m_lineState;
    bool blocked = parentBlocked || !line.HasPriority();
    // Flags the whole subtree at once, because the loops below may visit just the nodes in the
    // set. Nodes left unvisited keep their other flags.
    if (blocked)
        LineStateSetChildrenBlocked(line, changed);

    const bool visitAll = (IsBlocked(oldState) && !blocked) || toVisit.contains(kEveryNode);
    for (const auto& member : line.m_responses) {
        if (visitAll || toVisit.contains(member->m_token))
            LineStateVerifyAndCalculate_Response(*member, toVisit, changed, scope, blocked);
    }
    for (const auto& question : line.m_questions) {
        if (visitAll || toVisit.contains(question->m_token))
            LineStateVerifyAndCalculate_Question(*question, toVisit, changed, scope, blocked);
    }
    // A line with nothing below it would pass both AreAllBlocked tests, so this check leaves its
    // blocking to its priority and its parent.
    if (!line.m_responses.empty() || !line.m_questions.empty())
        blocked = blocked || (AreAllBlocked(line.m_responses) && AreAllBlocked(line.m_questions));

    // A no-answer line has its own contacts in its available counter already. They are also part
    // of extra, so extraAbove is used to avoid counting them twice.
    const QuotaCounts& extra = IsNoAnswerLine(line) ? scope.extraAbove : scope.extra;
    line.m_lineState = State::Calculated | FlagIf(blocked, State::Blocked) |
                       TargetFlags(line.m_counts, line.m_minimum.count, line.m_maximum.count, IsIncludeRunning()) |
                       LineAvailabilityFlags(line, extra, scope.allImported, IsIncludeRunning());
    if (line.m_lineState != oldState)
        changed.insert(line.m_token);
}

void CQuota::LineStateSetChildrenBlocked(CQuotaResponseSet& lines, std::set<int>& changed)
{
    for (const auto& line : lines.m_responses) {
        // A blocked node is taken to have its whole subtree blocked, so the walk stops there and
        // does not report it again.
        if (IsBlocked(line->m_lineState))
            continue;
        line->m_lineState |= State::Blocked;
        changed.insert(line->m_token);
        LineStateSetChildrenBlocked(*line, changed);
    }
}

void CQuota::LineStateSetChildrenBlocked(CQuotaResponse& line, std::set<int>& changed)
{
    for (const auto& question : line.m_questions) {
        if (IsBlocked(question->m_lineState))
            continue;
        question->m_lineState |= State::Blocked;
        changed.insert(question->m_token);
        LineStateSetChildrenBlocked(*question, changed);
    }
    // The cast picks the overload that handles the members of a group; without it this method
    // would call itself without end.
    LineStateSetChildrenBlocked(static_cast<CQuotaResponseSet&>(line), changed);
}

// Blocked outranks the rest. With detailed set, a shortage in the chosen channel comes before the
// target flags, and a type not found in kChannels goes straight to those. Open leads the target
// flags, so a question with one open line among full ones is summarized as Open.
State CQuota::GetLineStateSummarized(int state, CQuotaConstants::QuotaAvailableType type, bool detailed)
{
    if (IsBlocked(state))
        return State::Blocked;
    const auto channel = std::ranges::find(kChannels, type, &Channel::type);
    if (detailed && channel != std::end(kChannels)) {
        // For the children's flags the strict shortage goes first, while for the node's own flags
        // the plain one does.
        if (const State flag = FirstFlagOf(state, {channel->isShort, channel->strictlyShort,
                                                   channel->childrenStrictlyShort, channel->childrenShort}))
            return flag;
    }
    return FirstFlagOf(state, {State::Open, State::OverMaximum, State::MaximumReached, State::MaximumReachedWithPending,
                               State::MinimumReached, State::MinimumReachedWithPending});
}

}  // namespace velto
