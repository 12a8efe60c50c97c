/*
 * Builds the list of responses offered at an entry, marks what has been chosen and converts
 * between response codes and places. CreateResponsesArray makes one item per response, applies the
 * link filters, then the display order, and links children to parents last.
 * ReadDataForResponsesArray then expects those items and sets their ranks and selection from the
 * stored answer or, failing that, from the posted fields. Combo boxes go through both steps before
 * their items are copied into the screen element. Items are held by shared pointers, so a change
 * made through one list shows in every other list that holds them.
 */
#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "foundation/static_tools.h"
#include "interview/masque_saisie.h"
#include "model/media_resource.h"
#include "model/question.h"
#include "platform/numbers.h"
#include "questionnaire/questionnaire.h"
#include "screens/element.h"
#include "web-pages/internet_options.h"

namespace velto {

namespace {

/// Sets the typed texts off from the responses of a combo box.
constexpr std::u16string_view kComboIndent = u"   ";
/// The code of the combo item that asks for a new text.
constexpr int32_t kNewSemiOpenCode = 0;

std::shared_ptr<CMasqueModality> MakeCounterItem(const CMasqueSaisie::Responses& responses, int number,
                                                 int32_t defaultLanguageId)
{
    std::unique_ptr<CModalite> response;
    // With 3 responses and a maximum of 5, items 1 to 3 take the captions of the responses, while
    // 4 and 5 are captioned with their number. The response is copied because its code is changed,
    // which must not reach the question's definition.
    if (number <= CountOf(responses)) {
        response = CopyOfResponse(*responses[number - 1]);
        response->SetCode(number);
    } else {
        response = std::make_unique<CModalite>();
        response->SetLocalisedShortCaption(defaultLanguageId, IntegerText(number));
    }
    auto item = std::make_shared<CMasqueModality>(std::move(response));
    item->SetEntryCode(IntegerText(number));
    item->SetOrder(number);
    return item;
}

/// Numbers the items that are shown, and gives them in that order.
ResponseItems ApplyOrder(const ResponseItems& items, const std::vector<int>& order)
{
    ResponseItems shown;
    shown.reserve(items.size());
    // `order` holds indexes into `items`. Ignored items use up no number: with order 2, 0, 1 and
    // item 0 ignored, item 2 becomes first and item 1 second.
    for (const int index : order) {
        if (!items[index]->IsIgnored()) {
            shown.push_back(items[index]);
            shown.back()->SetOrder(CountOf(shown));
        }
    }
    return shown;
}

void LinkChildrenToParents(const ResponseItems& items)
{
    // Makes two levels only: an item with indent 3 also hangs directly below the last item with
    // indent 1 or less. Items that come before any such item get no parent.
    CMasqueModality* parent = nullptr;
    for (const auto& item : items) {
        if (item->GetIndent() <= 1) {
            parent = item.get();
        } else if (parent) {
            item->SetParent(parent);
            parent->GetChildren().push_back(item);
        }
    }
}

/// The choice that the respondent posted for an entry, in the order of its ranks.
std::vector<int32_t> PostedCodes(const CMasqueSaisie::PreviousEntries& posted, int position)
{
    if (posted.empty())
        return {};
    CString single;
    CString multiple;
    CString ranking;
    CInternetOptions::GetInputNamePrefixesForClosed(position, single, multiple, ranking);

    int32_t number = 0;
    // A valid number in the single-choice field settles the answer, and the other fields are not
    // looked at.
    if (const auto field = posted.find(single); field != posted.end() && CStaticTools::EstLong(field->second, number))
        return {number};

    // Sorting by rank puts the codes in order and closes gaps: code 7 with rank 3 and code 4 with
    // rank 1 give 4, 7. If two ranking fields carry the same rank, the one read later wins.
    std::map<int32_t, int32_t> codesByRank;
    for (const CString* prefix : {&multiple, &ranking}) {
        // Field names are kept in order, so those sharing a prefix stand together, and the first
        // name without it ends the search.
        for (auto field = posted.lower_bound(*prefix); field != posted.end() && field->first.StartsWith(*prefix);
             ++field) {
            // The rest of the field's name after the prefix is the response code. The value is a
            // rank in a ranking field; in a multiple-choice field it only has to be non-empty.
            const int32_t code = CStaticTools::ToLong(field->first.View().substr(prefix->GetLength()));
            if (prefix == &multiple && !field->second.IsEmpty())
                codesByRank.emplace(CountOf(codesByRank) + 1, code);
            else if (prefix == &ranking && CStaticTools::EstLong(field->second, number) && number > 0)
                codesByRank[number] = code;
        }
    }
    std::vector<int32_t> codes;
    for (const auto& ranked : codesByRank)
        codes.push_back(ranked.second);
    return codes;
}

/// The 1-based place at which each code first stands.
std::unordered_map<int32_t, int> FirstPlaces(const std::vector<int32_t>& codes)
{
    std::unordered_map<int32_t, int> places;
    // Emplace keeps the first place of a repeated code: 5, 3, 5 gives place 1 for 5 and place 2
    // for 3.
    for (size_t index = 0; index < codes.size(); ++index)
        places.emplace(codes[index], static_cast<int>(index) + 1);
    return places;
}

/// Ranks an item by the place of its code, and selects it when it has one.
void Select(CMasqueModality& item, const std::unordered_map<int32_t, int>& places, int32_t code)
{
    const auto found = places.find(code);
    // Rank 0 means not chosen, which is why places count from 1.
    item.SetRank(found == places.end() ? 0 : found->second);
    item.SetSelected(item.GetRank() > 0);
}

}  // namespace

int CMasqueSaisie::GetLocalisedResource(int resource) const
{
    // An index out of range gives -1. A resource with code 0, or with no variant for the current
    // language and version, is returned as it is.
    if (resource < 0 || resource >= m_questionnaire->GetResourceCount())
        return -1;
    const int32_t code = m_questionnaire->GetResource(resource).GetCode();
    int localised = 0;
    const bool found = code != 0 && m_questionnaire->FindLocalisedResource(localised, code, m_languageId, m_versionId);
    return found ? localised : resource;
}

ResponseItems CMasqueSaisie::MakeResponseItems(int position, const CQuestion& question,
                                               const Responses& responses) const
{
    ResponseItems items;
    if (question.Is(LoopType::Counter)) {
        // A counter offers every number up to its maximum, whether or not a response is defined
        // for it.
        for (int number = 1; number <= question.GetNbMaxReponse(); ++number)
            items.push_back(MakeCounterItem(responses, number, m_questionnaire->GetDefaultLanguageId()));
    } else {
        CStringArray entryCodes;
        question.GetStandardEntryCodes(entryCodes, {}, {}, false);
        items.reserve(responses.size());
        for (size_t index = 0; index < responses.size(); ++index)
            items.emplace_back(std::make_shared<CMasqueModality>(responses[index]))
                ->SetEntryCode(std::move(At(entryCodes, index)));
    }

    int index = 0;
    for (const auto& item : items) {
        item->SetIndex(++index);
        item->SetEntryPosition(position);
        // Where only one answer can be given, each item excludes the others.
        if (!question.EstCommeUneMultiple())
            item->SetExclusive(true);
        if (const int resource = GetLocalisedResource(item->GetResource()); resource >= 0) {
            item->SetResource(resource);
            item->SetResourceUrl(GetResourceUrl(resource));
        }
    }
    return items;
}

void CMasqueSaisie::FilterResponseItems(int position, const Responses& responses, const ResponseItems& items) const
{
    std::vector<bool> inactive;
    std::vector<CMixedText> captions;
    std::vector<bool> selectable;
    // The vectors come back in the order of `responses`, so `items` must still be in that order,
    // with nothing sorted or removed.
    ImpactLinks(position, responses, inactive, captions, selectable);
    for (size_t index = 0; index < items.size(); ++index) {
        CMasqueModality& item = *items[index];
        item.SetIgnored(inactive[index]);
        if (!captions[index].IsEmpty())
            item.ReplaceCaption(std::move(captions[index]), m_questionnaire->GetDefaultLanguageId());
        if (selectable[index] && !item.IsSelectable()) {
            // Works on a copy, so that the response is made selectable for this item alone and not
            // in the question's definition.
            std::unique_ptr<CModalite> response = CopyOfResponse(*item.GetModalite());
            response->SetSelectable(true);
            item.SetModalite(std::move(response));
        }
    }
}

bool CMasqueSaisie::CreateResponsesArray(int position, ResponseItems& items, bool visibleOnly, bool keepHeaders,
                                         int32_t noLinkQuestionId, int naturalOrderPosition) const
{
    if (!m_entries.Contains(position))
        ThrowInvalidArgument();
    const CQuestion* question = GetQuestionParNroReponse(position);
    if (!question || !(question->EstAModalite() || question->Is(LoopType::Counter)))
        return false;

    Responses responses;
    question->GetAdrModalities(responses, false);
    ResponseItems list = MakeResponseItems(position, *question, responses);
    if (question->EstAModalite()) {
        // The question with this id is listed without link filters, so none of its responses is
        // ignored.
        if (question->GetCodeQuestion() != noLinkQuestionId)
            FilterResponseItems(position, responses, list);
        std::vector<int> order(responses.size());
        if (position == naturalOrderPosition)
            std::iota(order.begin(), order.end(), 0);
        else
            EvaluateResponseOrder(*question, responses, order, position, nullptr);
        // Called even when hidden items are to be kept, because it also writes the order numbers
        // into the shared items. The list itself then stays in its natural order.
        ResponseItems shown = ApplyOrder(list, order);
        if (visibleOnly)
            list = std::move(shown);
    }
    // Has to follow the filters, which can turn a header into a selectable item. The order numbers
    // are already set, so a removed header leaves a gap in them.
    if (!keepHeaders)
        std::erase_if(list, [](const auto& item) { return !item->IsSelectable(); });
    // Linked only after the removal, so no remaining child points to a header that was dropped
    // here.
    LinkChildrenToParents(list);

    // With `visibleOnly` the caller's list is replaced; otherwise the new items are added behind
    // those it already holds.
    if (visibleOnly || items.empty())
        items = std::move(list);
    else
        items.insert(items.end(), list.begin(), list.end());
    return true;
}

void CMasqueSaisie::ReadDataForResponsesArray(int position, const ResponseItems& items, int referencePosition,
                                              bool insideLoop, const CEcranVirtual* screen) const
{
    const int questionIndex = GetReponse(position).GetNroQuestion();
    const CQuestion* question = GetQuestionParNroReponse(position);
    if (!question)
        return;

    std::vector<int32_t> codes;
    if (question->Is(LoopType::Counter)) {
        GetLoopAllResponseIds(position, codes, nullptr, nullptr);
        const std::unordered_map<int32_t, int> places = FirstPlaces(codes);
        // Items of a counter are found by place, not by code: the first stands for 1, the second
        // for 2. The list must therefore be complete and in number order.
        for (int number = 1; number <= CountOf(items); ++number) {
            items[number - 1]->SetOrder(number);
            Select(*items[number - 1], places, number);
        }
        return;
    }

    bool isList = false;
    GetQuestionObjectValue(codes, questionIndex, position, referencePosition, insideLoop, isList, screen);
    // Posted fields are used only when the stored value gives no codes.
    if (codes.empty())
        codes = PostedCodes(m_previousEntries, position);
    std::unordered_set<int32_t> itemCodes;
    for (const auto& item : items)
        itemCodes.insert(item->GetCode());
    // Codes that are not on offer go before the ranks are given, so the ranks stay without gaps:
    // if 8, 3, 5 were chosen and 8 is not listed, 3 gets rank 1 and 5 gets rank 2.
    std::erase_if(codes, [&itemCodes](int32_t code) { return !itemCodes.contains(code); });
    const std::unordered_map<int32_t, int> places = FirstPlaces(codes);
    for (const auto& item : items)
        Select(*item, places, item->GetCode());
}

void CMasqueSaisie::AddComboSemiOpens(const CQuestion& question, CElement& list, const CReponse& entry) const
{
    std::vector<int32_t> chosen;
    entry.GetReponseAModalite(chosen);
    const auto add = [&](int32_t code, const CString& caption, bool typed) {
        auto item = std::make_unique<CModaliteItem>();
        item->SetQuestion(&question);
        item->SetCode(code);
        item->SetLongCaption(m_languageId, caption);
        item->SetCaptionTyped(typed);
        item->SetRotationBehaviour(RotationBehaviour::Fixed);
        // The item that asks for a new text is never preselected, even if its code is among the
        // chosen ones.
        item->SetSelected(code != kNewSemiOpenCode && IndexOf(chosen, code) >= 0);
        list.AddItem(std::move(item));
    };

    CString text;
    WriteMessage(MessageCode::Other, text);
    add(kSemiOpenCode, text, false);

    SemiOpens semiOpens = m_questionnaire->CopySemiOpens(question);
    for (int index = 0; index < CountOf(semiOpens); ++index) {
        const CSemiOpen& kept = *semiOpens[index];
        if (kept.GetState() == SemiOpenState::Kept)
            add(kept.GetCode() != 0 ? -kept.GetCode() : kSemiOpenCode - index,
                kComboIndent + kept.GetLongCaption(m_languageId), true);
    }
    GetQuestionSemiOpens(&question, semiOpens);
    for (const auto& typed : semiOpens)
        add(-typed->GetCode(), kComboIndent + typed->GetLongCaption(m_languageId), true);

    WriteMessage(MessageCode::New, text);
    add(kNewSemiOpenCode, kComboIndent + text, false);
}

void CMasqueSaisie::FindComboAvailableModalities(const CQuestion& question, CElement* list, const CReponse& entry) const
{
    const int position = list->GetPositionSaisie();
    ResponseItems items;
    // Asks for visible, selectable responses in their evaluated order. The items must exist before
    // ReadDataForResponsesArray can mark the chosen ones.
    CreateResponsesArray(position, items, true, false, -1, -1);
    ReadDataForResponsesArray(position, items, position, true, nullptr);

    list->DeleteAllItems();
    for (const auto& item : items) {
        // The element gets copies of its own, so it doesn't depend on the item list, which ends
        // with this method.
        auto comboItem = std::make_unique<CModaliteItem>(*item->GetModalite());
        comboItem->SetQuestion(&question);
        comboItem->SetSelected(item->IsSelected());
        comboItem->SetCaptionTyped(item->HasTypedCaption());
        list->AddItem(std::move(comboItem));
    }
    if (question.EstSemiOuverte())
        AddComboSemiOpens(question, *list, entry);
}

void CMasqueSaisie::GenerateDefaultEntryCodes(const std::vector<std::unique_ptr<CModalite>>& responses)
{
    // A single entry code that is already set leaves the whole list untouched, so given codes and
    // generated numbers are never mixed.
    if (std::ranges::any_of(responses, [](const auto& response) { return !response->GetEntryCode().IsEmpty(); }))
        return;
    int place = 0;
    for (const auto& response : responses)
        response->SetEntryCode(IntegerText(++place));
}

bool CMasqueSaisie::FindModality(int32_t code, const CDWordArray& codes, int& index) const
{
    // Negative codes are compared in their unsigned form, -1 as 4294967295, since that is how the
    // array holds them. If nothing matches, `index` equals the number of codes and must not be
    // used.
    index = static_cast<int>(std::ranges::find(codes, static_cast<uint32_t>(code)) - codes.begin());
    return index < CountOf(codes);
}

void CMasqueSaisie::TransformReponseCodeIntoOrder(const CQuestion& question, const std::vector<int32_t>& codes,
                                                  std::vector<int>& indexes) const
{
    CDWordArray ids;
    question.DonnerCodeModalites(ids, true);
    // Unknown codes are left out, so the result can be shorter than `codes` and its places need
    // not correspond. The indexes count from 0 and are added behind those already in `indexes`.
    for (const int32_t code : codes) {
        if (int index = 0; FindModality(code, ids, index))
            indexes.push_back(index);
    }
}

bool CMasqueSaisie::TransformReponseCodeIntoOrder(const CQuestion& question, int32_t code, int& index) const
{
    std::vector<int32_t> ids;
    question.GetAllModalityCodes(ids, true);
    const int found = IndexOf(ids, code);
    // `index` is written only on success, so a caller's default survives an unknown code.
    if (found >= 0)
        index = found;
    return found >= 0;
}

void CMasqueSaisie::TransformReponseOrderIntoCode(const CQuestion& question, const std::vector<double>& positions,
                                                  std::vector<int32_t>& codes) const
{
    codes.clear();
    std::vector<int32_t> ids;
    question.GetAllModalityCodes(ids, true);
    for (const double position : positions) {
        // The empty number is tested first, so that it becomes the don't-know code and isn't
        // dropped as out of range.
        if (position == kEmptyNumber)
            codes.push_back(kDontKnowCode);
        else if (position >= 1 && position <= CountOf(ids))
            codes.push_back(ids[TruncateTo(position) - 1]);
    }
}

}  // namespace velto
