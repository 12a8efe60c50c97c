#pragma once

#include <cstdint>
#include <list>
#include <map>

namespace velto {

/// One problem that CQuota::Verify found at a node.
class CQuotaIssue {
public:
    /// The value is 0 unless a comment says what it holds.
    enum class QuotaIssue : int32_t {
        None = 0,
        ChildrenHaveIssues = 1,  ///< How many of them.
        MaximumBelowMinimum = 100,
        AllocatedMinimumAboveMaximum = 101,
        AllocatedMaximumAboveMaximum = 102,
        FaceAgentMinimumAboveMaximum = 103,  ///< The agent.
        WebAgentMinimumAboveMaximum = 104,   ///< The agent.
        ParentMaximumTooLow = 200,
        RootQuestionCapacityTooLow = 201,     ///< That question's token.
        SiblingCapacityTooLow = 202,          ///< The sibling's token.
        MultipleSiblingCapacityTooLow = 203,  ///< The sibling's token.
        UnknownQuestion = 301,                ///< Its code.
        UnknownResponse = 302,                ///< Its code.
        MissingResponse = 303,                ///< Its code.
        DuplicateResponse = 304,
        QuestionTypeChanged = 305,
    };

    CQuotaIssue() = default;
    CQuotaIssue(QuotaIssue issue, int64_t value) : m_issue(issue), m_value(value) {}

    bool operator==(const CQuotaIssue&) const = default;

    QuotaIssue GetIssue() const { return m_issue; }
    int64_t GetValue() const { return m_value; }

private:
    QuotaIssue m_issue = QuotaIssue::None;
    int64_t m_value = 0;
};

/// By the token of the node concerned, in the order in which they were found.
using QuotaIssues = std::map<int, std::list<CQuotaIssue>>;

}  // namespace velto
