// Pairing the responses of two versions of a question, and filling empty translations.

#include <deque>
#include <unordered_map>
#include <vector>

#include "foundation/static_tools.h"
#include "merge/merge_questionnaire.h"
#include "model/language.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"

namespace velto {
namespace {

/// The entry codes of a question's own responses, deleted ones included, and whether every code of the question is a
/// number. The codes of inherited responses come first in the question's list and are left out.
struct OwnEntryCodes {
    // Inherited responses are counted as the difference between the full list and the question's
    // own count. With 5 listed and 3 own, inherited is 2, and own response 0 reads the code at
    // position 2.
    explicit OwnEntryCodes(const CQuestion& question)
    {
        CStringArray all;
        numeric = question.GetStandardEntryCodes(all, CString(), CString(), true);
        std::vector<const CModalite*> responses;
        question.GetAdrModalities(responses, true);
        const size_t inherited = responses.size() - static_cast<size_t>(question.GetNbreModalite());
        for (int own = 0; own < question.GetNbreModalite(); ++own) {
            const size_t position = inherited + static_cast<size_t>(own);
            // A position past the end of the code list gives an empty code, so that codes has one
            // entry per own response and its index is the response's index.
            codes.push_back(position < all.size() ? all[position] : CString());
        }
    }

    CStringArray codes;
    bool numeric = false;
};

int32_t DefaultLanguageOf(const CQuestion& question)
{
    // 0 stands for a question that belongs to no questionnaire.
    return question.GetQuestionnaire() ? question.GetQuestionnaire()->GetDefaultLanguageId() : 0;
}

// Serves questions and responses alike. A language gets the default text only where its own
// caption is empty, and long and short captions are decided separately, so a translation that
// exists is kept.
template <class Object>
void FillFromDefault(Object& object, int32_t defaultLanguage, const std::vector<int32_t>& others)
{
    const CString longCaption = object.GetLocalisedLongCaption(defaultLanguage);
    const CString shortCaption = object.GetLocalisedShortCaption(defaultLanguage);
    for (const int32_t language : others) {
        if (!longCaption.IsEmpty() && object.GetLocalisedLongCaption(language).IsEmpty())
            object.SetLocalisedLongCaption(language, longCaption);
        if (!shortCaption.IsEmpty() && object.GetLocalisedShortCaption(language).IsEmpty())
            object.SetLocalisedShortCaption(language, shortCaption);
    }
}

}  // namespace

bool CMergeQuestionnaire::MatchResponsesByCode(CQuestion* question, const CQuestion& existing,
                                               std::map<int, int>& matches, std::vector<bool>& used)
{
    const OwnEntryCodes added(*question);
    const OwnEntryCodes present(existing);
    // Codes are compared as numbers only when both questions have nothing but numbers. Then "01"
    // and "1" give the same key; otherwise they are different texts.
    const bool numeric = added.numeric && present.numeric;
    const auto key = [numeric](const CString& code) {
        return numeric ? CStaticTools::ToString(CStaticTools::ToLong(code)) : code;
    };
    // Of two existing responses with one code, the first is taken.
    std::unordered_map<CString, int> byCode;
    for (size_t k = 0; k < present.codes.size(); ++k)
        byCode.emplace(key(present.codes[k]), static_cast<int>(k));
    // An existing code stays in the table after a match, so two added responses with one code are
    // both paired with the same existing response.
    for (size_t j = 0; j < added.codes.size(); ++j) {
        const auto found = byCode.find(key(added.codes[j]));
        if (found == byCode.end())
            continue;
        matches[static_cast<int>(j)] = found->second;
        // A shorter used vector does not prevent the pairing; the response is just not marked.
        if (static_cast<size_t>(found->second) < used.size())
            used[static_cast<size_t>(found->second)] = true;
    }
    return true;
}

// Existing responses wait in a queue per caption and are each handed out once, in their order.
// With existing "Yes", "No", "Yes", the queue of "Yes" is 0, 2: the first two added "Yes" get 0
// and 2, and a third stays unmatched.
bool CMergeQuestionnaire::MatchResponsesByCaption(CQuestion* question, const CQuestion& existing,
                                                  std::map<int, int>& matches, std::vector<bool>& used)
{
    const int32_t existingLanguage = DefaultLanguageOf(existing);
    std::unordered_map<CString, std::deque<int>> byCaption;
    for (int k = 0; k < existing.GetNbreModalite(); ++k) {
        // Responses that an earlier pass marked used are left out. An index beyond the vector
        // counts as free.
        if (static_cast<size_t>(k) >= used.size() || !used[static_cast<size_t>(k)])
            byCaption[existing.GetModalite(k).GetLongCaption(existingLanguage)].push_back(k);
    }
    // Each side is read in the default language of its own questionnaire, which may differ.
    const int32_t language = DefaultLanguageOf(*question);
    for (int j = 0; j < question->GetNbreModalite(); ++j) {
        const auto found = byCaption.find(question->GetModalite(j).GetLongCaption(language));
        if (found == byCaption.end() || found->second.empty())
            continue;
        const int k = found->second.front();
        found->second.pop_front();
        matches[j] = k;
        if (static_cast<size_t>(k) < used.size())
            used[static_cast<size_t>(k)] = true;
    }
    return true;
}

void CMergeQuestionnaire::RemoveModalities(CQuestion* question, const IdList& languages, const CStringArray& texts)
{
    // Goes from last to first, so that a removal does not shift the responses still to be looked
    // at.
    for (int index = question->GetNbreModalite() - 1; index >= 0; --index) {
        const CModalite& response = question->GetModalite(index);
        std::vector<int32_t> held;
        CStringArray longTexts;
        CStringArray shortTexts;
        response.GetAllLocalisedTexts(held, longTexts, shortTexts);
        for (const int32_t language : held) {
            // The lists languages and texts run in parallel. A language that is not listed, or has
            // no text at its position, is passed over.
            const int position = IndexOf(languages, language);
            if (position < 0 || static_cast<size_t>(position) >= texts.size())
                continue;
            // The first character is dropped and the rest is searched for: "-Other" removes
            // responses whose caption contains "Other". A text of one character leaves nothing and
            // removes nothing.
            const CString removal = texts[static_cast<size_t>(position)].Mid(1);
            if (!removal.IsEmpty() && response.GetLocalisedLongCaption(language).Contains(removal)) {
                question->RemoveModalite(index);
                // The loop over languages must end here, since response refers to what was just
                // removed.
                break;
            }
        }
    }
}

bool CMergeQuestionnaire::IsAnyEntryCodeDefined(const CQuestion& question)
{
    for (int index = 0; index < question.GetNbreModalite(); ++index) {
        if (!question.GetModalite(index).GetEntryCode().IsEmpty())
            return true;
    }
    // Also the answer for a question without responses.
    return false;
}

void CMergeQuestionnaire::PrefillEmptyResponses(CQuestionnaire& questionnaire)
{
    const int32_t defaultLanguage = questionnaire.GetDefaultLanguageId();
    std::vector<int32_t> others;
    for (int index = 0; index < questionnaire.GetLanguageCount(); ++index) {
        const auto id = static_cast<int32_t>(questionnaire.GetLanguage(index).GetId());
        // The default language is kept out of the list, as it is the source of the texts.
        if (id != defaultLanguage)
            others.push_back(id);
    }
    for (int index = 0; index < questionnaire.GetNbreQuestion(); ++index) {
        CQuestion& question = *questionnaire.GetAdrQuestion(index);
        FillFromDefault(question, defaultLanguage, others);
        for (int response = 0; response < question.GetNbreModalite(); ++response)
            FillFromDefault(*question.GetAdrModalite(response), defaultLanguage, others);
    }
    for (int index = 0; index < questionnaire.GetNbreFiltre(); ++index) {
        CFiltre& routing = *questionnaire.GetAdrFiltre(index);
        const CString message = routing.GetLocalisedMessage(defaultLanguage);
        // With no default message there is nothing to fill in.
        if (message.IsEmpty())
            continue;
        for (const int32_t language : others) {
            if (routing.GetLocalisedMessage(language).IsEmpty())
                routing.SetLocalisedMessage(language, message);
        }
    }
}

}  // namespace velto
