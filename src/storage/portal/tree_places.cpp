#include "storage/portal/tree_places.h"

#include <algorithm>
#include <map>
#include <optional>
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
        while (!m_open.empty() && m_open.back().indent >= indent)
            m_open.pop_back();
        const bool mayHaveParent = indent > 1 || !m_topHasNoParent;
        const Open* parent = nullptr;
        if (mayHaveParent && !m_open.empty() && m_open.back().indent == indent - 1) {
            // The portal application leaves out a row below a deleted one, so a row is saved below its nearest live
            // ancestor: it stays in its own chapter, one indent higher for each deleted one between, where below the
            // deleted one it would be lost to that program and below the latest live item an indent up, wherever that
            // stands, it would move into another chapter.
            for (auto above = m_open.rbegin(); above != m_open.rend() && !parent; ++above) {
                if (!above->deleted && (above->indent > 0 || !m_topHasNoParent))
                    parent = &*above;
            }
        } else if (const auto latest = m_latestLive.find(indent - 1); mayHaveParent && latest != m_latestLive.end()) {
            // No item an indent up stands above it: the latest live one of that indent is its parent, as in the
            // questionnaire.
            parent = &latest->second;
        }
        TreePlace place{0, 0};
        if (parent)
            place.parentId = parent->id;
        else
            CADORecordset::SetNull(place.parentId);
        int32_t& siblings = m_childCount[parent ? std::optional(parent->id) : std::nullopt];
        place.position = siblings;
        m_open.push_back({id, indent, deleted});
        if (!deleted) {
            ++siblings;
            m_latestLive.insert_or_assign(indent, m_open.back());
        }
        return place;
    }

private:
    struct Open {
        int32_t id = 0;
        int indent = 0;
        bool deleted = false;
    };

    bool m_topHasNoParent;
    /// The items that the next one may stand below, each below the one before.
    std::vector<Open> m_open;
    std::unordered_map<int, Open> m_latestLive;
    /// The live items placed below each parent so far; no parent at the top.
    std::map<std::optional<int32_t>, int32_t> m_childCount;
};

[[noreturn]] void ThrowNotInList()
{
    throw CDatabaseError(CDatabaseError::Code::ItemNotFound, u"The object to save is not in the questionnaire.");
}

}  // namespace

TreePlaces::TreePlaces(const CQuestionnaire& questionnaire, Top top)
{
    PlaceCounter counter(top == Top::IndentOne);
    m_places.reserve(questionnaire.GetNbreQuestion());
    m_placeOfId.reserve(questionnaire.GetNbreQuestion());
    for (int i = 0; i < questionnaire.GetNbreQuestion(); ++i) {
        const CQuestion& question = questionnaire.GetQuestion(i);
        const TreePlace place = counter.Next(question.GetCodeQuestion(), question.GetIndent(), question.IsDeleted());
        m_places[&question] = place;
        m_placeOfId.try_emplace(question.GetCodeQuestion(), place);
    }
}

TreePlaces::TreePlaces(const CQuestion& question)
{
    PlaceCounter counter(true);
    m_places.reserve(question.GetNbreModalite());
    m_placeOfId.reserve(question.GetNbreModalite());
    for (int i = 0; i < question.GetNbreModalite(); ++i) {
        const CModalite& response = question.GetModalite(i);
        const TreePlace place = counter.Next(response.GetCode(), response.GetIndent(), response.IsDeleted());
        m_places[&response] = place;
        m_placeOfId.try_emplace(response.GetCode(), place);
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
