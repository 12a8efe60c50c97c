/*
 * Keeps a questionnaire's routings: adds and removes the implicit ones, puts the list in order,
 * renumbers it and answers which routings belong to a question. CompareRouting defines the order,
 * by start question and then by routing order, and both sorts here rely on it. Implicit routings
 * are made once under m_preparationLock, and deleting them clears the flag so that the next call
 * makes them again. The lookups by question read separate tables of plain pointers into the list,
 * which have to be dropped before the routings they point to.
 */
#include <algorithm>
#include <limits>

#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"

namespace velto {
namespace {

/// Implicit routings are numbered from the next multiple of this, clear of the ids that a designer gives.
constexpr int64_t kImplicitIdStep = 10000;

// Links a semi-open response to its follow-up question: the target is asked only if the response
// was chosen.
std::unique_ptr<CFiltre> MakeImplicitRouting(int32_t id, const CQuestion& question, const CModalite& response)
{
    auto chosen = std::make_unique<CCondition>();
    chosen->SetConditionType(ConditionType::Has);
    chosen->SetQuestionId(question.GetCodeQuestion());
    chosen->AddResponseId(response.GetCode());

    auto routing = std::make_unique<CFiltre>();
    routing->SetCodeFiltre(id);
    routing->SetImplicit(true);
    routing->SetTypeFiltre(RoutingType::AskOnlyIf);
    routing->SetCodeQuestionDepart(question.GetCodeQuestion());
    routing->SetCodeQuestionArrivee(response.GetSemiOpenQuestionID());
    routing->SetDuring(true);
    routing->SetAfter(true);
    routing->SetConditionObject(std::move(chosen));
    return routing;
}

}  // namespace

void CQuestionnaire::CreateImplicitRoutings()
{
    if (m_implicitRoutingsPrepared)
        return;
    const std::lock_guard lock(m_preparationLock);
    // Tested again because another thread may have made the routings while this one waited for the
    // lock. Without this they would be added twice.
    if (m_implicitRoutingsPrepared)
        return;

    int32_t highestId = 1;
    for (const auto& routing : m_routings)
        highestId = std::max(highestId, routing->GetCodeFiltre());
    // With a highest id of 12345 this gives 20000, and the first implicit routing gets 20001; with
    // 40 it gives 10000 and 10001. The sum is done in 64 bits because the next multiple can lie
    // above the 32-bit range.
    int64_t id = (highestId / kImplicitIdStep + 1) * kImplicitIdStep;

    // These routings change no link and no module, so the first interview need not prepare the shared document again.
    const bool entryPrepared = m_entryPrepared;
    for (const auto& question : m_questions) {
        if (!question->EstAModalite() || question->Is(LoopType::Table))
            continue;
        for (int index = 0; index < question->GetNbreModalite(); ++index) {
            if (const CModalite& response = question->GetModalite(index); response.IsSemiOpen())
                AddFiltre(MakeImplicitRouting(static_cast<int32_t>(++id), *question, response));
        }
    }
    // Puts back the value from before the loop, whatever AddFiltre has done to it.
    m_entryPrepared = entryPrepared;
    // Set last, so that the flag is not raised while routings are still being added.
    m_implicitRoutingsPrepared = true;
}

void CQuestionnaire::DeleteImplicitRoutings()
{
    const std::lock_guard lock(m_preparationLock);
    const auto isImplicit = [](const auto& routing) { return routing->IsImplicit(); };
    // Must come before the list is trimmed: the table holds pointers, and the test reads each
    // routing through them.
    m_routingsByQuestion.EraseIf(isImplicit);
    OwnedList<CFiltre> routings = m_routings.Release();
    std::erase_if(routings, isImplicit);
    m_routings.Assign(std::move(routings));
    m_implicitRoutingsPrepared = false;
}

int CQuestionnaire::CompareRouting(const CFiltre* first, const CFiltre* second) const
{
    // Ids far apart overflow 32 bits: 2000000000 less -2000000000 is 4000000000, which a plain
    // cast would turn negative and so reverse the order. Clamping keeps the sign.
    int64_t difference = int64_t{first->GetCodeQuestionDepart()} - second->GetCodeQuestionDepart();
    if (difference == 0)
        difference = int64_t{first->GetRoutingOrder()} - second->GetRoutingOrder();
    using Limits = std::numeric_limits<int>;
    return static_cast<int>(std::clamp<int64_t>(difference, Limits::min(), Limits::max()));
}

// Routings with equal keys run in the order that this very sort gives them, so no other sort may replace it.
void CQuestionnaire::QuickSortRoutings(std::vector<std::unique_ptr<CFiltre>>& routings) const
{
    const auto isBelow = [this](const auto& first, const auto& second) {
        return CompareRouting(first.get(), second.get()) < 0;
    };
    // The ranges still to be sorted, kept in a list in place of recursion.
    std::vector unsorted{std::pair(routings.begin(), routings.end())};
    while (!unsorted.empty()) {
        const auto [begin, end] = unsorted.back();
        unsorted.pop_back();
        // Also drops ranges of no or one item, which ends the loop. A range already in order keeps
        // its equal items as they stand.
        if (std::is_sorted(begin, end, isBelow))
            continue;

        const auto middle = begin + (end - begin) / 2;
        // Moves the middle item to the end and closes the gap; the result points at its new place.
        const auto pivot = std::rotate(middle, middle + 1, end);
        const auto upper = std::stable_partition(begin, pivot, [&](const auto& item) { return isBelow(item, *pivot); });
        // Puts the pivot in front of the items not below it, and so ahead of equal ones that stood
        // before it. Keys 2a, 2b, 1 become 2a, 1, 2b, then 1, 2a, 2b, and here 1, 2b, 2a.
        std::rotate(upper, pivot, end);
        unsorted.emplace_back(begin, upper);
        // The pivot is in its final place and belongs to neither range, so each is shorter than
        // the one just split.
        unsorted.emplace_back(upper + 1, end);
    }
}

void CQuestionnaire::SortRoutings()
{
    OwnedList<CFiltre> routings = m_routings.Release();
    QuickSortRoutings(routings);
    m_routings.Assign(std::move(routings));
}

void CQuestionnaire::DefragmentRoutingsOrder()
{
    std::vector<CFiltre*> sorted;
    for (const auto& routing : m_routings)
        sorted.push_back(routing.get());
    // Sorts pointers only, so the list keeps its order. Ties are numbered in list order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [this](const CFiltre* first, const CFiltre* second) { return CompareRouting(first, second) < 0; });

    std::unordered_map<int32_t, int32_t> nextOrders;
    for (CFiltre* routing : sorted) {
        // Counts from 0 for each start question: orders 3, 7, 7 become 0, 1, 2.
        const int32_t order = nextOrders[routing->GetCodeQuestionDepart()]++;
        if (routing->GetRoutingOrder() != order)
            routing->SetRoutingOrder(order);
    }
}

void CQuestionnaire::GetRoutingsForQuestion(int32_t startQuestionId, std::vector<const CFiltre*>& routings) const
{
    m_routingsByQuestion.AppendTo(startQuestionId, routings);
}

void CQuestionnaire::GetRoutingsForQuestionAt(int index, int32_t startQuestionId,
                                              std::vector<const CFiltre*>& routings) const
{
    m_routingsByQuestion.AppendToItem(index, startQuestionId, routings);
}

const std::vector<const CFiltre*>& CQuestionnaire::GetResponseRoutings(int32_t targetQuestionId) const
{
    // Shared by all misses, so that the reference returned outlives the call.
    static const std::vector<const CFiltre*> kNone;
    const auto found = m_responseRoutingsByTarget.find(targetQuestionId);
    return found == m_responseRoutingsByTarget.end() ? kNone : found->second;
}

void CQuestionnaire::ClearQuestionRoutings() const
{
    // Ends the references that GetResponseRoutings has given out.
    m_routingsByQuestion.Clear();
    m_responseRoutingsByTarget.clear();
}

void CQuestionnaire::GetInvisibleRoutings(std::set<int32_t>& ids) const
{
    constexpr RoutingType kTypes[] = {RoutingType::Invisible, RoutingType::SetValueAndSkip, RoutingType::RunScript};
    for (const auto& routing : m_routings) {
        if (!routing->IsDeleted() && IndexOf(kTypes, routing->GetTypeFiltre()) >= 0)
            ids.insert(routing->GetCodeFiltre());
    }
}

bool CQuestionnaire::IsGotoOK(int from, int to) const
{
    std::vector<int> loopsLeft;
    std::vector<int> loopsEntered;
    IsQuestionInLoop(from, loopsLeft);
    IsQuestionInLoop(to, loopsEntered);
    // With the start in loop 2 and the target in loops 2 and 5, loop 5 would be entered from
    // outside, so the answer is no; the other way round is allowed. A target in no loop can be
    // reached from anywhere.
    return std::ranges::all_of(loopsEntered, [&](int loop) { return IndexOf(loopsLeft, loop) >= 0; });
}

int CQuestionnaire::CheckDepthOfBlock(const CConditionVirtual* condition, int depth) const
{
    return CFiltre::CheckDepthOfBlock(condition, depth);
}

}  // namespace velto
