#include <algorithm>
#include <numeric>

#include "interview-script/masque_language.h"
#include "interview-script/masque_language_context.h"
#include "interview/masque_saisie.h"
#include "interview/routing_in_progress.h"
#include "model/question.h"
#include "platform/numbers.h"
#include "platform/random.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"
#include "routing/script_dialect.h"
#include "web-pages/masque_ajax_impact.h"

// Stored interviews rebuild their orders from their seeds, so no draw and no sum here may change.

namespace velto {

namespace {

/// Rotation seeds that stand for another number.
constexpr int kSeedFromQuestionId = -1;
constexpr int kSeedFromItemCount = -2;
/// Added to the item count by the kinds that draw.
constexpr uint32_t kItemCountSalt = 17;

constexpr double kOnePerRandMax = 3.051850947599719e-5;

void SeedAndDropOneDraw(uint32_t start)
{
    SRand(start);
    Rand();
}

void Shuffle(CDWordArray& items)
{
    for (auto next = items.begin(); next != items.end(); ++next) {
        const int left = static_cast<int>(items.end() - next);
        const auto drawn = next + std::min(TruncateTo(Rand() * kOnePerRandMax * left), left - 1);
        std::rotate(next, drawn, drawn + 1);
    }
}

void RotateFrom(CDWordArray& items, uint32_t offset)
{
    const CDWordArray before = items;
    const int count = CountOf(items);
    for (int index = 0; index < count; ++index) {
        const int remainder = static_cast<int32_t>(offset + index) % count;
        items[index] = before[remainder < 0 ? remainder + count : remainder];
    }
}

struct SortItem {
    CString caption;
    const CModalite* response;
    uint32_t index;
};

void SortByCaption(std::vector<SortItem>& items)
{
    const int count = CountOf(items);
    if (count == 2 && CompareNoCase(items[0].caption, items[1].caption) > 0)
        std::swap(items[0], items[1]);
    if (count <= 2)
        return;

    // The pivot is drawn, since scripts draw from the same generator afterwards; but the captions equal to it keep
    // the order of the list, the pivot among them, so that the order does not depend on where the generator stood and
    // a list is the same every time that it is built.
    const CString pivot = items[static_cast<size_t>(int64_t{Rand()} * count / (kRandMax + 1))].caption;
    std::vector<SortItem> smaller;
    std::vector<SortItem> equal;
    std::vector<SortItem> greater;
    for (SortItem& item : items) {
        const int comparison = CompareNoCase(item.caption, pivot);
        (comparison < 0 ? smaller : comparison > 0 ? greater : equal).push_back(std::move(item));
    }
    SortByCaption(smaller);
    SortByCaption(greater);
    items = std::move(smaller);
    std::ranges::move(equal, std::back_inserter(items));
    std::ranges::move(greater, std::back_inserter(items));
}

/// What each response does in a rotation: one that follows a fixed response, or nothing, is fixed too.
std::vector<RotationBehaviour> BehavioursOf(const CMasqueSaisie::Responses& responses)
{
    std::vector<RotationBehaviour> behaviours;
    for (const CModalite* response : responses) {
        const RotationBehaviour own = response->GetRotationBehaviour();
        const bool canFollow = !behaviours.empty() && behaviours.back() != RotationBehaviour::Fixed;
        const bool moves =
            own == RotationBehaviour::Rotates || (own == RotationBehaviour::FollowsPrevious && canFollow);
        behaviours.push_back(moves ? own : RotationBehaviour::Fixed);
    }
    return behaviours;
}

/// The responses of those ids, then the others. Empty when none of the ids is in the list.
std::vector<int> OrderStartingWith(const std::vector<int32_t>& codes, const CMasqueSaisie::Responses& responses)
{
    std::vector<int> order;
    std::vector<bool> placed(responses.size());
    for (const int32_t code : codes) {
        const auto index = std::ranges::find(responses, code, &CModalite::GetCode) - responses.begin();
        if (IsValidIndex(responses, index)) {
            order.push_back(static_cast<int>(index));
            placed[index] = true;
        }
    }
    for (int index = 0; !order.empty() && index < CountOf(responses); ++index) {
        if (!placed[index])
            order.push_back(index);
    }
    return order;
}

}  // namespace

void CMasqueSaisie::EffectuerRotation(RotationType kind, int seed, int32_t id, CDWordArray& items) const
{
    // Unsigned, so that the sums wrap around.
    uint32_t start = m_seed < 0 ? 0U - static_cast<uint32_t>(m_seed) : static_cast<uint32_t>(m_seed);
    if (seed == kSeedFromItemCount)
        start += CountOf(items) + (kind == RotationType::Circular ? 0 : kItemCountSalt);
    else
        start += static_cast<uint32_t>(seed == kSeedFromQuestionId ? id : seed);

    if (kind == RotationType::Random) {
        SeedAndDropOneDraw(start);
        Shuffle(items);
    } else if (kind == RotationType::Circular) {
        RotateFrom(items, start);
    } else if (kind == RotationType::Reversed) {
        SeedAndDropOneDraw(start);
        if (Rand() > kRandMax / 2)
            std::ranges::reverse(items);
    }
}

void CMasqueSaisie::EvaluateResponseOrder(const CQuestion& question, const Responses& responses,
                                          std::vector<int>& order, int position, CMasqueAjaxImpact* impact) const
{
    if (!EvaluateResponseOrderThroughRouting(question, responses, order, position, impact))
        EvaluateResponseOrderThroughRotation(question, responses, order, position, impact);
}

std::vector<int32_t> CMasqueSaisie::RunOrderRouting(const CFiltre& routing, const CQuestion& question, int position,
                                                    CMasqueLanguageContext& cache) const
{
    const int entry = TrouverCodeQuestion(routing.GetCodeQuestionDepart(), SearchDirection::Backward, position);
    if (entry >= 0 && !routing.IsEvenWhenSkipped() && IsSkippedByOtherQuestion(position))
        return {};
    const RoutingInProgress progress(*this, routing, position);
    const CPrecompiledScript* script = nullptr;
    if (progress.IsNested() || !ConditionHolds(entry, routing, &cache))
        return {};
    if (!routing.GetValueTrueSafeCompiledStack(script, *m_questionnaire)) {
        ReportRoutingScriptFault(routing, routing.GetValueIfTrue(), ScriptDialect::Interview, true);
        return {};
    }

    CMasqueLanguage language(*this, entry, routing.GetCodeFiltre(), &cache, nullptr);
    language.SetRotatingResponse(position);
    CTokenRunValue value;
    if (int error = 0; !language.Run(*script, value, error, 0)) {
        SendScriptRunTimeErrorToDebug({}, error);
        return {};
    }
    if (routing.IsDebugIfTrue())
        SendRoutingDebugPoint(entry, routing, DebugBranch::IfTrue);
    return GetResponseCodesFromToken(value, question);
}

bool CMasqueSaisie::EvaluateResponseOrderThroughRouting(const CQuestion& question, const Responses& responses,
                                                        std::vector<int>& order, int position,
                                                        CMasqueAjaxImpact* impact) const
{
    const auto& routings = m_questionnaire->GetResponseRoutings(question.GetCodeQuestion());
    if (routings.empty())
        return false;

    CMasqueLanguageContext cache;
    for (const CFiltre* routing : routings) {
        if (routing->GetTypeFiltre() != RoutingType::OrderResponses || routing->IsDeleted())
            continue;
        std::vector<int> given = OrderStartingWith(RunOrderRouting(*routing, question, position, cache), responses);
        if (given.empty())
            continue;
        order = std::move(given);
        if (impact) {
            std::vector<int> ids;
            for (const int index : order)
                ids.push_back(responses[index]->GetCode());
            impact->AddChangeResponsesOrder(position, ids);
        }
        return true;
    }
    return false;
}

void CMasqueSaisie::EvaluateResponseOrderThroughRotation(const CQuestion& question, const Responses& responses,
                                                         std::vector<int>& order, int position,
                                                         CMasqueAjaxImpact* /*impact*/) const
{
    if (question.GetOrdreReponse() == RotationType::None) {
        order.resize(responses.size());
        std::iota(order.begin(), order.end(), 0);
        return;
    }

    Responses tops;
    std::vector<int> places;
    std::vector<int> childCounts;
    SelectItemsWithIndent(responses, 1, 0, tops, places, childCounts);
    std::vector<int> topOrder;
    EvaluateResponseRotationOnSameLevel(question, tops, topOrder, position, 0);

    order.clear();
    int group = 0;
    for (const int top : topOrder) {
        order.push_back(places[top]);
        if (childCounts[top] == 0)
            continue;
        const int firstChild = places[top] + 1;
        const Responses children(responses.begin() + firstChild, responses.begin() + firstChild + childCounts[top]);
        std::vector<int> childOrder;
        EvaluateResponseRotationOnSameLevel(question, children, childOrder, position, ++group);
        for (const int child : childOrder)
            order.push_back(firstChild + child);
    }
}

void CMasqueSaisie::SelectItemsWithIndent(const Responses& responses, int level, int offset, Responses& selected,
                                          std::vector<int>& positions, std::vector<int>& childCounts) const
{
    const bool selectAll = !responses.empty() && responses.front()->GetIndent() > level;
    for (int index = 0; index < CountOf(responses); ++index) {
        if (selectAll || responses[index]->GetIndent() <= level) {
            selected.push_back(responses[index]);
            positions.push_back(offset + index);
            childCounts.push_back(0);
        } else {
            ++childCounts.back();
        }
    }
}

void CMasqueSaisie::EvaluateResponseRotationOnSameLevel(const CQuestion& question, const Responses& responses,
                                                        std::vector<int>& order, int position, int group) const
{
    const std::vector<RotationBehaviour> behaviours = BehavioursOf(responses);
    const int count = CountOf(responses);
    Responses rotating;
    CDWordArray indexes;
    for (int index = 0; index < count; ++index) {
        if (behaviours[index] == RotationBehaviour::Rotates) {
            rotating.push_back(responses[index]);
            indexes.push_back(index);
        }
    }
    if (question.GetOrdreReponse() == RotationType::Alphabetical) {
        QuickSortModalites(rotating, indexes, position);
    } else if (!indexes.empty()) {
        const auto seed = static_cast<int>(static_cast<uint32_t>(question.GetRotationSeed()) + group);
        EffectuerRotation(question.GetOrdreReponse(), seed, question.GetCodeQuestion(), indexes);
    }

    order.clear();
    for (const uint32_t leader : indexes) {
        int index = static_cast<int>(leader);
        do
            order.push_back(index++);
        while (index < count && behaviours[index] == RotationBehaviour::FollowsPrevious);
    }
    for (int index = 0; index < count; ++index) {
        if (behaviours[index] == RotationBehaviour::Fixed)
            order.insert(order.begin() + std::min(index, CountOf(order)), index);
    }
}

void CMasqueSaisie::QuickSortModalites(Responses& responses, CDWordArray& indexes, int position) const
{
    std::vector<SortItem> items;
    for (size_t place = 0; place < responses.size(); ++place) {
        const CMixedText caption(responses[place]->GetLongCaption(m_languageId));
        items.push_back({TranslateMixed(caption, {.position = position}).Text(), responses[place], At(indexes, place)});
    }
    SortByCaption(items);
    for (size_t place = 0; place < items.size(); ++place) {
        responses[place] = items[place].response;
        indexes[place] = items[place].index;
    }
}

void CMasqueSaisie::FindQuestionTableOrder(int position, const CQuestion& loop, Responses& items) const
{
    Responses responses;
    loop.GetAdrModalities(responses, false);
    std::vector<int> order;
    EvaluateResponseOrderThroughRotation(loop, responses, order, position, nullptr);

    const bool topLevelOnly = loop.GetTypeLiaison() >= LinkType::TopLevelAll;
    items.clear();
    for (const int index : order) {
        if (topLevelOnly ? responses[index]->GetIndent() <= 1 : responses[index]->IsSelectable())
            items.push_back(responses[index]);
    }
}

}  // namespace velto
