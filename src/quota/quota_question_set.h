#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace velto {

class CQuotaQuestion;
class CQuotaResponse;

/// The first-level questions of a quota, or the sub-questions that split a line. It owns them, and copies are deep.
///
/// A CQuota remembers where its nodes are. Remove them through the CQuota, or call CQuota::RefreshCache afterwards.
class CQuotaQuestionSet {
public:
    using Questions = std::vector<std::unique_ptr<CQuotaQuestion>>;

    CQuotaQuestionSet();
    CQuotaQuestionSet(const CQuotaQuestionSet& other);
    CQuotaQuestionSet& operator=(const CQuotaQuestionSet& other);
    virtual ~CQuotaQuestionSet();

    const Questions& GetQuestionList() const { return m_questions; }
    int GetQuestionCount() const { return static_cast<int>(m_questions.size()); }
    /// Null for an index outside the set.
    const CQuotaQuestion* GetQuestion(int index) const;
    CQuotaQuestion* GetQuestion(int index);
    /// These append the set's own questions whose code is at least 1.
    void GetQuestions(std::vector<int32_t>& codes) const;
    void GetQuestions(std::vector<const CQuotaQuestion*>& questions) const;

    /// Each gives the first match, or null.
    virtual CQuotaQuestion* FindQuestion(int token, bool recursive) const;
    virtual CQuotaResponse* FindResponse(int token) const;
    /// A question below a member of a group is found only when there is no other.
    virtual CQuotaQuestion* FindQuestionByCode(int32_t code, bool recursive) const;

    /// False when no question of the set has the token.
    virtual bool RemoveQuestion(int token);
    virtual void RemoveAllQuestions();

private:
    Questions m_questions;

    friend class CQuota;
    friend class OldQuotaReader;
    friend class QuotaArchive;
};

}  // namespace velto
