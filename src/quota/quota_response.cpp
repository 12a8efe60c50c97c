/*
 * Builds, copies and searches quota lines, and works out from their targets and counts what is
 * still to do. The missing counts rest on GetToDoCountMinimum: MissingCountBeyond takes the
 * available contacts off its result, and the three getters differ only in the availability they
 * pass. The searches alternate with those of CQuotaResponseSet: a line asks its set of members,
 * and the set asks each member in turn. GetAvailableExtra goes the other way, up the tree from the
 * line.
 */
#include "quota/quota_response.h"

#include <algorithm>

#include "model/modalite.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "quota/tree_walk.h"

namespace velto {

std::unique_ptr<CQuotaResponse> CQuotaResponse::Create(Class lineClass)
{
    switch (lineClass) {
    case Class::Group: return std::make_unique<CQuotaResponseGroup>();
    case Class::Numeric: return std::make_unique<CQuotaResponseNumeric>();
    default: return std::make_unique<CQuotaResponse>();
    }
}

std::unique_ptr<CQuotaResponse> CQuotaResponse::Clone() const
{
    // The clone carries the token and parent token of its source, so both have the same token
    // until one is given another.
    return std::make_unique<CQuotaResponse>(*this);
}

std::unique_ptr<CQuotaResponse> CQuotaResponseGroup::Clone() const
{
    auto copy = std::make_unique<CQuotaResponseGroup>(*this);
    // SetCodeResponse is open to callers, so a group may carry another code; its clone goes back
    // to kGroupCode.
    copy->SetCodeResponse(CQuotaConstants::kGroupCode);
    return copy;
}

std::unique_ptr<CQuotaResponse> CQuotaResponseNumeric::Clone() const
{
    return std::make_unique<CQuotaResponseNumeric>(*this);
}

const CQuotaResponseGroup* CQuotaResponse::AsGroup() const
{
    return GetClass() == Class::Group ? static_cast<const CQuotaResponseGroup*>(this) : nullptr;
}

CQuotaResponseGroup* CQuotaResponse::AsGroup()
{
    return GetClass() == Class::Group ? static_cast<CQuotaResponseGroup*>(this) : nullptr;
}

const CQuotaResponseNumeric* CQuotaResponse::AsNumeric() const
{
    return GetClass() == Class::Numeric ? static_cast<const CQuotaResponseNumeric*>(this) : nullptr;
}

CQuotaResponseNumeric* CQuotaResponse::AsNumeric()
{
    return GetClass() == Class::Numeric ? static_cast<CQuotaResponseNumeric*>(this) : nullptr;
}

const CQuotaResponseNumeric* CQuotaResponse::AsRange() const
{
    // The code alone is not enough: a plain line with kRangeCode still gives null, through
    // AsNumeric.
    return m_code == CQuotaConstants::kRangeCode ? AsNumeric() : nullptr;
}

bool CQuotaResponse::IsWithoutTargets() const
{
    // This tests the counts and not the target types, so an explicit minimum of 0 passes like an
    // empty one, while a percentage not yet derived, with its count of -1, does not.
    return HasPriority() && m_minimum.count == 0 && m_maximum.count == CQuotaConstants::kUnlimited;
}

int CQuotaResponse::MissingCountBeyond(int available, bool includeRunning, bool useMaximum) const
{
    const int64_t toDo = GetToDoCountMinimum(includeRunning, useMaximum, false);
    return toDo < 1 ? 0 : std::max(0, LimitedCount(toDo - available));
}

int CQuotaResponse::GetMissingCount(bool includeRunning, bool useMaximum) const
{
    return MissingCountBeyond(m_counts.available, includeRunning, useMaximum);
}

int CQuotaResponse::GetMissingCountTelephony(bool includeRunning, bool useMaximum) const
{
    return MissingCountBeyond(m_counts.availableForTelephony, includeRunning, useMaximum);
}

int CQuotaResponse::GetMissingCountWeb(bool includeRunning, bool useMaximum) const
{
    return MissingCountBeyond(m_counts.availableForWeb, includeRunning, useMaximum);
}

int CQuotaResponse::GetToDoCountMinimum(bool includeRunning, bool useMaximum, bool evenWithoutPriority) const
{
    if (!HasPriority() && !evenWithoutPriority)
        return 0;
    return LimitedCount((useMaximum ? m_maximum : m_minimum).count - m_counts.Observed(includeRunning));
}

int CQuotaResponse::GetToDoCountMaximum(bool, bool useMaximum) const
{
    // The target is widened before the subtraction, so the difference cannot overflow an int
    // before LimitedCount clamps it.
    return HasPriority() ? LimitedCount(int64_t{(useMaximum ? m_maximum : m_minimum).count} - m_counts.completed) : 0;
}

bool CQuotaResponse::IsTargetMinimumReached() const
{
    // Empty lists pass all_of, so a line with nothing below it is judged by its own minimum alone.
    // One member that falls short fails the line, even when the line's own count is high enough.
    return m_counts.completed >= m_minimum.count &&
           std::ranges::all_of(GetQuestionList(), &CQuotaQuestion::IsTargetMinimumReached) &&
           std::ranges::all_of(GetResponseList(), &CQuotaResponse::IsTargetMinimumReached);
}

void CQuotaResponse::GetAvailableExtra(const CQuota& quota, int& available, int& availableForTelephony,
                                       int& availableForWeb) const
{
    available = availableForTelephony = availableForWeb = 0;
    WalkUpFromLine(quota, m_token, [&](const CQuotaResponse& line, const CQuotaQuestion& question) {
        // A "{ DK /NA }" line must not count its own contacts as extra. With 4 available on it and
        // 3 on that of the question above, a line beside it gets 7, the line itself 3.
        if (line.m_token == m_token && m_code == CQuotaConstants::kNoAnswerCode)
            return true;
        if (const CQuotaResponse* unknown = question.FindResponseByCode(CQuotaConstants::kNoAnswerCode)) {
            const QuotaCounts& counts = unknown->m_counts;
            available = LimitedCount(int64_t{available} + counts.available);
            availableForTelephony = LimitedCount(int64_t{availableForTelephony} + counts.availableForTelephony);
            availableForWeb = LimitedCount(int64_t{availableForWeb} + counts.availableForWeb);
        }
        return true;
    });
}

void CQuotaResponse::SetAllocationForFaceAgent(int32_t agent, const CQuotaAllocation& allocation, bool targets,
                                               bool counts)
{
    // Find with true creates a missing allocation, so whether it is new has to be asked first.
    const bool isNew = !m_face.Find(agent);
    m_face.Find(agent, true)->Update(allocation, targets || isNew, counts);
}

void CQuotaResponse::SetAllocationForWebAgent(int32_t agent, const CQuotaAllocation& allocation, bool targets,
                                              bool counts)
{
    const bool isNew = !m_web.Find(agent);
    m_web.Find(agent, true)->Update(allocation, targets || isNew, counts);
}

CQuotaQuestion* CQuotaResponse::FindQuestion(int token) const
{
    CQuotaQuestion* found = CQuotaQuestionSet::FindQuestion(token, true);
    // The call is qualified to bypass virtual dispatch; a plain FindQuestion(token) would call
    // this method again without end.
    return found ? found : CQuotaResponseSet::FindQuestion(token);
}

CQuotaResponse* CQuotaResponse::FindResponse(int token) const
{
    if (m_token == token)
        return const_cast<CQuotaResponse*>(this);
    CQuotaResponse* found = CQuotaQuestionSet::FindResponse(token);
    // The recursive search calls this method on each member, so sub-questions below the members
    // are covered too.
    return found ? found : CQuotaResponseSet::FindResponse(token, true);
}

CQuotaResponse* CQuotaResponse::FindResponseByCode(int32_t code) const
{
    // Sub-questions are left out, since their lines carry the codes of another question.
    return m_code == code ? const_cast<CQuotaResponse*>(this) : CQuotaResponseSet::FindResponseByCode(code);
}

void CQuotaResponse::FillMissingInfo(const CQuestion& question)
{
    const CModalite* response = nullptr;
    // Codes below 1 are not looked up, and a caption already set is kept. The short caption is
    // filled from the option's long caption.
    if (m_code >= 1 && m_shortCaption.IsEmpty() && question.FindModaliteById(m_code, response)) {
        const CQuestionnaire* questionnaire = question.GetQuestionnaire();
        m_shortCaption = response->GetLongCaption(questionnaire ? questionnaire->GetDefaultLanguageId() : kNoLanguage);
    }
    for (const auto& member : GetResponseList())
        member->FillMissingInfo(question);
}

}  // namespace velto
