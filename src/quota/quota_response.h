#pragma once

#include <cstdint>
#include <memory>

#include "model/question_codes.h"
#include "platform/string.h"
#include "quota/quota_cell.h"
#include "quota/quota_question_set.h"
#include "quota/quota_response_set.h"

namespace velto {

class CQuestion;
class CQuota;
class CQuotaResponseGroup;
class CQuotaResponseNumeric;

/// A line of a quota question. Its responses are its members when it is a group; its questions split it further.
/// Its tokens are given by the tree.
class CQuotaResponse : public CQuotaResponseSet, public CQuotaQuestionSet, public CQuotaCell {
public:
    /// Stored in archives and XML.
    enum class Class : int32_t { Plain = 0, Group = 1, Numeric = 2 };

    static constexpr int16_t kDefaultPriority = 3;

    /// Any unknown class gives a plain line.
    static std::unique_ptr<CQuotaResponse> Create(Class lineClass);
    virtual std::unique_ptr<CQuotaResponse> Clone() const;
    virtual Class GetClass() const { return Class::Plain; }
    /// Null for a line of another class.
    const CQuotaResponseGroup* AsGroup() const;
    CQuotaResponseGroup* AsGroup();
    const CQuotaResponseNumeric* AsNumeric() const;
    CQuotaResponseNumeric* AsNumeric();
    /// Null also for the two numeric lines that hold no range.
    const CQuotaResponseNumeric* AsRange() const;

    int GetToken() const { return m_token; }
    /// The question or the group that holds the line.
    int GetParentToken() const { return m_parentToken; }

    /// The id of a response option, or one of the special codes of CQuotaConstants.
    int32_t GetCodeResponse() const { return m_code; }
    void SetCodeResponse(int32_t code) { m_code = code; }
    /// Groups and ranges share their codes; no other line may stand beside one with the same code.
    bool HasUniqueCode() const
    {
        return m_code != CQuotaConstants::kGroupCode && m_code != CQuotaConstants::kRangeCode;
    }
    const CString& GetResponseShortCaption() const { return m_shortCaption; }
    void SetResponseShortCaption(const CString& caption) { m_shortCaption = caption; }
    int16_t GetPriority() const { return m_priority; }
    void SetPriority(int16_t priority) { m_priority = priority; }
    /// A line of priority 0 is not worked on.
    bool HasPriority() const { return m_priority != 0; }
    CQuotaConstants::AllowOverQuotaType GetAllowOverQuota() const { return m_allowOverQuota; }
    void SetAllowOverQuota(CQuotaConstants::AllowOverQuotaType allow) { m_allowOverQuota = allow; }

    double GetMinimumTargetPercentage() const { return m_minimum.percentage; }
    void SetMinimumTargetCount(int count) { m_minimum = QuotaTarget::OfCount(count); }
    void SetMinimumTargetPercentage(double percentage) { m_minimum = QuotaTarget::OfPercentage(percentage); }
    int GetMaximumTargetCount() const { return m_maximum.count; }
    double GetMaximumTargetPercentage() const { return m_maximum.percentage; }
    /// The line is worked on, but asks for nothing and limits nothing.
    bool IsWithoutTargets() const;

    // What the counts mean for the derived targets. A line of priority 0 misses nothing and has nothing to do.

    int GetObservedCount(bool includeRunning) const { return LimitedCount(m_counts.Observed(includeRunning)); }
    /// What is left to do once the available contacts are used up; never negative.
    int GetMissingCount(bool includeRunning, bool useMaximum) const;
    int GetMissingCountTelephony(bool includeRunning, bool useMaximum) const;
    int GetMissingCountWeb(bool includeRunning, bool useMaximum) const;
    /// The target less the observed count; negative beyond the target.
    int GetToDoCountMinimum(bool includeRunning, bool useMaximum, bool evenWithoutPriority) const;
    /// The target less the completed count, whatever the first argument.
    int GetToDoCountMaximum(bool includeRunning, bool useMaximum) const;
    /// Whether the completed interviews reach the minimum of the line and every minimum below it.
    bool IsTargetMinimumReached() const;
    /// The contacts available on the "{ DK /NA }" lines beside and above this one: they may turn out to belong here.
    void GetAvailableExtra(const CQuota& quota, int& available, int& availableForTelephony, int& availableForWeb) const;

    // The line's own allocations, not the totals of its members.
    using CQuotaCell::GetAllocatedForFaceMaximumCount;
    using CQuotaCell::GetAllocatedForFaceMinimumCount;
    using CQuotaCell::GetAllocatedForWebMaximumCount;
    using CQuotaCell::GetAllocatedForWebMinimumCount;
    using CQuotaCell::GetAllocationForFaceAgent;
    using CQuotaCell::GetAllocationForWebAgent;
    /// An allocation that is new takes the targets whatever `targets` says.
    void SetAllocationForFaceAgent(int32_t agent, const CQuotaAllocation& allocation, bool targets, bool counts);
    void SetAllocationForWebAgent(int32_t agent, const CQuotaAllocation& allocation, bool targets, bool counts);

    using CQuotaQuestionSet::FindQuestion;
    using CQuotaResponseSet::FindResponse;
    using CQuotaResponseSet::FindResponseByCode;
    /// These search the sub-questions and the members.
    CQuotaQuestion* FindQuestion(int token) const override;
    CQuotaResponse* FindResponse(int token) const override;
    /// The line itself or one of its members.
    CQuotaResponse* FindResponseByCode(int32_t code) const override;

    /// Gives the line and its members the captions of their response options, where they have none.
    void FillMissingInfo(const CQuestion& question);

private:
    int MissingCountBeyond(int available, bool includeRunning, bool useMaximum) const;

    int m_parentToken = CQuotaConstants::kNoToken;
    int m_token = CQuotaConstants::kNoToken;
    int32_t m_code = CQuotaConstants::kNoAnswerCode;
    CString m_shortCaption;
    int16_t m_priority = kDefaultPriority;
    CQuotaConstants::AllowOverQuotaType m_allowOverQuota = CQuotaConstants::AllowOverQuotaType::Never;

    friend class CQuota;
    friend class QuotaArchive;
};

/// Several lines of one question under a common target.
class CQuotaResponseGroup : public CQuotaResponse {
public:
    CQuotaResponseGroup() { SetCodeResponse(CQuotaConstants::kGroupCode); }

    std::unique_ptr<CQuotaResponse> Clone() const override;
    Class GetClass() const override { return Class::Group; }

    const CString& GetName() const { return m_name; }
    void SetName(const CString& name) { m_name = name; }

private:
    CString m_name;

    friend class QuotaArchive;
};

/// A line of a numeric question: a range of values, "{ Other }" or "{ DK /NA }".
class CQuotaResponseNumeric : public CQuotaResponse {
public:
    std::unique_ptr<CQuotaResponse> Clone() const override;
    Class GetClass() const override { return Class::Numeric; }

    /// The range holds its minimum but not its maximum.
    double GetRangeMin() const { return m_rangeMin; }
    void SetRangeMin(double value) { m_rangeMin = value; }
    double GetRangeMax() const { return m_rangeMax; }
    void SetRangeMax(double value) { m_rangeMax = value; }
    bool Holds(double value) const { return m_rangeMin <= value && value < m_rangeMax; }
    bool Covers(const QuotaRange& range) const { return m_rangeMin <= range.first && range.second <= m_rangeMax; }

private:
    double m_rangeMin = kEmptyNumber;
    double m_rangeMax = kEmptyNumber;

    friend class QuotaArchive;
};

}  // namespace velto
