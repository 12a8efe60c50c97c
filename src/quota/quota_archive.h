#pragma once

#include <cstdint>
#include <memory>
#include <new>

#include "platform/archive.h"
#include "quota/quota.h"

namespace velto {

/// The binary records of a quota tree, in whichever direction the archive goes. It throws the archive's errors.
/// Storing changes nothing in the tree, except that the cut for an agent makes that agent known to the quota.
class QuotaArchive {
public:
    static constexpr int16_t kVersion = 5;

    /// `nesting` is the number of levels above the first record.
    QuotaArchive(CArchive& archive, int16_t version, CQuota::SerializationType kind, int32_t agent, int nesting = 0);

    /// The root record brings its own version.
    void TransferQuota(CQuota& quota);
    void TransferQuestion(CQuotaQuestion& question);
    /// Loading keeps the line's class, and appends to its members and sub-questions.
    void TransferLine(CQuotaResponse& line);
    std::unique_ptr<CQuotaResponse> LoadLine();

    /// The type, and the form that the type names. Loading leaves the other form as it is.
    static void TransferCompactTarget(CArchive& archive, QuotaTarget& target, const QuotaTarget& whenEmpty);
    /// Stores `count`, or loads one. Nothing may be allocated on the strength of it.
    static int TransferCount(CArchive& archive, size_t count);

private:
    bool IsFull() const { return m_kind == CQuota::SerializationType::Questionnaire; }
    bool IsForInterview() const { return m_kind == CQuota::SerializationType::Interview; }
    bool IsCutForAgent() const;
    void EnterRecord();

    void TransferSettings(CQuota& quota);
    void TransferSurveyTargets(CQuota& quota);
    void TransferSurveyCounts(CQuota& quota);
    void TransferLineRecord(CQuotaResponse& line);
    void TransferLineIdentity(CQuotaResponse& line);
    void TransferLineTargets(CQuotaResponse& line);
    void TransferLineCounts(CQuotaResponse& line);
    void TransferCompletedCount(CQuotaCell& cell);
    void TransferContactsAndTotals(CQuotaCell& cell);
    void TransferAllocations(QuotaAllocations& allocations);
    void TransferQuestions(CQuotaQuestionSet& set);
    static void RaiseTokenCounters(CQuota& quota);
    void TransferLines(CQuotaResponseSet& set);

    CArchive& m_archive;
    int16_t m_version;
    CQuota::SerializationType m_kind;
    int32_t m_agent;
    int m_nesting;
};

/// Runs `transfer`; false when it met an archive, file or memory error.
template <class Transfer>
bool TransferSucceeds(Transfer&& transfer)
{
    try {
        transfer();
        return true;
    } catch (const CException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace velto
