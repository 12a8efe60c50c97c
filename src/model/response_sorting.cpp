/*
 * Sorts a question's responses by value or by caption. The sorting is done on a list of positions,
 * so that one result can rearrange the response pointers, a caller's parallel array and, through
 * SortModalites, the owning list. CompareModalite supplies the order; the pivots come from the
 * random generator.
 */
#include <algorithm>
#include <numeric>

#include "model/question.h"
#include "platform/random.h"

namespace velto {
namespace {

/// A three-way quicksort. Scripts draw from the same generator afterwards, so the number of draws matters too.
template <class Compare>
void QuickSort(std::vector<size_t>& items, const Compare& compare)
{
    if (items.size() == 2 && compare(items[0], items[1]) > 0)
        std::swap(items[0], items[1]);
    if (items.size() <= 2)
        return;

    // One draw for each call with three or more items, none for shorter lists. An extra or missing
    // draw would shift what later scripts get.
    const size_t pivot = items[items.size() * static_cast<size_t>(Rand()) / (kRandMax + 1)];
    std::vector<size_t> before;
    std::vector<size_t> equal{pivot};
    std::vector<size_t> after;
    for (const size_t item : items) {
        if (item == pivot)
            continue;
        // Ties follow the pivot, so they can change places: three equal items 0, 1, 2 with pivot 2
        // come out as 2, 0, 1.
        const int order = compare(pivot, item);
        (order > 0 ? before : order == 0 ? equal : after).push_back(item);
    }
    QuickSort(before, compare);
    QuickSort(after, compare);

    items = std::move(before);
    items.insert(items.end(), equal.begin(), equal.end());
    items.insert(items.end(), after.begin(), after.end());
}

/// Place i receives the item that stood at `order[i]`.
template <class Item, class Index>
void Rearrange(std::vector<Item>& items, const std::vector<Index>& order)
{
    // Items are moved out, so `order` must not name an index twice. Items beyond the length of
    // `order` stay where they are.
    std::vector<Item> arranged;
    for (const Index index : order)
        arranged.push_back(std::move(items[index]));
    std::ranges::move(arranged, items.begin());
}

}  // namespace

int CQuestion::CompareModalite(const CModalite* left, const CModalite* right, int32_t languageId) const
{
    if (Is(QuestionType::ClosedValues) || Is(QuestionType::ClosedRanges)) {
        const double difference = left->GetValueModalite() - right->GetValueModalite();
        // Only the sign is returned; converting the difference to int would turn 0.5 into a tie.
        return (difference > 0) - (difference < 0);
    }
    if (!EstAModalite() || Is(QuestionType::ClosedOther))
        return 0;

    if (IsQuestion() && EstEchelle() && left->GetValue() != right->GetValue()) {
        // Responses without a value go last: 3 against empty gives -1, empty against 3 gives 1.
        // Equal values fall through to the captions.
        if (left->GetValue() == kEmptyNumber)
            return 1;
        return right->GetValue() != kEmptyNumber && left->GetValue() > right->GetValue() ? 1 : -1;
    }
    return left->GetLongCaption(languageId).CompareNoCase(right->GetLongCaption(languageId));
}

void CQuestion::QuickSortModalites(int32_t languageId, std::vector<const CModalite*>& responses,
                                   CDWordArray* parallel) const
{
    if (responses.size() < 2)
        return;
    // Checked before anything moves, so a failure leaves both lists as they were.
    if (parallel && parallel->size() < responses.size())
        ThrowInvalidArgument();

    std::vector<size_t> order(responses.size());
    std::iota(order.begin(), order.end(), size_t{0});
    QuickSort(order, [&](size_t a, size_t b) { return CompareModalite(responses[a], responses[b], languageId); });
    Rearrange(responses, order);
    if (parallel)
        Rearrange(*parallel, order);
}

void CQuestion::SortModalites(int32_t languageId)
{
    if (!EstAModalite())
        return;

    std::vector<const CModalite*> responses;
    CDWordArray order;
    for (const auto& response : m_responses) {
        order.push_back(static_cast<uint32_t>(responses.size()));
        responses.push_back(response.get());
    }
    // `order` goes in as 0, 1, 2... and comes back with the old positions: captions C, A, B give
    // 1, 2, 0, which then rearranges the owners the same way.
    QuickSortModalites(languageId, responses, &order);

    auto owned = m_responses.Release();
    Rearrange(owned, order);
    m_responses.Assign(std::move(owned));
}

}  // namespace velto
