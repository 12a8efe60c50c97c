/*
 * Owns the questions below a node of the quota tree, and copies, searches and removes them.
 * Searches by token or code run depth first through the questions and their lines, and give null
 * when nothing matches. The pointers they return stay owned by the set and end with the question
 * they point to.
 */
#include "quota/quota_question_set.h"

#include <algorithm>

#include "quota/tree_walk.h"

namespace velto {
namespace {

// Copies through the copy constructor of each question, so the copies keep the tokens of their
// originals.
CQuotaQuestionSet::Questions CopyOf(const CQuotaQuestionSet::Questions& questions)
{
    CQuotaQuestionSet::Questions copies;
    copies.reserve(questions.size());
    for (const auto& question : questions)
        copies.push_back(std::make_unique<CQuotaQuestion>(*question));
    return copies;
}

// Looks only at the lines directly below each question and never at lines nested in other lines. A
// question is tested before anything beneath it.
CQuotaQuestion* FindOutsideGroups(const CQuotaQuestionSet& set, int32_t code, bool recursive)
{
    for (const auto& question : set.GetQuestionList()) {
        if (question->GetCodeQuestion() == code)
            return question.get();
        if (!recursive)
            continue;
        for (const auto& line : question->GetResponseList()) {
            if (CQuotaQuestion* found = FindOutsideGroups(*line, code, true))
                return found;
        }
    }
    return nullptr;
}

}  // namespace

CQuotaQuestionSet::CQuotaQuestionSet() = default;

CQuotaQuestionSet::CQuotaQuestionSet(const CQuotaQuestionSet& other) : m_questions(CopyOf(other.m_questions)) {}

CQuotaQuestionSet& CQuotaQuestionSet::operator=(const CQuotaQuestionSet& other)
{
    if (this != &other) {
        // Copying comes before removal because `other` may lie below this very set, where clearing
        // first would destroy it. A copy that throws also leaves the set as it was.
        Questions copies = CopyOf(other.m_questions);
        RemoveAllQuestions();
        m_questions = std::move(copies);
    }
    return *this;
}

// Defined where CQuotaQuestion is complete, which unique_ptr needs to delete it.
CQuotaQuestionSet::~CQuotaQuestionSet() = default;

const CQuotaQuestion* CQuotaQuestionSet::GetQuestion(int index) const
{
    return IsValidIndex(m_questions, index) ? m_questions[index].get() : nullptr;
}

CQuotaQuestion* CQuotaQuestionSet::GetQuestion(int index)
{
    return IsValidIndex(m_questions, index) ? m_questions[index].get() : nullptr;
}

void CQuotaQuestionSet::GetQuestions(std::vector<int32_t>& codes) const
{
    std::vector<const CQuotaQuestion*> questions;
    GetQuestions(questions);
    for (const CQuotaQuestion* question : questions)
        codes.push_back(question->GetCodeQuestion());
}

void CQuotaQuestionSet::GetQuestions(std::vector<const CQuotaQuestion*>& questions) const
{
    for (const auto& question : m_questions) {
        // Questions with a code below 1, such as the initial -1, are left out, so positions in the
        // result can differ from those GetQuestion takes. The result is appended to what the
        // vector holds.
        if (question->GetCodeQuestion() >= 1)
            questions.push_back(question.get());
    }
}

CQuotaQuestion* CQuotaQuestionSet::FindQuestion(int token, bool recursive) const
{
    for (const auto& question : m_questions) {
        if (question->GetToken() == token)
            return question.get();
        if (CQuotaQuestion* found = recursive ? question->FindQuestion(token) : nullptr)
            return found;
    }
    return nullptr;
}

CQuotaResponse* CQuotaQuestionSet::FindResponse(int token) const
{
    for (const auto& question : m_questions) {
        if (CQuotaResponse* found = question->FindResponse(token, true))
            return found;
    }
    return nullptr;
}

CQuotaQuestion* CQuotaQuestionSet::FindQuestionByCode(int32_t code, bool recursive) const
{
    CQuotaQuestion* found = FindOutsideGroups(*this, code, recursive);
    // The second walk reaches what the first skipped, such as questions under the lines of a
    // group. It runs only when the first found nothing, so a match outside groups wins even if one
    // inside a group stands earlier.
    if (!found && recursive) {
        ForEachNodeIn(*this, [&](CQuotaQuestion& question) {
            if (!found && question.GetCodeQuestion() == code)
                found = &question;
        });
    }
    return found;
}

bool CQuotaQuestionSet::RemoveQuestion(int token)
{
    // Searches this level only; a token deeper in the tree gives false. Erasing destroys the
    // question with everything below it.
    const auto found = std::ranges::find(m_questions, token, &CQuotaQuestion::GetToken);
    if (found == m_questions.end())
        return false;
    m_questions.erase(found);
    return true;
}

void CQuotaQuestionSet::RemoveAllQuestions()
{
    m_questions.clear();
}

}  // namespace velto
