/*
 * Owns a list of quota lines and looks them up by position, token, code or numeric range. The
 * recursive searches run depth first in list order and pass through the methods of each line,
 * which come back to this class for the members, so the order of the lines decides which match is
 * found first. The lookup with ranges applies only when the set holds numeric lines; otherwise it
 * is the plain lookup by code.
 */
#include "quota/quota_response_set.h"

#include <algorithm>

#include "platform/collections.h"
#include "quota/quota_response.h"

namespace velto {
namespace {

CQuotaResponseSet::Responses CopyOf(const CQuotaResponseSet::Responses& lines)
{
    CQuotaResponseSet::Responses copies;
    copies.reserve(lines.size());
    for (const auto& line : lines)
        copies.push_back(line->Clone());
    return copies;
}

bool BelongsToNumericQuestion(const CQuotaResponse& line)
{
    const int32_t code = line.GetCodeResponse();
    // A plain line can carry the no-answer code too, so that code counts only on a line of the
    // numeric class.
    return code == CQuotaConstants::kRangeCode || code == CQuotaConstants::kOtherCode ||
           (code == CQuotaConstants::kNoAnswerCode && line.AsNumeric());
}

/// Whether the lines, or the members of their groups, are those of a numeric question.
bool HoldsNumericLines(const CQuotaResponseSet& set)
{
    return std::ranges::any_of(set.GetResponseList(), [](const auto& line) {
        return BelongsToNumericQuestion(*line) || HoldsNumericLines(*line);
    });
}

/// The first range line, at any depth, that covers the range.
CQuotaResponse* FindRangeLine(const CQuotaResponseSet& set, const QuotaRange& range)
{
    for (const auto& line : set.GetResponseList()) {
        // A line from 0 to 30 covers the range 10 to 20; a line from 0 to 15 does not. The line is
        // tested before its members.
        if (line->AsRange() && line->AsRange()->Covers(range))
            return line.get();
        if (CQuotaResponse* member = FindRangeLine(*line, range))
            return member;
    }
    return nullptr;
}

}  // namespace

// The constructors and the destructor are defined here because unique_ptr needs the complete
// CQuotaResponse to delete a line, and the header only declares it.
CQuotaResponseSet::CQuotaResponseSet() = default;

CQuotaResponseSet::CQuotaResponseSet(const CQuotaResponseSet& other) : m_responses(CopyOf(other.m_responses)) {}

CQuotaResponseSet& CQuotaResponseSet::operator=(const CQuotaResponseSet& other)
{
    // The copies are finished before the old lines are released, so a Clone that throws leaves the
    // set as it was.
    if (this != &other)
        m_responses = CopyOf(other.m_responses);
    return *this;
}

CQuotaResponseSet::~CQuotaResponseSet() = default;

const CQuotaResponse* CQuotaResponseSet::GetResponse(int index) const
{
    return IsValidIndex(m_responses, index) ? m_responses[index].get() : nullptr;
}

CQuotaResponse* CQuotaResponseSet::GetResponse(int index)
{
    return IsValidIndex(m_responses, index) ? m_responses[index].get() : nullptr;
}

void CQuotaResponseSet::GetResponses(std::vector<int32_t>& codes, bool all, bool recursive) const
{
    std::vector<const CQuotaResponse*> lines;
    GetResponses(lines, all, recursive);
    for (const CQuotaResponse* line : lines)
        codes.push_back(line->GetCodeResponse());
}

void CQuotaResponseSet::GetResponses(std::vector<const CQuotaResponse*>& responses, bool all, bool recursive) const
{
    for (const auto& line : m_responses) {
        if (all || line->GetCodeResponse() >= 1 || line->GetCodeResponse() == CQuotaConstants::kRangeCode)
            responses.push_back(line.get());
        // Members are visited even when the line above them was filtered out.
        if (recursive)
            line->GetResponses(responses, all, true);
    }
}

CQuotaResponse* CQuotaResponseSet::FindResponse(int token, bool recursive) const
{
    for (const auto& line : m_responses) {
        if (line->GetToken() == token)
            return line.get();
        // The line also searches its sub-questions, so a recursive search reaches the whole tree
        // below the set.
        if (CQuotaResponse* found = recursive ? line->FindResponse(token) : nullptr)
            return found;
    }
    return nullptr;
}

CQuotaQuestion* CQuotaResponseSet::FindQuestion(int token) const
{
    for (const auto& line : m_responses) {
        if (CQuotaQuestion* found = line->FindQuestion(token))
            return found;
    }
    return nullptr;
}

CQuotaResponse* CQuotaResponseSet::FindResponseByCode(int32_t code) const
{
    for (const auto& line : m_responses) {
        if (CQuotaResponse* found = line->FindResponseByCode(code))
            return found;
    }
    return nullptr;
}

CQuotaResponse* CQuotaResponseSet::FindResponseByCode(int32_t code, const QuotaRanges& ranges) const
{
    if (!HoldsNumericLines(*this))
        return FindResponseByCode(code);
    // With the ranges 0 to 10 and 10 to 20, code 2 reads ranges[1] and looks for a line covering
    // 10 to 20, while code 3 gives null. The check also keeps the index below within bounds.
    if (code > CountOf(ranges))
        return nullptr;
    if (code < 0 && code != CQuotaConstants::kOtherCode)
        return FindResponseByCode(CQuotaConstants::kNoAnswerCode);
    // A "{ Other }" inside a group takes only what no range of the question takes, wherever that range stands.
    if (CQuotaResponse* line = code > 0 ? FindRangeLine(*this, ranges[code - 1]) : nullptr)
        return line;
    // Reached for code 0, for kOtherCode and for a range that no line covers; null when there is
    // no such line.
    return FindResponseByCode(CQuotaConstants::kOtherCode);
}

bool CQuotaResponseSet::RemoveResponse(int token)
{
    const auto found = std::ranges::find(m_responses, token, &CQuotaResponse::GetToken);
    if (found == m_responses.end())
        return false;
    // Erasing destroys the line with its members and sub-questions, so pointers to them become
    // invalid. Members of groups are not searched for the token.
    m_responses.erase(found);
    return true;
}

void CQuotaResponseSet::RemoveAllResponses()
{
    m_responses.clear();
}

}  // namespace velto
