/*
 * Rebuilds a quota from its old text form. SetOldQuotaString empties the quota, splits the text
 * and feeds the items in order to one OldQuotaReader, which keeps the path from the root to the
 * current item in m_levels and hangs new questions under their parent. LineValues decodes the line
 * texts and Apply writes them to the new lines. Items that do not parse or do not fit the path are
 * skipped.
 */
#include <map>

#include "foundation/property_list.h"
#include "foundation/static_tools.h"
#include "quota/quota.h"

// The text is "revision#ignored;item;item...", and an item is "question id@depth@kind@line|line...". Questions stand
// at odd depths. At even depths, each marker chooses the next line of the question above for the questions that follow.
// A line is "value:priority:over-quota:response code:agents or completed count".

namespace velto {
namespace {

using AllowOverQuota = CQuotaConstants::AllowOverQuotaType;

enum class ItemKind : int32_t { Question = 0, LineMarker = 1, SubQuestion = 2 };

/// By priority code. The last code also means that the line has no targets.
constexpr int16_t kPriorities[] = {5, 3, 1, 0, 3};
constexpr int32_t kNormalPriorityCode = 1;
constexpr int32_t kNoTargetsCode = 4;
/// By over-quota code.
constexpr AllowOverQuota kOverQuotas[] = {AllowOverQuota::Never, AllowOverQuota::WithSecondFlag,
                                          AllowOverQuota::WithFirstFlag};
constexpr int32_t kShortFormOverQuotaCode = 1;

CStringArray Split(const CString& text, char16_t separator)
{
    CStringArray parts;
    CStaticTools::LireChaineSeparateurString(text, separator, parts);
    return parts;
}

/// What the lines of one item have said so far. What a line leaves out of the last two members, it inherits.
struct LineValues {
    enum Part { kValue, kPriority, kOverQuota, kCode, kExtra, kPartCount };

    // For 50:0:2:7 the value is 50, priority code 0 stands for priority 5, over-quota code 2 for
    // WithFirstFlag, and the response code is 7.
    void Read(const CString& text, bool completedCounts)
    {
        const CStringArray parts = Split(text, u':');
        // Too many parts leave all members as they were, so the line repeats the values of the
        // line before it.
        if (CountOf(parts) > kPartCount)
            return;
        // Priority and over-quota count only as a pair: with just two parts, both take their
        // defaults.
        const bool hasCodes = IsValidIndex(parts, int{kOverQuota});
        value = parts.empty() ? 0.0 : CStaticTools::ToDouble(parts[kValue], true);
        priorityCode = hasCodes ? CStaticTools::ToLong(parts[kPriority]) : kNormalPriorityCode;
        if (!IsValidIndex(kPriorities, priorityCode))
            priorityCode = kNormalPriorityCode;
        overQuotaCode = hasCodes ? CStaticTools::ToLong(parts[kOverQuota]) : kShortFormOverQuotaCode;
        if (!IsValidIndex(kOverQuotas, overQuotaCode))
            overQuotaCode = 0;
        code = IsValidIndex(parts, int{kCode}) ? CStaticTools::ToLong(parts[kCode]) : CQuotaConstants::kNoAnswerCode;

        if (!IsValidIndex(parts, int{kExtra}))
            return;
        if (completedCounts) {
            completed = CStaticTools::ToLong(parts[kExtra]);
            return;
        }
        const CPropertyList agents(parts[kExtra], false);
        // Entries are merged into the inherited map: a named agent gets the new count, the others
        // keep theirs.
        for (const auto& [agent, count] : agents.GetMap())
            agentCounts[CStaticTools::ToLong(agent)] = CStaticTools::ToLong(count);
    }

    double value = -1.0;
    int32_t priorityCode = kNormalPriorityCode;
    int32_t overQuotaCode = 0;
    int32_t code = CQuotaConstants::kNoAnswerCode;
    int completed = 0;
    std::map<int32_t, int> agentCounts;
};

}  // namespace

/// Builds the tree of an empty quota, item by item.
class OldQuotaReader {
public:
    OldQuotaReader(CQuota& quota, bool percentages, bool completedCounts)
        : m_quota(quota), m_percentages(percentages), m_completedCounts(completedCounts)
    {}

    void ReadItem(const CString& item)
    {
        const CStringArray fields = Split(item, u'@');
        int32_t id = 0;
        int32_t depth = 0;
        int32_t kindCode = 0;
        if (fields.size() < 3 || !CStaticTools::EstLong(fields[0], id) || !CStaticTools::EstLong(fields[1], depth) ||
            !CStaticTools::EstLong(fields[2], kindCode))
            return;
        const auto kind = static_cast<ItemKind>(kindCode);
        // An item may go at most one level below the current path, and only markers stand at even
        // depths. So m_levels alternates question and line, and ChooseNextLine finds a question at
        // the back.
        if (depth < 1 || depth > CountOf(m_levels) + 1 || (kind == ItemKind::LineMarker) != (depth % 2 == 0))
            return;
        // Never lengthens the path, thanks to the check above. The levels that stay keep their
        // nextLine counters.
        m_levels.resize(depth - 1);

        if (kind == ItemKind::LineMarker) {
            ChooseNextLine();
            return;
        }
        // Other kind codes at odd depths keep the parent chosen last.
        if (kind == ItemKind::Question || kind == ItemKind::SubQuestion)
            m_parent = m_levels.empty() ? Level() : m_levels.back();
        // The question takes one level of nesting and its lines another.
        if (m_parent.nesting + 2 <= CQuota::kMaxNesting)
            AddQuestion(id, fields.size() > 3 ? fields[3] : CString());
    }

private:
    /// A question or the line that a marker chose; with neither, the root.
    struct Level {
        CQuotaQuestion* question = nullptr;
        CQuotaResponse* line = nullptr;
        int nesting = 0;
        /// Markers pass over the "{ DK /NA }" line.
        int nextLine = 1;
    };

    void ChooseNextLine()
    {
        Level& above = m_levels.back();
        // With no line left, no level is pushed, so questions one deeper fail the depth check and
        // are skipped.
        if (CQuotaResponse* line = above.question->GetResponse(above.nextLine++)) {
            // The nesting is read before push_back, which may move the levels and leave above
            // dangling.
            m_parent = {.line = line, .nesting = above.nesting + 1};
            m_levels.push_back(m_parent);
        }
    }

    void AddQuestion(int32_t id, const CString& lines)
    {
        CQuotaQuestionSet& place = m_parent.line ? static_cast<CQuotaQuestionSet&>(*m_parent.line) : m_quota;
        CQuotaQuestion& question = *place.m_questions.emplace_back(std::make_unique<CQuotaQuestion>());
        question.SetCodeQuestion(id);

        CQuotaResponse& unknown = *question.m_responses.emplace_back(std::make_unique<CQuotaResponse>());
        unknown.SetMinimumTargetEmpty();
        unknown.SetMaximumTargetEmpty();
        unknown.SetAllowOverQuota(m_quota.GetDefaultAllowOverQuota());
        // Lives outside the loop so that a line can inherit from the one before; a new question
        // starts afresh.
        LineValues values;
        for (const CString& text : Split(lines, u'|')) {
            values.Read(text, m_completedCounts);
            Apply(values, *question.m_responses.emplace_back(std::make_unique<CQuotaResponse>()));
        }

        const int parentToken = m_parent.line ? m_parent.line->GetToken() : CQuotaConstants::kRootToken;
        // Has to follow the creation of the lines, since a nested question later passes the token
        // of its line as parent token.
        m_quota.ReplaceTokens_Question(&question, parentToken, false);
        m_levels.push_back({.question = &question, .nesting = m_parent.nesting + 1});
    }

    // The one value serves as both minimum and maximum, in keeping with SetSingleTarget(true).
    void Apply(const LineValues& values, CQuotaResponse& line)
    {
        if (values.priorityCode == kNoTargetsCode) {
            line.SetMinimumTargetEmpty();
            line.SetMaximumTargetEmpty();
        } else if (m_percentages) {
            line.SetMinimumTargetPercentage(values.value);
            line.SetMaximumTargetPercentage(values.value);
        } else {
            line.SetMinimumTargetCount(TruncateTo(values.value));
            line.SetMaximumTargetCount(TruncateTo(values.value));
        }
        line.SetCompletedCount(values.completed);
        line.SetPriority(kPriorities[values.priorityCode]);
        line.SetAllowOverQuota(kOverQuotas[values.overQuotaCode]);
        line.SetCodeResponse(values.code);
        for (const auto& [agent, count] : values.agentCounts) {
            CQuotaAllocation allocation;
            allocation.SetMinimumTargetCount(count);
            allocation.SetMaximumTargetCount(count);
            m_quota.AddFaceAllocationAgent(agent);
            line.SetAllocationForFaceAgent(agent, allocation, true, false);
        }
    }

    CQuota& m_quota;
    bool m_percentages;
    bool m_completedCounts;
    std::vector<Level> m_levels;
    Level m_parent;
};

// With 7#x;12@1@0@50 the revision becomes 7, x is ignored and reading starts at the next item.
// Without a # the revision stays as it was and the whole text is split. Fewer than two items leave
// the quota without questions.
void CQuota::SetOldQuotaString(const CString& text, bool percentages, bool completedCounts)
{
    RemoveAllQuestions();
    m_lastResponseToken = 0;
    m_lastQuestionToken = -1;
    const int revisionEnd = text.Find(u'#');
    if (revisionEnd >= 0)
        m_revision = CStaticTools::ToLong(text.Left(revisionEnd));
    const CStringArray items = Split(text.Mid(revisionEnd + 1), u';');
    if (items.size() < 2)
        return;

    SetSingleTarget(true);
    OldQuotaReader reader(*this, percentages, completedCounts);
    for (size_t i = 1; i < items.size(); ++i)
        reader.ReadItem(items[i]);
    // Runs once, after the targets and completed counts of all items are in.
    UpdateCountsAndPercentages();
}

}  // namespace velto
