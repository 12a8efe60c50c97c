#include "storage/portal/tree_places.h"

#include <algorithm>
#include <utility>

#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "storage/ado_recordset.h"

namespace velto {
namespace {

/// Gives the items of a list their places, one after the other.
class PlaceCounter {
public:
    explicit PlaceCounter(bool topHasNoParent) : m_topHasNoParent(topHasNoParent) {}

    TreePlace Next(int32_t id, int indent, bool deleted)
    {
        TreePlace place{0, m_levels[indent].count};
        if (const Level& above = m_levels[indent - 1]; above.count > 0 && (indent > 1 || !m_topHasNoParent)) {
            place.parentId = above.latestId;
            place.position -= above.countBelowAtLatest;
        } else {
            CADORecordset::SetNull(place.parentId);
        }
        if (!deleted)
            m_levels[indent] = {m_levels[indent].count + 1, id, m_levels[indent + 1].count};
        return place;
    }

private:
    /// The items of one indent so far, without the deleted ones.
    struct Level {
        int32_t count = 0;
        int32_t latestId = 0;
        int32_t countBelowAtLatest = 0;
    };

    bool m_topHasNoParent;
    std::unordered_map<int, Level> m_levels;
};

[[noreturn]] void ThrowNotInList()
{
    throw CDatabaseError(CDatabaseError::Code::ItemNotFound, u"The object to save is not in the questionnaire.");
}

}  // namespace

TreePlaces::TreePlaces(const CQuestionnaire& questionnaire, Top top)
{
    PlaceCounter counter(top == Top::IndentOne);
    for (int i = 0; i < questionnaire.GetNbreQuestion(); ++i) {
        const CQuestion& question = questionnaire.GetQuestion(i);
        m_places[&question] = counter.Next(question.GetCodeQuestion(), question.GetIndent(), question.IsDeleted());
    }
}

TreePlaces::TreePlaces(const CQuestion& question)
{
    PlaceCounter counter(true);
    for (int i = 0; i < question.GetNbreModalite(); ++i) {
        const CModalite& response = question.GetModalite(i);
        m_places[&response] = counter.Next(response.GetCode(), response.GetIndent(), response.IsDeleted());
    }
}

const TreePlace& TreePlaces::Of(const CObjet& object) const
{
    const auto found = m_places.find(&object);
    if (found == m_places.end())
        ThrowNotInList();
    return found->second;
}

const CQuestionnaire& QuestionnaireOf(const CQuestion& question)
{
    if (!question.GetQuestionnaire())
        ThrowNotInList();
    return *question.GetQuestionnaire();
}

const CQuestion& QuestionOf(const CModalite& response)
{
    if (!response.GetQuestion())
        ThrowNotInList();
    return *response.GetQuestion();
}

const CQuestionnaire* FindQuestionnaire(const CModalite& response)
{
    return response.GetQuestion() ? response.GetQuestion()->GetQuestionnaire() : nullptr;
}

void RequireBelowDeleted(const std::unordered_map<int32_t, int32_t>& parentOfUnreached,
                         const std::unordered_set<int32_t>& deletedIds, std::u16string_view what)
{
    for (const auto& [id, parentId] : parentOfUnreached) {
        int32_t above = parentId;
        // Parents that lead back to the row itself are no tree, so the hops are bounded.
        for (size_t hops = 0; !deletedIds.contains(above); ++hops) {
            const auto next = parentOfUnreached.find(above);
            if (next == parentOfUnreached.end() || hops == parentOfUnreached.size())
                throw CDatabaseError(CDatabaseError::Code::Failed,
                                     Formatted(u"The %s %ld names the parent %ld, which is neither in the survey nor "
                                               u"deleted: the survey's rows are damaged.",
                                               what, id, parentId));
            above = next->second;
        }
    }
}

std::vector<TreeStep> WalkTree(const std::vector<TreeRow>& rows, const std::unordered_set<int32_t>& deletedIds,
                               std::u16string_view what)
{
    std::unordered_map<int32_t, std::vector<int>> childrenOf;
    for (int i = 0; i < CountOf(rows); ++i)
        childrenOf[rows[i].parentId].push_back(i);

    std::vector<TreeStep> waiting;
    // Each list of children is taken once, so no cycle of ids can keep the walk going.
    const auto pushChildren = [&](int32_t id, int parent, int indent) {
        std::vector<int> children = std::exchange(childrenOf[id], {});
        std::ranges::stable_sort(children, {}, [&](int row) { return rows[row].position; });
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            waiting.push_back({*child, parent, static_cast<int16_t>(indent)});
    };

    std::vector<TreeStep> steps;
    pushChildren(0, -1, 1);
    while (!waiting.empty()) {
        const TreeStep step = waiting.back();
        waiting.pop_back();
        steps.push_back(step);
        pushChildren(rows[step.row].id, step.row, step.indent + 1);
    }
    if (steps.size() < rows.size()) {
        std::vector<bool> reached(rows.size());
        for (const TreeStep& step : steps)
            reached[static_cast<size_t>(step.row)] = true;
        std::unordered_map<int32_t, int32_t> parentOfUnreached;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (!reached[i])
                parentOfUnreached[rows[i].id] = rows[i].parentId;
        }
        RequireBelowDeleted(parentOfUnreached, deletedIds, what);
    }
    return steps;
}

}  // namespace velto
