// Inserting, removing, indenting and moving responses. Every response whose place, level or neighbours change is marked
// as moving, which tells the stores what to write again.

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "model/question.h"
#include "questionnaire/questionnaire.h"

namespace velto {
namespace {

/// The positions from `first` on whose responses are at `level` or deeper, up to the first that is not. Deleted
/// responses neither count nor end the run.
std::vector<int> RunFrom(const CQuestion& question, int first, int level)
{
    std::vector<int> run;
    for (int i = first; i < question.GetNbreModalite(); ++i) {
        const CModalite& response = question.GetModalite(i);
        if (response.IsDeleted())
            continue;
        if (response.GetIndent() < level)
            break;
        run.push_back(i);
    }
    return run;
}

std::vector<int> DescendantsOf(const CQuestion& question, int index)
{
    return RunFrom(question, index + 1, question.GetModalite(index).GetIndent() + 1);
}

/// The nearest earlier response that is not deleted, or -1.
int Previous(const CQuestion& question, int index)
{
    do {
        --index;
    } while (index >= 0 && question.GetModalite(index).IsDeleted());
    return index;
}

void ShiftIndent(CModalite& response, int levels)
{
    response.SetIndent(static_cast<int16_t>(response.GetIndent() + levels));
}

void ShiftIndents(CQuestion& question, const std::vector<int>& positions, int levels)
{
    for (const int position : positions)
        ShiftIndent(*question.GetAdrModalite(position), levels);
}

/// The positions of the selected responses, less those that will follow a selected ancestor anyway.
std::optional<std::set<int>> TakeSelection(const CQuestion& question, const std::set<int>& ids)
{
    std::set<int> taken;
    int lastTaken = -1;
    for (const int id : ids) {
        int index = 0;
        if (!question.FindModaliteById(id, index))
            return std::nullopt;
        if (!question.IsModaliteAncestor(index, lastTaken)) {
            taken.insert(index);
            lastTaken = index;
        }
    }
    return taken;
}

/// Calls `change` with each taken position and the one before it; it answers whether it changed the response. A
/// response stays as it is when it is the first, or when the one before it was taken and stayed.
template <class Change>
void ChangeLevels(const CQuestion& question, const std::set<int>& taken, Change change)
{
    std::set<int> unchanged;
    for (const int index : taken) {
        const int previous = Previous(question, index);
        if (previous < 0 || unchanged.contains(previous) || !change(index, previous))
            unchanged.insert(index);
    }
}

/// Where a response goes so that it does not come to hang under an unindented one.
struct Relocation {
    int position;
    std::optional<int> level;  ///< None keeps the level that the response has by then.
};

bool Relocate(CQuestion& question, const std::map<int, Relocation>& relocationsById)
{
    std::map<std::pair<int, int>, std::set<int>> groups;
    for (const auto& [id, relocation] : relocationsById) {
        int index = 0;
        if (!question.FindModaliteById(id, index))
            return false;
        groups[{relocation.position, relocation.level.value_or(question.GetModalite(index).GetIndent())}].insert(id);
    }
    for (const auto& [place, ids] : groups)
        question.MoveResponses(ids, place.first, place.second);
    return true;
}

/// Splits positions into subtrees, keyed by the id of their top.
std::map<int32_t, std::vector<CModalite*>> GroupBySubtree(CQuestion& question, const std::set<int>& positions)
{
    std::map<int32_t, std::vector<CModalite*>> groups;
    int top = -1;
    for (const int position : positions) {
        if (!question.IsModaliteAncestor(position, top))
            top = position;
        groups[question.GetModalite(top).GetCode()].push_back(question.GetAdrModalite(position));
    }
    return groups;
}

}  // namespace

int CQuestion::InsertModalite(int position, std::unique_ptr<CModalite> response)
{
    const int level = response->GetIndent();
    response->SetQuestion(this);
    m_responses.Insert(position, std::move(response));

    bool siblingMarked = false;
    for (int i = Previous(*this, position); i >= 0; i = Previous(*this, i)) {
        CModalite& earlier = *m_responses[i];
        if (earlier.GetIndent() < level) {
            earlier.SetCurrentlyMoving(true);
            break;
        }
        if (earlier.GetIndent() == level && !std::exchange(siblingMarked, true))
            earlier.SetCurrentlyMoving(true);
    }
    for (const int i : RunFrom(*this, position, level))
        m_responses[i]->SetCurrentlyMoving(true);
    return GetNbreModalite() - 1;
}

std::unique_ptr<CModalite> CQuestion::RemoveModalite(int index)
{
    std::unique_ptr<CModalite> removed = m_responses.Remove(index);

    const int level = removed->GetIndent();
    for (int i = Previous(*this, index); i >= 0 && m_responses[i]->GetIndent() >= level; i = Previous(*this, i)) {
        m_responses[i]->SetCurrentlyMoving(true);
        if (m_responses[i]->GetIndent() == level)
            break;
    }
    for (int i = index; i < GetNbreModalite() && m_responses[i]->GetIndent() >= level; ++i)
        m_responses[i]->SetCurrentlyMoving(true);
    return removed;
}

void CQuestion::MarkNextSiblingsResponsesAsMoved(int index)
{
    const int level = GetModalite(index).GetIndent();
    for (const int i : RunFrom(*this, index + 1, level)) {
        if (m_responses[i]->GetIndent() == level)
            m_responses[i]->SetCurrentlyMoving(true);
    }
}

bool CQuestion::IndentResponses(const std::set<int>& ids)
{
    const auto taken = TakeSelection(*this, ids);
    if (!taken)
        return false;

    ChangeLevels(*this, *taken, [this](int index, int previous) {
        if (m_responses[index]->GetIndent() > m_responses[previous]->GetIndent())
            return false;
        MarkNextSiblingsResponsesAsMoved(index);
        ShiftIndents(*this, DescendantsOf(*this, index), 1);
        ShiftIndent(*m_responses[index], 1);
        return true;
    });
    return true;
}

bool CQuestion::UnindentResponses(const std::set<int>& ids)
{
    const auto taken = TakeSelection(*this, ids);
    if (!taken)
        return false;

    std::map<int, Relocation> relocations;
    ChangeLevels(*this, *taken, [&](int index, int) {
        const int level = m_responses[index]->GetIndent();
        if (level <= 1)
            return false;
        const std::vector<int> descendants = DescendantsOf(*this, index);
        ShiftIndent(*m_responses[index], -1);
        MarkNextSiblingsResponsesAsMoved(index);
        ShiftIndents(*this, descendants, -1);

        for (const int i : RunFrom(*this, (descendants.empty() ? index : descendants.back()) + 1, level)) {
            const CModalite& follower = *m_responses[i];
            if (!taken->contains(i))
                relocations.try_emplace(follower.GetCode(), Relocation{index, level});
            else if (follower.GetIndent() != level)
                relocations.try_emplace(follower.GetCode(), Relocation{index, std::nullopt});
        }
        return true;
    });
    return Relocate(*this, relocations);
}

bool CQuestion::MoveResponses(const std::set<int>& ids, int target, int level)
{
    if (ids.empty() || target < 0 || target > GetNbreModalite())
        return false;

    std::set<int> positions;
    for (const int id : ids) {
        int index = 0;
        if (!FindModaliteById(id, index))
            return false;
        const std::vector<int> descendants = DescendantsOf(*this, index);
        positions.insert(index);
        positions.insert(descendants.begin(), descendants.end());
    }

    for (const auto& [topId, members] : GroupBySubtree(*this, positions)) {
        const int shift = static_cast<int16_t>(level) - members.front()->GetIndent();
        for (const CModalite* member : members) {
            int index = 0;
            FindModaliteByAdr(member, index);
            MarkNextSiblingsResponsesAsMoved(index);
            std::unique_ptr<CModalite> response = RemoveModalite(index);
            ShiftIndent(*response, shift);
            InsertModalite(index >= target ? target++ : target - 1, std::move(response));
        }
    }
    return true;
}

void CQuestion::UpdateModalities(const CQuestion& source, CQuestionnaire* questionnaire)
{
    if (&source == this)
        return;

    // New responses wait until the end: a fresh id may well be the id of a later response of the source.
    std::vector<const CModalite*> added;
    for (const auto& response : source.m_responses) {
        int index = 0;
        if (!FindModaliteById(response->GetCode(), index)) {
            if (!response->IsDeleted())
                added.push_back(response.get());
        } else if (response->IsDeleted()) {
            RemoveModalite(index);
        } else {
            *m_responses[index] = *response;
            m_responses[index]->SetQuestion(this);
        }
    }
    for (const CModalite* response : added) {
        auto copy = std::make_unique<CModalite>(*response);
        questionnaire->SetCodeModaliteMax(questionnaire->GetCodeModaliteMax() + 1);
        copy->SetCode(questionnaire->GetCodeModaliteMax());
        AddModalite(std::move(copy));
    }
}

}  // namespace velto
