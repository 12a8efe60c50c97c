/*
 * Tests a quota tree against its questionnaire and files the issues under the tokens of the nodes
 * that have them. Verify goes down from the root: questions test their lines, and lines test the
 * lines and questions below them, before the number of faulty children is filed for the node
 * above. A node counts as faulty when the issue map has an entry for it, so the map itself carries
 * the results upward. The lines of one question share a second map, which counts the response
 * codes that they use.
 */
#include "model/modalite.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "quota/quota.h"

namespace velto {
namespace {

using Issue = CQuotaIssue::QuotaIssue;
/// How many lines of a question have each response code.
using CodeUses = std::map<int32_t, int>;

/// One interview can fill several lines of a multiple question, so its lines do not add up.
bool IsMultiple(const CQuotaQuestion& question)
{
    return question.GetQuestionType() == CQuotaQuestion::Type::ClosedMultiple;
}

int MinimumTotal(const CQuotaQuestion& question)
{
    // For lines with minimums of 30, 40 and 50, a single question needs 120 interviews and a
    // multiple one 50, since the same interview can count in all three.
    return IsMultiple(question) ? question.GetMaxMinimumCount() : question.GetTotalMinimumCount();
}

int Capacity(const CQuotaQuestion& question)
{
    return IsMultiple(question) ? question.GetMaxMaximumCount() : question.GetTotalMaximumCount();
}

/// Files the issues of the nodes that it is shown. Each test gives whether its node has issues.
class QuotaVerifier {
public:
    QuotaVerifier(const CQuota& quota, QuotaIssues& issues) : m_quota(quota), m_issues(issues)
    {
        // Worked out once, because TestCell compares each cell with all of them. The quota must
        // stay unchanged while the verifier is in use.
        for (const auto& question : quota.GetQuestionList())
            m_rootCapacities.emplace_back(question->GetToken(), Capacity(*question));
    }

    void TestQuota(const CQuestionnaire& questionnaire)
    {
        constexpr int kToken = CQuotaConstants::kRootToken;
        FileChildren(kToken, CountFaultyQuestions(m_quota, questionnaire));
        TestCell(kToken, m_quota, m_quota.GetMaximumTargetCount(true));
    }

    bool TestQuestion(const CQuotaQuestion& question, const CQuestionnaire& questionnaire)
    {
        const int token = question.GetToken();
        const CQuestion* surveyQuestion = nullptr;
        // Without the survey question there is nothing to compare the lines with, so they are not
        // visited.
        if (!questionnaire.FindQuestionById(question.GetCodeQuestion(), surveyQuestion)) {
            File(token, Issue::UnknownQuestion, question.GetCodeQuestion());
            return true;
        }
        if (question.GetQuestionType() != CQuota::GetQuotaQuestionTypeFromSurveyQuestion(surveyQuestion))
            File(token, Issue::QuestionTypeChanged);
        if (question.GetParentToken() == CQuotaConstants::kRootToken)
            TestRoom(question, m_quota, m_quota.GetMaximumTargetCount(true));
        else if (const CQuotaResponse* parent = m_quota.FindResponse(question.GetParentToken()))
            TestRoom(question, *parent, parent->GetMaximumTargetCount());

        std::vector<const CModalite*> responses;
        surveyQuestion->GetAdrModalities(responses, true);
        CodeUses uses;
        // Codes that no line uses must be present with 0, or TestCoverage could not find them.
        // With responses 1, 2 and 3 and lines for 1 and 3, the count of 2 stays 0 and is filed as
        // missing.
        for (const CModalite* response : responses)
            uses[response->GetCode()] = 0;
        // The lines come before the coverage, because TestCode fills the counts that TestCoverage
        // reads.
        FileChildren(token, CountFaultyLines(question, *surveyQuestion, uses));
        TestCoverage(question, uses);
        return m_issues.contains(token);
    }

    bool TestLine(const CQuotaResponse& line, const CQuestion& surveyQuestion, CodeUses& uses)
    {
        TestCode(line, surveyQuestion, uses);
        TestCell(line.GetToken(), line, line.GetMaximumTargetCount());
        // Lines within a line share the same counts, so a response used in two groups is found as
        // a duplicate. Questions below the line get counts of their own in TestQuestion.
        int faulty = CountFaultyLines(line, surveyQuestion, uses);
        if (const CQuestionnaire* questionnaire = surveyQuestion.GetQuestionnaire())
            faulty += CountFaultyQuestions(line, *questionnaire);
        FileChildren(line.GetToken(), faulty);
        return m_issues.contains(line.GetToken());
    }

private:
    // An entry of the map comes into being here, together with an issue. The contains and empty
    // tests rely on this, so looking up a token with [] elsewhere would make its node faulty.
    void File(int token, Issue issue, int64_t value = 0) { m_issues[token].emplace_back(issue, value); }

    void FileChildren(int token, int faulty)
    {
        if (faulty > 0)
            File(token, Issue::ChildrenHaveIssues, faulty);
    }

    int CountFaultyQuestions(const CQuotaQuestionSet& questions, const CQuestionnaire& questionnaire)
    {
        // A direct child adds at most 1, however many issues it has, and the tests go on after a
        // faulty one.
        int faulty = 0;
        for (const auto& question : questions.GetQuestionList())
            faulty += TestQuestion(*question, questionnaire);
        return faulty;
    }

    int CountFaultyLines(const CQuotaResponseSet& lines, const CQuestion& surveyQuestion, CodeUses& uses)
    {
        int faulty = 0;
        for (const auto& line : lines.GetResponseList())
            faulty += TestLine(*line, surveyQuestion, uses);
        return faulty;
    }

    /// Whether the parent and the sibling questions let in as many interviews as the question needs.
    void TestRoom(const CQuotaQuestion& question, const CQuotaQuestionSet& siblings, int parentMaximum)
    {
        const int needed = MinimumTotal(question);
        if (parentMaximum < needed)
            File(question.GetToken(), Issue::ParentMaximumTooLow);
        // The siblings include the question itself, which is skipped. If it needs 100 interviews,
        // a sibling that lets in 90 is filed with that sibling's token.
        for (const auto& sibling : siblings.GetQuestionList()) {
            if (sibling->GetToken() != question.GetToken() && Capacity(*sibling) < needed) {
                File(question.GetToken(),
                     IsMultiple(*sibling) ? Issue::MultipleSiblingCapacityTooLow : Issue::SiblingCapacityTooLow,
                     sibling->GetToken());
            }
        }
    }

    void TestCoverage(const CQuotaQuestion& question, CodeUses& uses)
    {
        const int token = question.GetToken();
        for (const auto& [code, count] : uses) {
            if (code > 0 && count == 0)
                File(token, Issue::MissingResponse, code);
        }
        for (const int32_t code : {CQuotaConstants::kRangeCode, CQuotaConstants::kOtherCode}) {
            if (question.IsClosed() && uses[code] > 0)
                File(token, Issue::UnknownResponse, code);
        }
        if (question.IsNumeric() && uses[CQuotaConstants::kOtherCode] == 0)
            File(token, Issue::MissingResponse, CQuotaConstants::kOtherCode);
        if (uses[CQuotaConstants::kNoAnswerCode] == 0)
            File(token, Issue::MissingResponse, CQuotaConstants::kNoAnswerCode);
    }

    void TestCode(const CQuotaResponse& line, const CQuestion& surveyQuestion, CodeUses& uses)
    {
        const int32_t code = line.GetCodeResponse();
        const CModalite* response = nullptr;
        if (code == CQuotaConstants::kGroupCode)
            return;
        // Special codes are counted but may repeat, so a question can have several range lines.
        // For other codes the count is tested before it is raised: the first line with code 4
        // finds 0, and the second finds 1 and is filed as a duplicate.
        if (code >= CQuotaConstants::kRangeCode && code <= CQuotaConstants::kNoAnswerCode)
            ++uses[code];
        else if (!surveyQuestion.FindModaliteById(code, response))
            File(line.GetToken(), Issue::UnknownResponse, code);
        else if (uses[code]++ > 0)
            File(line.GetToken(), Issue::DuplicateResponse);
    }

    void TestCell(int token, const CQuotaCell& cell, int maximum)
    {
        // A cell that needs 60 interviews cannot be filled when a first-level question lets in
        // only 50.
        for (const auto& [questionToken, capacity] : m_rootCapacities) {
            if (capacity < cell.GetMinimumTargetCount())
                File(token, Issue::RootQuestionCapacityTooLow, questionToken);
        }
        const bool hasMinimum = !cell.GetMinimum().IsEmpty();
        const bool hasMaximum = !cell.GetMaximum().IsEmpty();
        if (hasMinimum && hasMaximum && maximum < cell.GetMinimumTargetCount())
            File(token, Issue::MaximumBelowMinimum);

        // The totals are added in 64 bits, so that two large ones cannot overflow an int. Face 30
        // and web 25 give 55, which is above a maximum of 50. When the minimums are filed, the
        // maximums are not tested.
        const QuotaAllocations& face = cell.GetFaceAllocations();
        const QuotaAllocations& web = cell.GetWebAllocations();
        if (hasMinimum && LimitedCount(int64_t{face.minimumTotal} + web.minimumTotal) > maximum)
            File(token, Issue::AllocatedMinimumAboveMaximum);
        else if (hasMaximum && LimitedCount(int64_t{face.maximumTotal} + web.maximumTotal) > maximum)
            File(token, Issue::AllocatedMaximumAboveMaximum);
        TestAgents(token, face, Issue::FaceAgentMinimumAboveMaximum);
        TestAgents(token, web, Issue::WebAgentMinimumAboveMaximum);
    }

    void TestAgents(int token, const QuotaAllocations& allocations, Issue issue)
    {
        for (const auto& [agent, allocation] : allocations.agents) {
            if (allocation && allocation->GetMinimumTargetCount() > allocation->GetMaximumTargetCount())
                File(token, issue, agent);
        }
    }

    const CQuota& m_quota;
    QuotaIssues& m_issues;
    /// The token of each first-level question, and the most interviews that it lets in.
    std::vector<std::pair<int, int>> m_rootCapacities;
};

}  // namespace

bool CQuota::Verify(const CQuestionnaire& questionnaire, QuotaIssues& issues) const
{
    // True means that nothing was found, the opposite of the two methods below, where true means
    // that the node has issues.
    issues.clear();
    QuotaVerifier(*this, issues).TestQuota(questionnaire);
    return issues.empty();
}

bool CQuota::Verify_Question(const CQuotaQuestion* question, const CQuestionnaire& questionnaire,
                             QuotaIssues& issues) const
{
    // The map is not cleared here, so an issue already filed under this token also makes the
    // result true.
    return QuotaVerifier(*this, issues).TestQuestion(*question, questionnaire);
}

bool CQuota::Verify_Response(const CQuotaResponse* line, const CQuestion& surveyQuestion,
                             std::map<int32_t, int>& codeUses, QuotaIssues& issues) const
{
    // The counts belong to the caller. Passing the same map for all lines of a question lets a
    // duplicate be found across calls.
    return QuotaVerifier(*this, issues).TestLine(*line, surveyQuestion, codeUses);
}

}  // namespace velto
