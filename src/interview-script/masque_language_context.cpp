/*
 * Remembers what scripts work out during one interview operation, so that asking again costs a map
 * lookup. Response lists sit in three maps keyed by entry position and pass through AppendCopies
 * in both directions, so a caller can change the items it gets without changing the stored ones.
 * Response orders take another path: they go to a questionnaire context, borrowed or made on first
 * use, which turns to CMasqueLanguage when its own map has no answer.
 */
#include "interview-script/masque_language_context.h"

#include <unordered_map>

#include "interview-script/masque_language.h"
#include "interview/masque_modality.h"
#include "interview/masque_saisie.h"
#include "questionnaire/questionnaire.h"

namespace velto {
namespace {

using CopiesByOriginal = std::unordered_map<const CMasqueModality*, std::shared_ptr<CMasqueModality>>;

/// Links to items that were not copied stay as they are.
void ResetParentAndChildren(CMasqueModality& copy, const CopiesByOriginal& copyOf)
{
    // The map has no null key, so an item without a parent finds nothing here and keeps its null.
    // The parent is passed as a plain pointer while children are shared pointers, so a parent copy
    // and its child copies do not own each other in a circle.
    if (const auto parent = copyOf.find(copy.GetParent()); parent != copyOf.end())
        copy.SetParent(parent->second.get());
    for (auto& child : copy.GetChildren()) {
        if (const auto found = copyOf.find(child.get()); found != copyOf.end())
            child = found->second;
    }
}

/// Appends copies of the items, linked to each other as the items are.
void AppendCopies(const ResponseItems& items, ResponseItems& copies)
{
    CopiesByOriginal copyOf;
    copies.reserve(copies.size() + items.size());
    for (const auto& item : items) {
        // A null item stays null, so the copies keep the count and order of the source.
        copies.push_back(item ? std::make_shared<CMasqueModality>(*item) : nullptr);
        // Items without any link stay out of the map, as there is nothing to mend in them.
        if (item && (item->GetParent() || !item->GetChildren().empty()))
            copyOf[item.get()] = copies.back();
    }
    // Links are mended only once all copies exist, because a child may stand in the list before
    // its parent. If B is a child of A, their copies first point at the originals; this pass makes
    // the copy of A hold the copy of B, and the copy of B name the copy of A as its parent.
    for (const auto& linked : copyOf)
        ResetParentAndChildren(*linked.second, copyOf);
}

}  // namespace

bool CMasqueLanguageContext::CQuestionnaireContext::LoopUpDoubleMap(const OrderMap& map, int question, int32_t code,
                                                                    int& order)
{
    order = -1;
    // A miss adds no empty inner map. With {3: {7: 2}}, question 3 and code 7 give 2, while code
    // 8, or question 4, gives false.
    const auto orders = map.find(question);
    if (orders == map.end())
        return false;
    const auto found = orders->second.find(code);
    if (found == orders->second.end())
        return false;
    order = found->second;
    return true;
}

bool CMasqueLanguageContext::CQuestionnaireContext::GetResponseOrder(const CQuestionnaire& questionnaire, int question,
                                                                     int32_t code, int& order)
{
    if (LoopUpDoubleMap(m_orders, question, code, order))
        return true;
    // A failure is not remembered, so a pair without an order is worked out again at each call.
    if (!CMasqueLanguage::GetResponseOrderWithoutContext(questionnaire, question, code, order))
        return false;
    // Every typed text has a code of its own, and they would fill the map.
    if (code >= kSemiOpenCode)
        m_orders[question][code] = order;
    return true;
}

[[gnu::hot]] CMasqueLanguageContext::CMasqueLanguageContext(CQuestionnaireContext* questionnaireContext)
    : m_questionnaireContext(questionnaireContext)
{}

std::unique_ptr<CMasqueLanguageContext> CMasqueLanguageContext::GetMasqueContext(
    CQuestionnaireContext* questionnaireContext)
{
    return std::make_unique<CMasqueLanguageContext>(questionnaireContext);
}

std::unique_ptr<CMasqueLanguageContext::CQuestionnaireContext> CMasqueLanguageContext::GetQuestionnaireContext()
{
    return std::make_unique<CQuestionnaireContext>();
}

bool CMasqueLanguageContext::GetResponseOrder(const CQuestionnaire& questionnaire, int question, int32_t code,
                                              int& order)
{
    // A copy of this object taken before this point has nothing to share yet and will make a
    // questionnaire context of its own.
    if (!m_questionnaireContext) {
        m_ownQuestionnaireContext = std::make_shared<CQuestionnaireContext>();
        m_questionnaireContext = m_ownQuestionnaireContext.get();
    }
    return m_questionnaireContext->GetResponseOrder(questionnaire, question, code, order);
}

void CMasqueLanguageContext::AddQuestionValue(int question, const CTokenRunValue& value)
{
    m_questionValues.insert_or_assign(question, value);
}

bool CMasqueLanguageContext::FindQuestionValue(int question, CTokenRunValue& value) const
{
    const auto found = m_questionValues.find(question);
    if (found == m_questionValues.end())
        return false;
    value.Copy(found->second);
    return true;
}

void CMasqueLanguageContext::RemoveQuestionValue(const CMasqueSaisie& interview, int question)
{
    m_questionValues.erase(question);
    // Several entries can belong to one question: if entries 4 and 9 both answer question 12,
    // their lists go from all three maps.
    for (ResponseCache& cache : m_responses) {
        std::erase_if(cache, [&](const auto& list) {
            const int entry = list.first;
            // The range is tested before GetReponse, since a stored position need not exist in
            // this interview. Lists at such positions are kept.
            return entry >= 0 && entry < interview.GetNbreReponse() &&
                   interview.GetReponse(entry).GetNroQuestion() == question;
        });
    }
}

void CMasqueLanguageContext::SetCached(ResponseCache& cache, int entry, const ResponseItems& items)
{
    ResponseItems copies;
    AppendCopies(items, copies);
    // Replaces any list stored earlier for the entry.
    cache[entry] = std::move(copies);
}

bool CMasqueLanguageContext::FindCached(const ResponseCache& cache, int entry, ResponseItems& items)
{
    const auto found = cache.find(entry);
    if (found == cache.end())
        return false;
    AppendCopies(found->second, items);
    return true;
}

void CMasqueLanguageContext::SetCachedResponses(int entry, const ResponseItems& items)
{
    SetCached(m_responses[kAllResponses], entry, items);
}

bool CMasqueLanguageContext::FindCachedResponses(int entry, ResponseItems& items) const
{
    return FindCached(m_responses[kAllResponses], entry, items);
}

void CMasqueLanguageContext::SetCachedAvailableResponses(int entry, bool withHeaders, const ResponseItems& items)
{
    // The flag picks the map, so a list stored with headers is not found by a search without them.
    SetCached(m_responses[withHeaders ? kAvailableResponsesAndHeaders : kAvailableResponses], entry, items);
}

bool CMasqueLanguageContext::FindCachedAvailableResponses(int entry, bool withHeaders, ResponseItems& items) const
{
    return FindCached(m_responses[withHeaders ? kAvailableResponsesAndHeaders : kAvailableResponses], entry, items);
}

void CMasqueLanguageContext::RemoveCachedResponses()
{
    for (ResponseCache& cache : m_responses)
        cache.clear();
}

}  // namespace velto
