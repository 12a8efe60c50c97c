// Keeping a document consistent while it is edited, stored and used: languages, semi-open answers and revisions.

#include <map>

#include "model/language.h"
#include "model/revision.h"
#include "questionnaire/question_helpers.h"
#include "questionnaire/text_helpers.h"

namespace velto {
namespace {

/// Gives the number of texts removed from a question or response.
template <class Captioned>
unsigned RemoveForeignTexts(Captioned& item, const std::set<int32_t>& keptLanguages)
{
    // GetAllLocalisedTexts fills three parallel lists: the texts at one index belong to the
    // language id at that index. The loop below goes over these lists, so clearing captions in the
    // item does not disturb it.
    std::vector<int32_t> languages;
    CStringArray longTexts;
    CStringArray shortTexts;
    item.GetAllLocalisedTexts(languages, longTexts, shortTexts);

    unsigned removed = 0;
    for (size_t index = 0; index < languages.size(); ++index) {
        if (keptLanguages.contains(languages[index]))
            continue;
        item.SetLocalisedLongCaption(languages[index], {});
        item.SetLocalisedShortCaption(languages[index], {});
        // The count is of texts, not languages: an entry with a filled short text adds 2, one
        // without adds 1.
        removed += shortTexts[index].IsEmpty() ? 1 : 2;
    }
    return removed;
}

/// The id that the answer had becomes its code in the store.
bool TakeKnownId(CSemiOpen& answer, const CQuestion& question, int32_t languageId)
{
    bool known = false;
    for (int index = 0; index < question.GetSemiOpenCount(); ++index) {
        const CSemiOpen& existing = question.GetSemiOpen(index);
        // Both must agree: the language that the answer belongs to, and its text in `languageId`.
        // The same text under another language is a different answer.
        if (existing.GetLanguageId() == answer.GetLanguageId() &&
            existing.GetLocalisedLongCaption(languageId) == answer.GetLocalisedLongCaption(languageId)) {
            // The old code has to be saved before SetCode overwrites it. An answer with code 7
            // that matches an existing one with code 3 ends up with code 3, and 7 as its code in
            // the store.
            answer.SetCodeInDB(answer.GetCode());
            answer.SetCode(existing.GetCode());
            known = true;
        }
    }
    return known;
}

}  // namespace

void CQuestionnaire::RemoveUnusedTranslations(CQuestionnaire* questionnaire, std::set<int>& changedQuestions,
                                              unsigned& removedCount)
{
    // Both results start afresh, so what the caller left in them is dropped. The set receives
    // question indexes, not ids, and these hold only until questions are moved, inserted or
    // removed.
    changedQuestions.clear();
    removedCount = 0;
    const std::set<int32_t> languages = LanguageIdsOf(*questionnaire);
    for (int index = 0; index < questionnaire->GetNbreQuestion(); ++index) {
        CQuestion& question = *questionnaire->GetAdrQuestion(index);
        unsigned removed = RemoveForeignTexts(question, languages);
        // What is removed from responses counts towards their question, so a question is listed as
        // changed even when its own texts were left alone.
        ForEachResponse(question, [&](CModalite& response) { removed += RemoveForeignTexts(response, languages); });
        if (removed > 0)
            changedQuestions.insert(index);
        removedCount += removed;
    }
    // The language is part of a message's key, so a foreign message is erased as a whole entry.
    // Each adds 1 to the count but marks no question as changed.
    const auto isForeign = [&](const auto& message) {
        return !languages.contains(LanguageOfMessageKey(message.first));
    };
    removedCount += static_cast<unsigned>(std::erase_if(questionnaire->m_errorMessages, isForeign));
}

bool CQuestionnaire::UpdateLanguages(const CQuestionnaire& source)
{
    // Read before the default is overwritten at the end, because the flag of the former default
    // may still have to be cleared.
    const int32_t formerDefault = m_defaultLanguageId;
    // Keyed by id, so new languages are added in ascending order of id, and of two source
    // languages with one id the first counts. The pointers stay owned by the source.
    std::map<uint32_t, const CLanguage*> byId;
    for (const auto& language : source.m_languages)
        byId.emplace(language->GetId(), language.get());

    int index = 0;
    for (const auto& [id, language] : byId) {
        // A language that is already here takes over only the default flag; the rest of it stays
        // as it was. Nothing is removed here.
        if (FindLanguageById(static_cast<int32_t>(id), index))
            GetAdrLanguage(index)->SetDefault(language->IsDefault());
        else
            AddLanguage(std::make_unique<CLanguage>(*language));
    }
    // The loop visits only languages of the source. A former default that the source lacks would
    // otherwise keep its flag beside the new default.
    if (source.m_defaultLanguageId != formerDefault && FindLanguageById(formerDefault, index))
        GetAdrLanguage(index)->SetDefault(false);
    m_defaultLanguageId = source.m_defaultLanguageId;
    return true;
}

void CQuestionnaire::FindExistingSemiOpens(const std::vector<CSemiOpen*>& semiOpens, std::vector<CSemiOpen*>& unknown,
                                           int32_t languageId) const
{
    const std::lock_guard lock(m_semiOpenLock);
    for (CSemiOpen* answer : semiOpens) {
        const CQuestion* question = nullptr;
        // Null answers and those whose question is not found are skipped, and do not appear in
        // `unknown` either.
        if (!answer || !FindQuestionById(answer->GetCodeQuestion(), question))
            continue;
        // Matching compares texts in `languageId`, so an answer without one borrows the text of
        // its own language first. This changes the caller's object.
        if (answer->GetLocalisedLongCaption(languageId).IsEmpty())
            answer->SetLocalisedLongCaption(languageId,
                                            CString(answer->GetLocalisedLongCaption(answer->GetLanguageId())));
        if (!TakeKnownId(*answer, *question, languageId))
            unknown.push_back(answer);
    }
}

void CQuestionnaire::UpdateSemiOpenResponses(const std::vector<CSemiOpen*>& semiOpens, const CWorkMark& work)
{
    // The same lock as in FindExistingSemiOpens and CopySemiOpens, held for the whole batch so
    // that neither sees half of it.
    const std::lock_guard lock(m_semiOpenLock);
    for (const CSemiOpen* answer : semiOpens) {
        if (CQuestion* question = nullptr; answer && FindQuestionById(answer->GetCodeQuestion(), question))
            question->UpdateSemiOpen(*answer, work);
    }
}

std::vector<std::unique_ptr<CSemiOpen>> CQuestionnaire::CopySemiOpens(const CQuestion& question) const
{
    const std::lock_guard lock(m_semiOpenLock);
    std::vector<std::unique_ptr<CSemiOpen>> copies;
    // Each copy is given the address of `question`, not of a copy of it.
    for (int index = 0; index < question.GetSemiOpenCount(); ++index)
        copies.emplace_back(std::make_unique<CSemiOpen>(question.GetSemiOpen(index)))->SetQuestion(&question);
    return copies;
}

void CQuestionnaire::CreateMapQuestionResponseToDelete()
{
    // Starting from an empty record drops the ids of objects that have since left the document.
    // Each id found below starts as false.
    m_inBase = {};
    for (const auto& question : m_questions) {
        m_inBase.questions[question->GetCodeQuestion()] = false;
        ForEachResponse(*question,
                        [this](const CModalite& response) { m_inBase.responses[response.GetCode()] = false; });
        for (int index = 0; index < question->GetSemiOpenCount(); ++index)
            m_inBase.semiOpens[question->GetSemiOpen(index).GetCode()] = false;
    }
}

void CQuestionnaire::MergeLastRevision()
{
    // Merging needs a predecessor, so a document with no revision or just one is left as it is.
    if (m_revisions.size() < 2)
        return;
    // The merge reads the last revision, so it has to come before the removal. Of three revisions,
    // the second takes in the third and two remain.
    m_revisions[m_revisions.size() - 2]->MergeRevision(*m_revisions.back());
    m_revisions.pop_back();
}

}  // namespace velto
