/*
 * Groups lines, dissolves groups and moves lines between them while trying to keep the number of
 * interviews that the lines ask for. A percentage is a share of the minimum count above it, so a
 * new parent or a resized group means restating percentages against another base. This is done
 * before a line is relocated, while its old counts can still be read, and a full derivation
 * follows. Relocating stores a clone and deletes the old line, so a moved line gets a new token
 * and callers must go on with the one returned.
 */
#include <algorithm>

#include "quota/quota.h"

namespace velto {
namespace {

using TokenPath = std::list<int>;

constexpr int kNotMoved = CQuotaConstants::PlaceNotFound;

bool CanMove(const CQuotaResponse* line)
{
    // The no-answer line keeps its place: it is neither grouped nor moved.
    return line && line->GetCodeResponse() != CQuotaConstants::kNoAnswerCode;
}

bool Begins(const TokenPath& start, const TokenPath& path)
{
    // Equal paths count as well: 3, 8 begins both 3, 8 and 3, 8, 12, but not 3, 9.
    return std::ranges::mismatch(start, path).in1 == start.end();
}

/// Both paths start at the same node.
int LastSharedToken(const TokenPath& first, const TokenPath& second)
{
    // Steps back from the first difference: 3, 8, 12 and 3, 8, 20 give 8. Without a common first
    // node there would be nothing to step back to.
    return *std::prev(std::ranges::mismatch(first, second).in1);
}

/// Makes a percentage target ask for `count` interviews out of another base.
void Rebase(QuotaTarget& target, double count, int base)
{
    // Counts and empty targets do not depend on a base and stay as they are. A percentage that
    // stands for 50 interviews becomes 50 percent on a base of 100.
    if (target.IsPercentage())
        target = QuotaTarget::OfPercentage(PercentageFromCount(base, count));
}

QuotaTarget GroupTarget(bool isPercentage, int64_t sum, int base)
{
    const int count = std::max(0, LimitedCount(sum));
    return isPercentage ? QuotaTarget::OfPercentage(PercentageFromCount(base, count)) : QuotaTarget::OfCount(count);
}

int CountLeft(const QuotaTarget& group, const QuotaTarget& leaving)
{
    return std::max(0, LimitedCount(int64_t{group.count} - leaving.count));
}

void Absorb(QuotaTarget& group, const QuotaTarget& joining)
{
    // The group's own form decides which half of the joining target is used, and an empty group
    // target stays empty. Adding percentages is right only if both are shares of the same base.
    if (group.IsPercentage())
        group = QuotaTarget::OfPercentage(group.percentage + joining.percentage);
    else if (group.IsCount())
        group = QuotaTarget::OfCount(LimitedCount(int64_t{group.count} + joining.count));
}

/// Not rounded.
double InterviewsOf(const QuotaTarget& target, int base)
{
    return target.IsPercentage() ? ShareOf(base, target.percentage) : target.count;
}

}  // namespace

/// The lines that a new group takes, and where it goes.
struct CQuota::GroupPlan {
    void Take(CQuotaResponse& line)
    {
        members.push_back(&line);
        minimumSum += line.GetMinimumTargetCount();
        maximumSum += line.GetMaximumTargetCount();
        // One percentage among the members makes the group's target a percentage, and one empty
        // maximum leaves the group without a maximum.
        minimumIsPercentage = minimumIsPercentage || line.GetMinimum().IsPercentage();
        maximumIsPercentage = maximumIsPercentage || line.GetMaximum().IsPercentage();
        maximumIsEmpty = maximumIsEmpty || line.GetMaximum().IsEmpty();
    }

    bool HoldsCodeOf(const CQuotaResponse& line) const
    {
        return line.HasUniqueCode() &&
               std::ranges::find(members, line.GetCodeResponse(), &CQuotaResponse::GetCodeResponse) != members.end();
    }

    int parentToken = CQuotaConstants::kNoToken;
    std::vector<CQuotaResponse*> members;
    int64_t minimumSum = 0;
    int64_t maximumSum = 0;
    bool minimumIsPercentage = false;
    bool maximumIsPercentage = false;
    bool maximumIsEmpty = false;
};

CQuota::GroupPlan CQuota::PlanGroup(const CQuotaQuestion& question, const std::vector<int>& tokens) const
{
    GroupPlan plan;
    // Relies on the caller having made sure that the first token belongs to a line.
    plan.parentToken = FindResponse(tokens.front())->m_parentToken;
    // The first token anchors the group even when its line is not taken.
    std::vector<TokenPath> paths;
    for (const int token : tokens) {
        CQuotaResponse* line = FindResponse(token);
        TokenPath path;
        if (FindQuestionForResponse(token) != &question || !GetTokenPathRelative(question.m_token, token, false, path))
            continue;
        // Refuses a line that contains a taken one or lies within it. A repeated token is refused
        // as well, since equal paths begin each other.
        const auto isNested = [&](const TokenPath& taken) { return Begins(path, taken) || Begins(taken, path); };
        const bool takes = CanMove(line) && std::ranges::none_of(paths, isNested) && !plan.HoldsCodeOf(*line) &&
                           (!line->AsRange() || CheckValidRange(question, *line->AsRange()));
        if (takes)
            plan.Take(*line);
        // The second path settles where the group goes, and later lines do not change it: 3, 8, 12
        // and 3, 30 put the group under 3. Until then it belongs beside the first line.
        if (takes && paths.size() == 1)
            plan.parentToken = LastSharedToken(path, paths.front());
        if (takes || paths.empty())
            paths.push_back(std::move(path));
    }
    return plan;
}

int CQuota::AddNamedGroup(int parentToken, const CString& name, const QuotaTarget& minimum, const QuotaTarget& maximum)
{
    CQuotaResponseGroup group;
    group.SetName(name);
    group.SetResponseShortCaption(name);
    group.SetAllowOverQuota(GetDefaultAllowOverQuota());
    group.m_minimum = minimum;
    group.m_maximum = maximum;
    return AddResponse(parentToken, group, false);
}

int CQuota::Relocate(const CQuotaResponse& line, int destination)
{
    // The clone is made first because the reference is to the old line, which the removal
    // destroys. If the addition fails, the old line stays where it was.
    const int token = AddResponse(destination, line, false);
    if (token > 0)
        RemoveResponse(line.m_token);
    return token;
}

int CQuota::AddGroup(const CString& name, const std::vector<int>& tokens)
{
    if (tokens.empty())
        return CQuotaConstants::PlaceNotFound;
    int groupToken = CQuotaConstants::PlaceNotFound;
    std::set<int> memberTokens;
    // A question as the first token gives an empty group directly under it, and the other tokens
    // are ignored.
    if (FindQuestion(tokens.front(), true)) {
        const QuotaTarget none = QuotaTarget::OfPercentage(0.0);
        groupToken = AddNamedGroup(tokens.front(), name, none, none);
    } else if (const CQuotaQuestion* question = FindQuestionForResponse(tokens.front())) {
        groupToken = AddPlannedGroup(PlanGroup(*question, tokens), name, memberTokens);
    }
    if (groupToken > 0) {
        UpdateCountsAndPercentages();
        LineStateVerifyForTokens(memberTokens, false);
    }
    return groupToken;
}

int CQuota::AddPlannedGroup(const GroupPlan& plan, const CString& name, std::set<int>& memberTokens)
{
    const int base = PercentageBaseUnder(plan.parentToken);
    const QuotaTarget minimum = GroupTarget(plan.minimumIsPercentage, plan.minimumSum, base);
    const QuotaTarget maximum =
        plan.maximumIsEmpty ? QuotaTarget::NoMaximum() : GroupTarget(plan.maximumIsPercentage, plan.maximumSum, base);
    const int groupToken = AddNamedGroup(plan.parentToken, name, minimum, maximum);
    // No member has been touched yet, so a refused group leaves the lines as they were.
    if (groupToken < 0)
        return groupToken;

    // This becomes the base inside the group. Lines of 10 and 30 percent under 200 ask for 20 and
    // 60, so the group asks for 80, or 40 percent, and its members turn into 25 and 75 percent.
    const int groupMinimum = std::max(0, LimitedCount(plan.minimumSum));
    for (CQuotaResponse* line : plan.members) {
        const bool leavesGroup = line->m_parentToken != plan.parentToken;
        // Takes the line's share out of the groups it leaves; this reads the line's counts and so
        // comes before its percentages are restated.
        UpdateGroupTargets(plan.parentToken, line->m_token);
        if (minimum.IsPercentage() && minimum.percentage != 0.0)
            Rebase(line->m_minimum, line->m_minimum.count, groupMinimum);
        if (groupMinimum != 0)
            Rebase(line->m_maximum, line->m_maximum.count, groupMinimum);
        memberTokens.insert(Relocate(*line, groupToken));
        // The next line may come from the same group, whose counts were just given up for new percentages.
        if (leavesGroup)
            UpdateCountsAndPercentages();
    }
    return groupToken;
}

bool CQuota::RemoveGroup(int groupToken)
{
    const CQuotaResponse* group = FindResponse(groupToken);
    if (!group)
        return false;
    const int parentToken = group->m_parentToken;
    std::set<int32_t> codes;
    // The members are all checked before the first change, against the parent's lines and against
    // each other, so a refusal leaves the tree untouched.
    for (const auto& member : group->m_responses) {
        if (CheckNewLine(parentToken, *member) != 0 ||
            (member->HasUniqueCode() && !codes.insert(member->m_code).second))
            return false;
    }

    const int baseAbove = PercentageBaseUnder(parentToken);
    // When the line above asks for nothing, the survey's minimum serves as the base instead.
    const int base = baseAbove >= 1 ? baseAbove : GetMinimumTarget();
    std::set<int> memberTokens;
    for (const auto& member : group->m_responses) {
        // Undoes the grouping arithmetic: 25 percent of a group of 80 is 20 interviews, which is
        // 10 percent of 200.
        if (base >= 1 || member->m_maximum.count == 0)
            Rebase(member->m_maximum, member->m_maximum.count, base);
        if (base >= 1)
            Rebase(member->m_minimum, member->m_minimum.count, base);
        // Clones go to the parent, so the list being looped over does not change; the originals go
        // with the group.
        memberTokens.insert(AddResponse(parentToken, *member, false));
    }
    RemoveResponse(groupToken);
    UpdateCountsAndPercentages();
    LineStateVerifyForTokens(memberTokens, true);
    return true;
}

void CQuota::UpdateGroupTargets(int destination, int memberToken)
{
    const CQuotaResponse* member = FindResponse(memberToken);
    TokenPath path;
    if (!member || !GetTokenPathRelative(destination, memberToken, true, path))
        return;
    const int base = PercentageBaseUnder(destination);
    // Walks down from the destination to the member, whose token ends the loop and therefore has
    // to be on the path.
    for (auto step = path.begin(); *step != memberToken; ++step) {
        CQuotaResponse* group = FindResponse(*step);
        // The destination keeps its targets because the member stays beneath it, and lines that
        // are not groups are passed over.
        if (*step == destination || !group || !group->AsGroup())
            continue;
        const int oldMinimum = group->m_minimum.count;
        const int newMinimum = CountLeft(group->m_minimum, member->m_minimum);
        if (group->m_minimum.IsPercentage()) {
            // Shrinks the percentage in step with the count: when 20 leave a group of 80 at 40
            // percent, 60 / 80 * 40 leaves 30 percent. An old minimum below 1 gives 0 and avoids a
            // division by zero.
            const double keptPart = oldMinimum < 1 ? 0.0 : static_cast<double>(newMinimum) / oldMinimum;
            group->SetMinimumTargetPercentage(keptPart * group->m_minimum.percentage);
        } else if (group->m_minimum.IsCount()) {
            group->SetMinimumTargetCount(newMinimum);
        }
        if (!group->m_maximum.IsEmpty()) {
            const int newMaximum = CountLeft(group->m_maximum, member->m_maximum);
            group->m_maximum = GroupTarget(group->m_maximum.IsPercentage(), newMaximum, base);
        }

        for (const auto& other : group->m_responses) {
            // The next step on the path is the member itself or the branch that holds it, not a
            // line that stays unaffected by the move.
            if (other->m_token == *std::next(step))
                continue;
            // The lines that stay keep their interviews on the smaller base: 75 percent of 80 is
            // 60, which is 100 percent of the remaining 60.
            for (QuotaTarget* target : {&other->m_minimum, &other->m_maximum})
                Rebase(*target, CountFromPercentage(oldMinimum, target->percentage), newMinimum);
        }
    }
}

int CQuota::MoveResponseToChildGroupQuota(int memberToken, int groupToken)
{
    CQuotaResponse* group = FindLineAtOrAbove(groupToken);
    CQuotaResponse* line = FindResponse(memberToken);
    if (!group || !line || CheckNewLine(group->m_token, *line) != 0)
        return kNotMoved;
    // The percentages of the group and of the line are both read against this base, so the line
    // has to lie beside the group, where MoveResponse brings it first.
    const int base = PercentageBaseUnder(group->m_parentToken);
    const bool raisesMinimum = line->m_minimum.count > 0;

    const double oldMinimum = InterviewsOf(group->m_minimum, base);
    Absorb(group->m_minimum, line->m_minimum);
    // A line without a maximum may take any number of interviews, so the group can no longer have
    // one either.
    if (line->m_maximum.IsEmpty())
        group->SetMaximumTargetEmpty();
    else
        Absorb(group->m_maximum, line->m_maximum);
    const double newMinimum = InterviewsOf(group->m_minimum, base);

    // With a base of 200, a line of 10 percent joining a group of 40 raises it from 80 to 100
    // interviews. The line becomes (200 * 10 + 0.001) / 100, just over 20 percent, and a member at
    // 25 percent becomes 80 * 25 / 100 = 20. A new minimum of 0 would mean dividing by zero.
    if (newMinimum != 0) {
        for (QuotaTarget* target : {&line->m_minimum, &line->m_maximum}) {
            if (target->IsPercentage())
                *target = QuotaTarget::OfPercentage((base * target->percentage + 0.001) / newMinimum);
        }
        for (const auto& other : group->m_responses) {
            if (other->m_minimum.IsPercentage() && oldMinimum > 0)
                other->SetMinimumTargetPercentage(oldMinimum * other->m_minimum.percentage / newMinimum);
            if (other->m_maximum.IsPercentage() && raisesMinimum)
                other->SetMaximumTargetPercentage(oldMinimum * other->m_maximum.percentage / newMinimum);
        }
    }
    const int token = Relocate(*line, group->m_token);
    UpdateCountsAndPercentages();
    return token;
}

int CQuota::MoveResponseToParentGroupQuota(int memberToken, int destination)
{
    CQuotaResponse* line = FindResponse(memberToken);
    // A line directly under its question has no line as parent and so no group to leave.
    const CQuotaResponse* group = line ? FindResponse(line->m_parentToken) : nullptr;
    if (!group || CheckNewLine(destination, *line) != 0)
        return kNotMoved;
    // Taken before the group shrinks: 25 percent of 80 is 20 interviews, but read after those 20
    // have left it would be 25 percent of 60, or 15.
    const double minimum = InterviewsOf(line->m_minimum, group->m_minimum.count);
    const double maximum = InterviewsOf(line->m_maximum, group->m_minimum.count);
    UpdateGroupTargets(destination, memberToken);
    if (const int base = PercentageBaseUnder(destination); base > 0) {
        Rebase(line->m_minimum, minimum, base);
        Rebase(line->m_maximum, maximum, base);
    }
    const int token = Relocate(*line, destination);
    UpdateCountsAndPercentages();
    return token;
}

int CQuota::MoveResponse(int token, int destination)
{
    const CQuotaResponse* line = FindResponse(token);
    const CQuotaQuestion* question = FindQuestionForResponse(token);
    if (!CanMove(line) || !question)
        return kNotMoved;
    if (destination != question->m_token && FindQuestionForResponse(destination) != question)
        return kNotMoved;
    TokenPath from;
    TokenPath to;
    // A line cannot go into itself or beneath itself, which is the case when its path begins the
    // destination's.
    if (!GetTokenPathRelative(question->m_token, token, false, from) ||
        !GetTokenPathRelative(question->m_token, destination, false, to) || Begins(from, to))
        return kNotMoved;

    // The line climbs to the last shared node and then goes down through the groups left in the
    // list. From 3, 8, 12 to 3, 20, 21 it climbs to 3, then enters 20 and 21, if both are groups.
    const int shared = LastSharedToken(from, to);
    to.erase(to.begin(), std::next(std::ranges::find(to, shared)));
    to.remove_if([this](int step) { return !FindResponse(step) || !FindResponse(step)->AsGroup(); });
    const bool climbs = line->m_parentToken != shared;
    const auto refuses = [&](int stop) { return CheckNewLine(stop, *line) != 0; };
    // The stops are checked before the first move, so that a line is not left halfway.
    if ((climbs && refuses(shared)) || std::ranges::any_of(to, refuses))
        return kNotMoved;

    // From here on the line pointer must not be used, as a move deletes the old line; the token is
    // renewed at each stop instead. A line already in place makes no move and keeps its token.
    if (climbs)
        token = MoveResponseToParentGroupQuota(token, shared);
    for (const int group : to)
        token = MoveResponseToChildGroupQuota(token, group);
    return token;
}

void CQuota::MoveResponsesQuota(const std::vector<int>& tokens, int destination, std::vector<int>& newTokens)
{
    std::set<int> moved;
    for (const int token : tokens) {
        // A line that cannot be moved is skipped and the rest go on, so the results may be fewer
        // than the tokens. They are appended to what the caller's list already holds.
        if (const int newToken = MoveResponse(token, destination); newToken > 0) {
            newTokens.push_back(newToken);
            moved.insert(newToken);
        }
    }
    UpdateCountsAndPercentages();
    LineStateVerifyForTokens(moved, true);
}

}  // namespace velto
