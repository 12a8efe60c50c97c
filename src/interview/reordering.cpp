// Changing the order of the entries after creation. Blocks change places; no entry is made or lost.

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "interview-script/masque_language_context.h"
#include "interview/masque_modality.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "platform/numbers.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"
#include "web-pages/masque_ajax_impact.h"

namespace velto {
namespace {

using ResponseItems = std::vector<std::shared_ptr<CMasqueModality>>;

constexpr int kNoPlace = -1;

/// The moves that put the listed positions, in that order, at `first` and after.
CEntryList::PositionMap MovesOf(const std::vector<int>& positions, int first)
{
    CEntryList::PositionMap moves;
    for (const int position : positions) {
        if (position != first)
            moves.emplace(position, first);
        ++first;
    }
    return moves;
}

void AppendRange(std::vector<int>& positions, int first, int last)
{
    for (int position = first; position <= last; ++position)
        positions.push_back(position);
}

/// The rank of each child, by question index: first those that `numbers` names, from 1, then the others.
std::unordered_map<int, int> RankChildren(const CDWordArray& children, const std::vector<double>& numbers)
{
    std::unordered_map<int, int> ranks;
    const auto rank = [&ranks](uint32_t child) { ranks.emplace(static_cast<int>(child), CountOf(ranks)); };
    for (const double number : numbers) {
        const int64_t index = int64_t{TruncateTo(number)} - 1;
        if (IsValidIndex(children, index))
            rank(At(children, index));
    }
    std::ranges::for_each(children, rank);
    return ranks;
}

/// The place of each item's code: first the items that have an order, by that order, then the others.
std::unordered_map<int32_t, int> PlaceItems(ResponseItems items)
{
    std::ranges::stable_sort(items, {},
                             [](const auto& item) { return std::pair(item->GetOrder() == 0, item->GetOrder()); });
    std::unordered_map<int32_t, int> places;
    for (const auto& item : items)
        places.emplace(item->GetCode(), CountOf(places));
    return places;
}

/// A loop with fewer iterations than items keeps the order of its places, without their gaps.
void CloseGaps(std::vector<int>& places)
{
    if (std::ranges::all_of(places, [&](int place) { return place < CountOf(places); }))
        return;
    std::vector<int> sorted = places;
    std::erase(sorted, kNoPlace);
    std::ranges::sort(sorted);
    for (int& place : places) {
        if (place != kNoPlace)
            place = static_cast<int>(std::ranges::lower_bound(sorted, place) - sorted.begin());
    }
}

/// From the wanted place of each iteration, the iteration for each place.
std::vector<int> FillPlaces(std::vector<int> places)
{
    CloseGaps(places);
    const int count = CountOf(places);
    std::vector<int> occupants(places.size(), kNoPlace);
    std::vector<int> homeless;
    for (int iteration = 0; iteration < count; ++iteration) {
        if (places[iteration] == kNoPlace)
            homeless.push_back(iteration);
        else
            occupants[places[iteration]] = iteration;
    }

    // The places that were vacated go to the last of those without one. The rest stay where they are, if they can.
    for (int place = 0; place < count; ++place) {
        if (occupants[place] == kNoPlace && places[place] != kNoPlace) {
            occupants[place] = homeless.back();
            homeless.pop_back();
        }
    }
    std::vector<int> displaced;
    for (const int iteration : homeless) {
        if (occupants[iteration] == kNoPlace)
            occupants[iteration] = iteration;
        else
            displaced.push_back(iteration);
    }
    for (const int iteration : displaced)
        *std::ranges::find(occupants, kNoPlace) = iteration;
    return occupants;
}

}  // namespace

void CMasqueSaisie::MoveEntries(const CEntryList::PositionMap& moves)
{
    if (moves.empty())
        return;
    m_entries.Reorder(moves);
    m_completionPosition = CEntryList::Map(moves, m_completionPosition);
}

void CMasqueSaisie::IntegrerFiltreOrder(int position, const CFiltre& routing, CMasqueLanguageContext* cache,
                                        CMasqueAjaxImpact* impact)
{
    const int target = FindNextOrPreviousEntry(routing.GetCodeQuestionArrivee(), position);
    CTokenRunValue order;
    if (target == -1 || !RunValueScript(position, routing, true, cache, order))
        return;
    DoChangeQuestionOrderFromTokenValue(target, order, impact);
    if (cache)
        cache->RemoveCachedResponses();
}

void CMasqueSaisie::DoChangeQuestionOrderFromTokenValue(int position, const CTokenRunValue& order,
                                                        CMasqueAjaxImpact* impact)
{
    if (order.GetRunType() != ValueType::Number || !GetQuestionParNroReponse(position))
        return;
    const int question = m_entries[position].GetNroQuestion();
    if (m_questionnaire->GetSubQuestionCount(question) < 2)
        return;

    std::vector<double> numbers;
    CDWordArray children;
    order.GetValue(numbers);
    m_questionnaire->TrouverSousQuestions(children, question, true);
    const std::unordered_map<int, int> ranks = RankChildren(children, numbers);

    std::vector<int> blocks;
    for (int block = position + 1; block <= GetSubTreeEnd(position); block = GetSubTreeEnd(block) + 1)
        blocks.push_back(block);
    // A block that a script moved in from elsewhere has no rank, and goes last.
    std::ranges::stable_sort(blocks, {}, [&](int block) {
        const auto found = ranks.find(m_entries[block].GetNroQuestion());
        return found == ranks.end() ? CountOf(ranks) : found->second;
    });

    std::vector<int> positions;
    for (const int block : blocks)
        AppendRange(positions, block, GetSubTreeEnd(block));
    if (impact)
        impact->AddChangeQuestionsOrder(position, positions);
    MoveEntries(MovesOf(positions, position + 1));
}

void CMasqueSaisie::IntegrerFiltreResponseOrder(int position, const CFiltre& routing, CMasqueLanguageContext* cache,
                                                CMasqueAjaxImpact* impact)
{
    const int32_t questionId = routing.GetCodeQuestionArrivee();
    const CQuestion* question = nullptr;
    if (!m_questionnaire->FindQuestionById(questionId, question) || !question->EstAModalite())
        return;
    const bool atTarget = GetQuestionParNroReponse(position) == question;
    const int target = atTarget ? position : FindNextOrPreviousEntry(questionId, position);
    if (target == -1)
        return;

    if (question->Is(LoopType::Table)) {
        const int first = GetFirstLoopItemResponse(target);
        const bool onArrival =
            routing.IsBefore() && !routing.IsAfter() && routing.GetCodeQuestionDepart() == questionId;
        if (onArrival && target != first)
            return;
        ReorderIterations(first);
        if (cache)
            cache->RemoveCachedResponses();
    } else if (impact) {
        // Any other question gets its order whenever its list is built, so only a page that shows it must be told.
        ResponseItems items;
        CreateResponsesArray(target, items, true, true, -1, -1);
        std::vector<int> codes;
        for (const auto& item : items)
            codes.push_back(item->GetCode());
        impact->AddChangeResponsesOrder(target, codes);
    }
}

void CMasqueSaisie::ReorderIterations(int first)
{
    ResponseItems items;
    CreateResponsesArray(first, items, false, false, -1, -1);
    std::vector<int> iterations = GetIterationsFrom(first);
    iterations.resize(std::min(iterations.size(), items.size()));

    std::unordered_map<int32_t, int> freePlaces = PlaceItems(std::move(items));
    std::vector<int> places;
    for (const int iteration : iterations) {
        const auto place = freePlaces.extract(m_entries[iteration].GetReponseAModalite());
        places.push_back(place ? place.mapped() : kNoPlace);
    }

    std::vector<int> positions;
    for (const int occupant : FillPlaces(std::move(places)))
        AppendRange(positions, iterations[occupant], GetSubTreeEnd(iterations[occupant]));
    MoveEntries(MovesOf(positions, first));
}

void CMasqueSaisie::GrowSubTrees(int parent, int count)
{
    for (; parent != -1; parent = GetParentEntry(parent))
        m_entries.Edit(parent).SetNbSousReponse(m_entries[parent].GetNbSousReponse() + count);
}

int CMasqueSaisie::SetNextQuestion(int anchor, int moved)
{
    const CQuestion* anchorQuestion = GetQuestionParNroReponse(anchor);
    if (!anchorQuestion)
        return -1;
    if (anchorQuestion->IsLoop())
        anchor = GetIterationsFrom(anchor).back();
    const int destination = GetSubTreeEnd(anchor) + 1;
    if (moved == destination)
        return moved;

    const CQuestion* movedQuestion = GetQuestionParNroReponse(moved);
    if (!movedQuestion)
        return -1;
    const std::vector<int> roots =
        movedQuestion->IsLoop() ? GetIterationsFrom(GetFirstLoopItemResponse(moved)) : std::vector{moved};
    const int first = roots.front();
    const int last = GetSubTreeEnd(roots.back());
    if (anchor >= first && anchor <= last)
        return moved;

    const int size = last - first + 1;
    const int newParent = GetParentEntry(anchor);
    GrowSubTrees(GetParentEntry(first), -size);
    GrowSubTrees(newParent, size);
    for (const int root : roots)
        m_entries.Edit(root).SetReponseSource(newParent);

    const bool forward = destination > last;
    std::vector<int> positions;
    if (forward)
        AppendRange(positions, last + 1, destination - 1);
    AppendRange(positions, first, last);
    if (!forward)
        AppendRange(positions, destination, first - 1);
    MoveEntries(MovesOf(positions, std::min(first, destination)));
    return forward ? destination - size : destination;
}

}  // namespace velto
