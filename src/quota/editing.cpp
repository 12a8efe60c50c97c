/*
 * Adds and removes questions and lines while keeping tokens, caches, modified marks and derived
 * counts in step with the tree. An addition is checked first, then a copy gets new tokens, is put
 * in place and cached, and only then are its counts derived and its state verified. The add
 * methods return the new token or an error code. A removal gathers the tokens of the subtree
 * beforehand, as they cannot be read once the nodes are gone.
 */
#include <algorithm>

#include "quota/quota.h"
#include "quota/tree_walk.h"

namespace velto {
namespace {

constexpr int kRootToken = CQuotaConstants::kRootToken;
constexpr int kNoToken = CQuotaConstants::kNoToken;

template <class Subtree>
void EraseTokensOf(Subtree& subtree, std::set<int>& tokens)
{
    // Must run before the subtree is renumbered, while a copy still carries the tokens of its
    // source.
    ForEachNode(subtree, [&](auto& node) { tokens.erase(node.GetToken()); });
}

void Insert(CQuotaQuestionSet::Questions& questions, std::unique_ptr<CQuotaQuestion> question, int positionToken,
            bool before)
{
    // An unknown position finds the end, so the question is appended, and the test below keeps the
    // iterator from stepping past the end. With questions A and B and position A, the new one
    // lands before A or between A and B.
    auto place = std::ranges::find(questions, positionToken, &CQuotaQuestion::GetToken);
    if (place != questions.end() && !before)
        ++place;
    questions.insert(place, std::move(question));
}

}  // namespace

// Steps of 2 keep a counter odd or even as it began. Unsigned arithmetic makes an overflow wrap,
// so 2147483647 becomes -2147483647 instead of being undefined.
int CQuota::IncreaseToken(int& counter)
{
    // A counter read from an archive can hold any value.
    counter = static_cast<int>(static_cast<uint32_t>(counter) + 2);
    return counter;
}

void CQuota::ReplaceTokens_Question(CQuotaQuestion* question, int parentToken, bool keepToken)
{
    // keepToken covers this node alone; the nodes below get new tokens in either case. The node
    // comes first, since its children record its token as their parent.
    if (!keepToken)
        question->m_token = IncreaseToken(m_lastQuestionToken);
    question->m_parentToken = parentToken;
    for (const auto& line : question->m_responses)
        ReplaceTokens_Response(line.get(), question->m_token, false);
}

void CQuota::ReplaceTokens_Response(CQuotaResponse* line, int parentToken, bool keepToken)
{
    // Lifts the counter to a kept token so that later tokens do not repeat it: with the counter at
    // 35, keeping 41 makes the next one 43.
    if (keepToken)
        m_lastResponseToken = std::max(m_lastResponseToken, line->m_token);
    else
        line->m_token = IncreaseToken(m_lastResponseToken);
    line->m_parentToken = parentToken;
    for (const auto& member : line->m_responses)
        ReplaceTokens_Response(member.get(), line->m_token, false);
    for (const auto& question : line->m_questions)
        ReplaceTokens_Question(question.get(), line->m_token, false);
}

int CQuota::AddQuestion(int parentToken, const CQuotaQuestion& question, bool addNoAnswerLines, int positionToken,
                        bool before)
{
    if (!question.IsClosed() && !question.IsNumeric())
        return CQuotaConstants::UnusableQuestionType;
    CQuotaQuestionSet* place = this;
    if (parentToken != kRootToken)
        place = FindResponse(parentToken);
    if (!place)
        return CQuotaConstants::PlaceNotFound;
    const CQuotaQuestion* present = place->FindQuestionByCode(question.m_code, false);
    // A question of the same code is tolerated only if it is this very question, by token, and a
    // position is given; it is then replaced instead of refused.
    const bool replaces = present && present->m_token == question.m_token && positionToken != kNoToken;
    if ((present && !replaces) || IsQuestionOnPath(question.m_code, parentToken))
        return CQuotaConstants::DuplicateCode;

    // The argument may be the very question that is replaced.
    auto copy = std::make_unique<CQuotaQuestion>(question);
    CQuotaQuestion& added = *copy;
    const int base = PercentageBaseUnder(parentToken);
    // The copy still has the old token at this point, so the removal has to come before the
    // renumbering.
    if (replaces)
        RemoveQuestion(added.m_token);
    EraseTokensOf(added, m_modifiedTokens);
    ReplaceTokens_Question(&added, parentToken, false);
    // Holds the question and the lines appended below, not the lines that came with the question.
    std::set<int> newTokens{added.m_token};
    if (addNoAnswerLines)
        AppendNoAnswerLines(added, newTokens);
    // Moving the pointer leaves the question where it is in memory, so the reference to it stays
    // valid.
    Insert(place->m_questions, std::move(copy), positionToken, before);
    CacheSubtree(added);
    m_questionIds.reset();

    NoteStructureChange(parentToken);
    UpdateCountsAndPercentages_Question(base, &added);
    LineStateVerifyForTokens(newTokens, false);
    return added.m_token;
}

bool CQuota::IsQuestionOnPath(int32_t code, int token) const
{
    // The path also holds lines, which the question lookup passes over. A match means the question
    // would end up beneath itself.
    std::list<int> path;
    GetTokenPath(token, false, path);
    return std::ranges::any_of(path, [&](int step) {
        const CQuotaQuestion* question = FindQuestion(step, true);
        return question && question->m_code == code;
    });
}

void CQuota::AppendNoAnswerLines(CQuotaQuestion& question, std::set<int>& tokens)
{
    const auto append = [&](int32_t code, const CString& caption, QuotaTarget minimum, QuotaTarget maximum) {
        std::unique_ptr<CQuotaResponse> line = CQuotaResponse::Create(
            question.IsNumeric() ? CQuotaResponse::Class::Numeric : CQuotaResponse::Class::Plain);
        line->m_code = code;
        line->m_shortCaption = caption;
        line->m_minimum = minimum;
        line->m_maximum = maximum;
        line->m_allowOverQuota = GetDefaultAllowOverQuota();
        // The token has to be assigned before it is recorded and before the line is moved away.
        ReplaceTokens_Response(line.get(), question.m_token, false);
        tokens.insert(line->m_token);
        question.m_responses.push_back(std::move(line));
    };
    append(CQuotaConstants::kNoAnswerCode, u"{ DK /NA }", QuotaTarget::NoMinimum(), QuotaTarget::NoMaximum());
    if (question.IsNumeric()) {
        // Under a minimum of 200, this line asks for all 200 interviews until its targets are
        // changed.
        const QuotaTarget whole = QuotaTarget::OfPercentage(100.0);
        append(CQuotaConstants::kOtherCode, u"{ Other }", whole, whole);
    }
}

int CQuota::CheckNewLine(int parentToken, const CQuotaResponse& line) const
{
    // The parent may be a question or a line. Codes are compared with direct siblings only, so the
    // same code deeper in the question passes, whereas a range is checked against the whole
    // question. 0 means the line may be added.
    const CQuotaQuestion* question = FindQuestion(parentToken, true);
    const CQuotaResponseSet* parent = question;
    if (!question) {
        question = FindQuestionForResponse(parentToken);
        parent = FindResponse(parentToken);
    }
    if (!question)
        return CQuotaConstants::PlaceNotFound;
    if (line.HasUniqueCode() &&
        std::ranges::any_of(parent->m_responses, [&](const auto& other) { return other->m_code == line.m_code; }))
        return CQuotaConstants::DuplicateCode;
    if (line.AsRange() && !CheckValidRange(*question, *line.AsRange()))
        return CQuotaConstants::InvalidRange;
    return 0;
}

int CQuota::AddResponse(int parentToken, const CQuotaResponse& line, bool keepToken)
{
    if (const int error = CheckNewLine(parentToken, line))
        return error;
    CQuotaResponseSet* parent = FindQuestion(parentToken, true);
    if (!parent)
        parent = FindResponse(parentToken);

    // A clone is stored, so the argument may itself be a line of this tree, as it is when a line
    // is relocated.
    CQuotaResponse& added = *parent->m_responses.emplace_back(line.Clone());
    EraseTokensOf(added, m_modifiedTokens);
    ReplaceTokens_Response(&added, parentToken, keepToken);
    CacheSubtree(added);
    m_questionIds.reset();

    NoteStructureChange(parentToken);
    UpdateCountsAndPercentages_Response(PercentageBaseUnder(parentToken), &added);
    LineStateVerifyForTokens({added.m_token}, false);
    return added.m_token;
}

int CQuota::AddResponseNumeric(int parentToken, double min, double max)
{
    // Written as a negation so that NaN is refused along with equal or reversed bounds.
    if (!(min < max))
        return CQuotaConstants::InvalidRange;
    CQuotaResponseNumeric line;
    line.m_code = CQuotaConstants::kRangeCode;
    line.SetRangeMin(min);
    line.SetRangeMax(max);
    line.m_allowOverQuota = GetDefaultAllowOverQuota();
    line.m_minimum = IsSingleTarget() ? QuotaTarget::NoMinimum() : QuotaTarget::OfPercentage(0.0);
    line.m_maximum = IsSingleTarget() ? QuotaTarget::NoMaximum() : QuotaTarget::OfPercentage(100.0);
    return AddResponse(parentToken, line, false);
}

bool CQuota::RemoveQuestion(int token)
{
    CQuotaQuestion* question = FindQuestion(token, true);
    if (!question)
        return false;
    const int parentToken = question->m_parentToken;
    CQuotaQuestionSet* place = this;
    if (parentToken != kRootToken)
        place = FindResponse(parentToken);
    std::vector<int> removed;
    GetAllTokens_Question(question, removed);
    // The qualified name calls the removal of the set itself, even when the place is the quota,
    // whose own method of that name is the one running.
    if (!place || !place->CQuotaQuestionSet::RemoveQuestion(token))
        return false;

    // The caches may still lead to the deleted nodes, so they are dropped before anything is
    // looked up again.
    ResetCaches();
    for (const int gone : removed)
        m_modifiedTokens.erase(gone);
    if (m_trackChanges) {
        SetStructureModified(parentToken);
        LineStateVerifyForTokens({parentToken}, false);
    }
    return true;
}

bool CQuota::RemoveResponse(int token)
{
    CQuotaResponseSet* parent = FindResponseSetForResponse(token);
    if (!parent)
        return false;
    // Gathered while the line and its subtree still exist.
    std::vector<int> removed;
    GetAllTokens_Response(FindResponse(token), removed);
    NoteStructureChange(kRootToken);
    if (!parent->RemoveResponse(token))
        return false;

    ResetCaches();
    for (const int gone : removed)
        m_modifiedTokens.erase(gone);
    return true;
}

void CQuota::RemoveAllQuestions()
{
    CQuotaQuestionSet::RemoveAllQuestions();
    ResetCaches();
}

}  // namespace velto
