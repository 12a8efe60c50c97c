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
        const bool mayHaveParent = indent > 1 || !m_topHasNoParent;
        const Level& above = m_levels[indent - 1];
        const auto latest = m_latest.find(indent - 1);
        // The questionnaire gives an item the latest live item one indent up as its parent, wherever that stands. Where
        // an item further up has come since, and a deleted item of that indent stands between, the item is the deleted
        // one's: a read then gives it its place and its indent again, where the live one would have moved it up to
        // itself, and the top would have made it shallower.
        const bool belowDeleted = latest != m_latest.end() && latest->second.deleted &&
                                  (above.count == 0 || HasComeSince(above.latestSequence, indent - 1));
        if (belowDeleted && mayHaveParent) {
            place.parentId = latest->second.id;
            place.position -= latest->second.countBelow;
        } else if (above.count > 0 && mayHaveParent) {
            place.parentId = above.latestId;
            place.position -= above.countBelowAtLatest;
        } else {
            CADORecordset::SetNull(place.parentId);
        }
        ++m_sequence;
        m_latest[indent] = {id, m_levels[indent + 1].count, m_sequence, deleted};
        if (!deleted)
            m_levels[indent] = {m_levels[indent].count + 1, id, m_levels[indent + 1].count, m_sequence};
        return place;
    }

private:
    /// The items of one indent so far, without the deleted ones.
    struct Level {
        int32_t count = 0;
        int32_t latestId = 0;
        int32_t countBelowAtLatest = 0;
        int64_t latestSequence = 0;
    };

    /// The latest item of one indent, deleted or not.
    struct Latest {
        int32_t id;
        int32_t countBelow;
        int64_t sequence;
        bool deleted;
    };

    /// Whether an item less indented than `indent` has come after the item numbered `sequence`.
    bool HasComeSince(int64_t sequence, int indent) const
    {
        return std::ranges::any_of(
            m_latest, [&](const auto& item) { return item.first < indent && item.second.sequence > sequence; });
    }

    bool m_topHasNoParent;
    std::unordered_map<int, Level> m_levels;
    std::unordered_map<int, Latest> m_latest;
    int64_t m_sequence = 0;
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

std::vector<TreeStep> WalkTree(const std::vector<TreeRow>& rows, std::u16string_view what)
{
    std::unordered_map<int32_t, std::vector<int>> childrenOf;
    for (int i = 0; i < CountOf(rows); ++i)
        childrenOf[rows[i].parentId].push_back(i);

    std::vector<TreeStep> waiting;
    // Each list of children is taken once, so no cycle of ids can keep the walk going.
    const auto pushChildren = [&](int32_t id, int parent, int indent) {
        std::vector<int> children = std::exchange(childrenOf[id], {});
        // A deleted row counts no sibling, so one that has the position of a live sibling stood before it.
        std::ranges::stable_sort(children, {},
                                 [&](int row) { return std::pair(rows[row].position, !rows[row].deleted); });
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            waiting.push_back({*child, parent, static_cast<int16_t>(indent)});
    };

    std::vector<TreeStep> steps;
    std::vector<bool> reached(rows.size());
    pushChildren(0, -1, 1);
    while (!waiting.empty()) {
        const TreeStep step = waiting.back();
        waiting.pop_back();
        reached[static_cast<size_t>(step.row)] = true;
        const TreeRow& row = rows[static_cast<size_t>(step.row)];
        if (!row.deleted)
            steps.push_back(step);
        pushChildren(row.id, row.deleted ? -1 : step.row, step.indent + 1);
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!reached[i] && !rows[i].deleted)
            throw CDatabaseError(CDatabaseError::Code::Failed,
                                 Formatted(u"The %s %ld names the parent %ld, which does not lead to the top of the "
                                           u"survey: the survey's rows are damaged.",
                                           what, rows[i].id, rows[i].parentId));
    }
    return steps;
}

}  // namespace velto
