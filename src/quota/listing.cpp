/*
 * Lists what a quota tree holds, in whole or below one question or line: questions, lines, tokens
 * and imports. Many methods just start ForEachNode at a different node and share a file-local
 * template, while RelatedQuestions and SelectedQuestions walk the tree themselves because they
 * need the path or the answers above a node. Results are appended to the caller's list; only the
 * two FindAllQuestionsByCode overloads empty it first.
 */
#include <algorithm>
#include <unordered_set>

#include "quota/category_matcher.h"
#include "quota/quota.h"
#include "quota/tree_walk.h"

namespace velto {
namespace {

/// Appends ids to a list that does not hold them yet.
class DistinctIds {
public:
    // Ids already in the list are known from the start, so adding to a filled list creates no
    // second copy. The list is held by reference and must outlive this object.
    explicit DistinctIds(std::vector<int32_t>& ids) : m_ids(ids), m_known(ids.begin(), ids.end()) {}

    void Add(int32_t id)
    {
        if (m_known.insert(id).second)
            m_ids.push_back(id);
    }
    void operator()(const CQuotaQuestion& question) { Add(question.GetCodeQuestion()); }

private:
    std::vector<int32_t>& m_ids;
    std::unordered_set<int32_t> m_known;
};

/// Finds the questions below and above every place where one question stands.
class RelatedQuestions {
public:
    explicit RelatedQuestions(int32_t id) : m_id(id) {}

    // Keeps m_path as the ids from the start down to the current node. In a tree 1 > 2 > 3, a
    // search for 2 puts 3 in m_below and 1 in m_above.
    void Search(const CQuotaQuestion& question)
    {
        if (question.GetCodeQuestion() == m_id) {
            m_found = true;
            for (const auto& line : question.GetResponseList())
                ForEachNode(*line, [this](CQuotaQuestion& below) { m_below.push_back(below.GetCodeQuestion()); });
            // Reversed, so that the nearest question above comes first. The return skips both the
            // push and the pop, which keeps m_path balanced.
            m_above.insert(m_above.end(), m_path.rbegin(), m_path.rend());
            return;
        }
        m_path.push_back(question.GetCodeQuestion());
        for (const auto& line : question.GetResponseList())
            Search(*line);
        m_path.pop_back();
    }

    void Search(const CQuotaResponse& line)
    {
        // Members of a group belong to the same question, so they are entered without touching
        // m_path.
        for (const auto& member : line.GetResponseList())
            Search(*member);
        for (const auto& question : line.GetQuestionList())
            Search(*question);
    }

    // Writes the questions below, then the question itself, then those above, without repeats: for
    // 1 > 2 > 3 and id 2, an empty list becomes 3, 2, 1. An id that was not found adds nothing.
    void AppendTo(std::vector<int32_t>& ids) const
    {
        DistinctIds distinct(ids);
        for (const int32_t id : m_below)
            distinct.Add(id);
        if (m_found)
            distinct.Add(m_id);
        for (const int32_t id : m_above)
            distinct.Add(id);
    }

private:
    int32_t m_id;
    bool m_found = false;
    std::vector<int32_t> m_path;
    std::vector<int32_t> m_below;
    std::vector<int32_t> m_above;
};

/// Finds the places of one question that lie below the lines of a category.
struct SelectedQuestions {
    void Search(const CQuotaQuestionSet& set)
    {
        for (const auto& question : set.GetQuestionList()) {
            if (question->GetCodeQuestion() == code)
                found.push_back(question.get());
            Search(*question, *question);
        }
    }

    // Members are searched whether or not their group is selected, since a member is tested by
    // itself. Only a selected line opens the questions under it.
    void Search(const CQuotaResponseSet& lines, const CQuotaQuestion& question)
    {
        for (const auto& line : lines.GetResponseList()) {
            Search(*line, question);
            if (IsSelected(*line, question))
                Search(*line);
        }
    }

    // A closed question needs the line's code among the category's answers. A numeric one needs a
    // line that covers the answered range, or a numeric line with members. Without an answer,
    // nothing is selected.
    bool IsSelected(const CQuotaResponse& line, const CQuotaQuestion& question) const
    {
        if (question.IsClosed()) {
            const std::vector<int32_t>* codes = matcher.ClosedAnswer(question.GetCodeQuestion());
            return codes && IndexOf(*codes, line.GetCodeResponse()) >= 0;
        }
        const QuotaRange* range = question.IsNumeric() ? matcher.AnswerRange(question.GetCodeQuestion()) : nullptr;
        if (!range || !line.AsNumeric())
            return false;
        return (line.AsRange() && line.AsRange()->Covers(*range)) || line.GetResponseCount() > 0;
    }

    int32_t code;
    const CategoryMatcher& matcher;
    std::vector<CQuotaQuestion*>& found;
};

// Lists places rather than ids, so a question that stands in several places appears several times.
template <class Subtree>
void AppendQuestionsWithCode(Subtree& subtree, int32_t code, std::vector<CQuotaQuestion*>& questions)
{
    ForEachNode(subtree, [&](CQuotaQuestion& question) {
        if (question.GetCodeQuestion() == code)
            questions.push_back(&question);
    });
}

template <class Subtree>
void AppendTokens(Subtree& subtree, std::vector<int>& tokens)
{
    ForEachNode(subtree, [&](auto& node) { tokens.push_back(node.GetToken()); });
}

template <class Subtree>
int CountLines(Subtree& subtree)
{
    int count = 0;
    ForEachNode(subtree, [&](CQuotaResponse&) { ++count; });
    return count;
}

template <class Subtree>
bool HoldsImport(Subtree& subtree, const CString& text)
{
    bool found = false;
    // The visitor returns nothing, so the walk goes on after a match; the short circuit then
    // spares the text comparison.
    ForEachNode(subtree,
                [&](CQuotaQuestion& question) { found = found || EqualsNoCase(question.GetQuestionImport(), text); });
    return found;
}

}  // namespace

bool CQuota::FindAllQuestionsByCode(int32_t code, std::vector<CQuotaQuestion*>& questions) const
{
    questions.clear();
    AppendQuestionsWithCode(*this, code, questions);
    return !questions.empty();
}

bool CQuota::FindAllQuestionsByCode(int32_t code, const Category& category,
                                    std::vector<CQuotaQuestion*>& questions) const
{
    questions.clear();
    // The temporary matcher lives only until the end of this statement, so the search has to run
    // within it.
    SelectedQuestions{code, CategoryMatcher(*this, category), questions}.Search(*this);
    return !questions.empty();
}

void CQuota::FindAllQuestionsByCode_Question(CQuotaQuestion* question, int32_t code,
                                             std::vector<CQuotaQuestion*>& questions)
{
    AppendQuestionsWithCode(*question, code, questions);
}

void CQuota::FindAllQuestionsByCode_Response(CQuotaResponse* line, int32_t code,
                                             std::vector<CQuotaQuestion*>& questions)
{
    AppendQuestionsWithCode(*line, code, questions);
}

// Builds the list at the first call and returns the stored one afterwards. Code that changes the
// questions has to empty m_questionIds, or the earlier list is returned.
const std::vector<int32_t>& CQuota::QuestionIds() const
{
    if (!m_questionIds)
        ForEachNode(*this, DistinctIds(m_questionIds.emplace()));
    return *m_questionIds;
}

void CQuota::GetAllQuestions_Question(CQuotaQuestion* question, std::vector<int32_t>& ids)
{
    ForEachNode(*question, DistinctIds(ids));
}

void CQuota::GetAllQuestions_Response(CQuotaResponse* line, std::vector<int32_t>& ids)
{
    ForEachNode(*line, DistinctIds(ids));
}

void CQuota::GetAllQuestionsRelatedToQuestion(int32_t id, std::vector<int32_t>& ids) const
{
    RelatedQuestions related(id);
    for (const auto& question : m_questions)
        related.Search(*question);
    related.AppendTo(ids);
}

// The search starts at the given question, so questions above that one are not listed.
void CQuota::GetAllQuestionsRelatedToQuestion_Question(CQuotaQuestion* question, int32_t id, std::vector<int32_t>& ids)
{
    RelatedQuestions related(id);
    related.Search(*question);
    related.AppendTo(ids);
}

void CQuota::GetAllQuestionsRelatedToQuestion_Response(CQuotaResponse* line, int32_t id, std::vector<int32_t>& ids)
{
    RelatedQuestions related(id);
    related.Search(*line);
    related.AppendTo(ids);
}

void CQuota::GetAllTokens(std::vector<int>& tokens) const
{
    tokens.push_back(CQuotaConstants::kRootToken);
    AppendTokens(*this, tokens);
}

void CQuota::GetAllTokens_Question(CQuotaQuestion* question, std::vector<int>& tokens)
{
    AppendTokens(*question, tokens);
}

void CQuota::GetAllTokens_Response(CQuotaResponse* line, std::vector<int>& tokens)
{
    AppendTokens(*line, tokens);
}

// Starts at the lines, so the question's own token stays out.
void CQuota::GetChildTokens_Question(CQuotaQuestion* question, int, std::vector<int>& tokens)
{
    for (const auto& line : question->m_responses)
        AppendTokens(*line, tokens);
}

void CQuota::GetChildTokens_Response(CQuotaResponse* line, int, std::vector<int>& tokens)
{
    for (const auto& member : line->m_responses)
        AppendTokens(*member, tokens);
    for (const auto& question : line->m_questions)
        AppendTokens(*question, tokens);
}

int CQuota::GetResponseCount() const
{
    return CountLines(*this);
}

int CQuota::GetResponseCount_Question(CQuotaQuestion* question)
{
    return CountLines(*question);
}

int CQuota::GetResponseCount_Response(CQuotaResponse* line)
{
    return CountLines(*line);
}

bool CQuota::IsContainsImport(const CString& text) const
{
    return HoldsImport(*this, text);
}

bool CQuota::IsContainsImport_Question(CQuotaQuestion* question, const CString& text)
{
    return HoldsImport(*question, text);
}

bool CQuota::IsContainsImport_Response(CQuotaResponse* line, const CString& text)
{
    return HoldsImport(*line, text);
}

void CQuota::SelectResponses(CQuotaQuestion* question, const Category& category, std::vector<CQuotaResponse*>& lines)
{
    const auto answer = category.closedAnswers.find(question->m_code);
    const bool answered = answer != category.closedAnswers.end() && !answer->second.empty();
    for (const auto& line : question->m_responses) {
        // The order of the tests matters: answer may be the end iterator, and is read only once
        // answered is known to be true.
        if (!answered || !line->m_responses.empty() || IndexOf(answer->second, line->m_code) >= 0)
            lines.push_back(line.get());
    }
}

}  // namespace velto
