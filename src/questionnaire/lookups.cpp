/*
 * Looks up the questionnaire's objects by id, shortcut, address or caption. Questions and routings
 * are found through m_index, while media, languages, question classes, versions and tags are
 * scanned from the front, where the first match wins. Pointer lookups of questions, routings and
 * media first get a position and let ReportObject turn it into the object, so a miss leaves the
 * caller's pointer as it was. An index lookup that misses gives the list size where FindFirst or
 * ReportPosition ran, and leaves `index` alone where it ended before that.
 */
#include <algorithm>

#include "model/language.h"
#include "model/media.h"
#include "model/question.h"
#include "model/question_class.h"
#include "model/survey_tag.h"
#include "model/version.h"
#include "questionnaire/list_helpers.h"
#include "questionnaire/questionnaire.h"
#include "questionnaire/questionnaire_index.h"
#include "routing/filtre.h"

namespace velto {
namespace {

template <class List>
bool FindById(const List& list, int32_t id, int& index)
{
    return FindFirst(list, index, [id](const auto& item) { return static_cast<int32_t>(item.GetId()) == id; });
}

// The predicate takes each candidate, so the id alone decides. A negative result is a miss, which
// ReportPosition and ReportObject both understand.
int PositionOfRouting(CQuestionnaireIndex& index, int32_t id)
{
    return index.RoutingsById().First(id, [](int) { return true; });
}

}  // namespace

[[gnu::hot]] bool CQuestionnaire::FindQuestionById(int32_t id, int& index) const
{
    // A prepared document is only read, so its interviews need not queue for the lock.
    std::unique_lock lock(m_questionListLock, std::defer_lock);
    if (!m_entryPrepared)
        lock.lock();
    // Of questions that share an id the last one wins, while a shortcut gives the first.
    const int position = m_index->QuestionsById().Last(id);
    if (position < 0)
        return false;
    // Written on a hit only: unlike in FindQuestionByShortcut, a miss does not set the list size
    // here.
    index = position;
    return true;
}

uint64_t CQuestionnaire::GetQuestionPlacesStamp() const
{
    return m_index->QuestionPlacesStamp();
}

uint64_t CQuestionnaire::GetQuestionsStamp() const
{
    return m_index->QuestionsStamp();
}

bool CQuestionnaire::FindQuestionById(int32_t id, CQuestion*& question) const
{
    int index = 0;
    return FindQuestionById(id, index) && ReportObject(m_questions, index, question);
}

bool CQuestionnaire::FindQuestionById(int32_t id, const CQuestion*& question) const
{
    int index = 0;
    return FindQuestionById(id, index) && ReportObject(m_questions, index, question);
}

// With `skipDeleted` the predicate refuses deleted questions, so a live one can be found behind a
// deleted one that has the same shortcut.
bool CQuestionnaire::FindQuestionByShortcut(const CString& shortcut, int& index, bool skipDeleted) const
{
    const int position = m_index->QuestionsByShortcut().First(
        shortcut, [&](int candidate) { return !skipDeleted || !GetQuestion(candidate).IsDeleted(); });
    return ReportPosition(m_questions, position, index);
}

const CQuestion& CQuestionnaire::GetQuestionFromSet(int index) const
{
    return GetQuestion(index);
}

// A null question counts as a miss: in a list of 40 questions `index` becomes 40.
bool CQuestionnaire::FindQuestionByAdr(const CQuestion* question, int& index) const
{
    return ReportPosition(m_questions, question ? m_questions.PositionOf(*question) : -1, index);
}

bool CQuestionnaire::FindModaliteById(int32_t id, CModalite*& response) const
{
    // The first question that is not deleted and knows the id wins. Responses of deleted questions
    // are not found, and a miss leaves `response` untouched.
    for (const auto& question : m_questions) {
        int index = 0;
        if (!question->IsDeleted() && question->FindModaliteById(id, index)) {
            response = question->GetAdrModalite(index);
            return true;
        }
    }
    return false;
}

bool CQuestionnaire::FindRoutingById(int32_t id, int& index) const
{
    return ReportPosition(m_routings, PositionOfRouting(*m_index, id), index);
}

bool CQuestionnaire::FindRoutingById(int32_t id, CFiltre*& routing) const
{
    return ReportObject(m_routings, PositionOfRouting(*m_index, id), routing);
}

bool CQuestionnaire::FindRoutingById(int32_t id, const CFiltre*& routing) const
{
    return ReportObject(m_routings, PositionOfRouting(*m_index, id), routing);
}

bool CQuestionnaire::FindMediaById(int32_t id, int& index) const
{
    return FindById(m_media, id, index);
}

bool CQuestionnaire::FindMediaById(int32_t id, CMedia*& media) const
{
    int index = 0;
    return FindMediaById(id, index) && ReportObject(m_media, index, media);
}

bool CQuestionnaire::FindLanguageById(int32_t id, int& index) const
{
    // Id 0 is refused before the scan, so `index` keeps its value then, while an unknown id other
    // than 0 sets it to the list size.
    return id != 0 && FindById(m_languages, id, index);
}

bool CQuestionnaire::FindQuestionClassById(int32_t id, int& index) const
{
    return id != 0 && FindById(m_questionClasses, id, index);
}

bool CQuestionnaire::FindVersionById(int32_t id, int& index) const
{
    return id != 0 && FindById(m_versions, id, index);
}

bool CQuestionnaire::FindVersionByShortCaption(const CString& caption, int& index) const
{
    return FindFirst(m_versions, index, [&](const CVersion& version) { return version.GetShortCaption() == caption; });
}

bool CQuestionnaire::FindTagById(int32_t id, int& index) const
{
    return id != 0 && FindById(m_tags, id, index);
}

bool CQuestionnaire::FindTagByName(const CString& name, int& index) const
{
    return FindFirst(m_tags, index, [&](const CSurveyTag& tag) { return tag.GetCaption() == name; });
}

int16_t CQuestionnaire::GetNroTableReponseMax() const
{
    // Gives -1 or a number above 0, never 0: saved questions with the numbers 0, 3 and 2 give 3.
    // Deleted questions are not left out here.
    int16_t highest = -1;
    for (const auto& question : m_questions) {
        if (question->IsSaved() && question->GetNroTableReponse() > 0)
            highest = std::max(highest, question->GetNroTableReponse());
    }
    return highest;
}

bool CQuestionnaire::IsInScenario(const CDWordArray& versions, int32_t versionId)
{
    // An empty list sets no restriction, so each version is in the scenario.
    return versions.empty() || IndexOf(versions, static_cast<uint32_t>(versionId)) >= 0;
}

}  // namespace velto
