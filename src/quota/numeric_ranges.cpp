/*
 * Works out which number ranges the numeric questions of a quota distinguish, and which lines a
 * given range selects. GetNumericRanges cuts the ranges of the lines, through AddRange, into
 * sorted pieces that do not overlap. An index into these pieces then stands for a value in a
 * category, and IsNumericResponseForIndex matches a line against that index.
 */
#include <algorithm>

#include "quota/quota.h"
#include "quota/tree_walk.h"

namespace velto {
namespace {

/// Whether one of the lines, or of their members, is a range that covers `range`.
bool AnyLineCovers(const CQuotaResponseSet& lines, const QuotaRange& range)
{
    return std::ranges::any_of(lines.GetResponseList(), [&](const auto& line) {
        if (line->GetCodeResponse() == CQuotaConstants::kOtherCode)
            return false;
        return (line->AsRange() && line->AsRange()->Covers(range)) || AnyLineCovers(*line, range);
    });
}

bool Overlap(const CQuotaResponseNumeric& line, const CQuotaResponseNumeric& other)
{
    const double low = other.GetRangeMin();
    const double high = other.GetRangeMax();
    return other.Holds(line.GetRangeMin()) || (low < line.GetRangeMax() && line.GetRangeMax() <= high) ||
           line.Covers({low, high});
}

}  // namespace

// The lower bound belongs to a range and the upper does not: with 0 to 10 and 10 to 20, the value
// 10 gives kFirstRange + 1 and 20 gives kOutsideRanges.
int32_t CQuota::Category::RangeIndexOf(double value, const QuotaRanges& ranges)
{
    for (int i = 0; i < CountOf(ranges); ++i) {
        if (ranges[i].first <= value && value < ranges[i].second)
            return kFirstRange + i;
    }
    return kOutsideRanges;
}

// Keeps ranges sorted and disjoint by splitting at each new bound, while from moves up past the
// parts already dealt with. Adding 5 to 15 to a list with 0 to 10 gives 0 to 5, 5 to 10 and 10 to
// 15.
bool CQuota::AddRange(QuotaRanges& ranges, const QuotaRange& range)
{
    auto [from, to] = range;
    for (auto piece = ranges.begin(); piece != ranges.end(); ++piece) {
        // Copies, because the inserts and the changes to piece->first below would alter or
        // invalidate references.
        const auto [low, high] = *piece;
        if (from < low) {
            if (!(low < to)) {
                ranges.insert(piece, {from, to});
                return true;
            }
            // The insert invalidates piece, so its result is taken. The next step of the loop
            // reaches the old piece, where from now equals low.
            piece = ranges.insert(piece, {from, low});
            from = low;
        } else if (from == low) {
            if (to < high) {
                piece->first = to;
                ranges.insert(piece, {from, to});
                return true;
            }
            if (to == high)
                return true;
            from = high;
        } else if (from < high) {
            piece->first = from;
            piece = ranges.insert(piece, {low, from});
        }
    }
    ranges.emplace_back(from, to);
    return true;
}

void CQuota::FindNumericRangesInResponses(const Lines& lines, QuotaRanges& ranges)
{
    for (const CQuotaResponse* line : lines) {
        if (const CQuotaResponseNumeric* numeric = line->AsNumeric()) {
            AddRange(ranges, {numeric->GetRangeMin(), numeric->GetRangeMax()});
        } else if (line->AsGroup()) {
            Lines members;
            line->GetResponses(members, false, true);
            FindNumericRangesInResponses(members, ranges);
        }
    }
}

void CQuota::UpdateNumericRangesForQuestion(const CQuotaQuestion* question, QuotaRanges& ranges)
{
    Lines lines;
    question->GetResponses(lines, false, true);
    FindNumericRangesInResponses(lines, ranges);
}

void CQuota::GetNumericRanges(NumericRanges& ranges) const
{
    ranges.clear();
    ForEachNode(*this, [&](CQuotaQuestion& question) {
        // Creates an entry even for a question that is not numeric. All places of one question
        // share a single list.
        QuotaRanges& merged = ranges[question.m_code];
        if (question.IsNumeric())
            UpdateNumericRangesForQuestion(&question, merged);
    });
}

bool CQuota::IsNumericResponseForIndex(const CQuotaResponse* line, const QuotaRanges& ranges, int32_t index) const
{
    if (!line)
        return false;
    // A category may be older than the ranges.
    if (index >= Category::kFirstRange + CountOf(ranges))
        index = Category::kOutsideRanges;
    const QuotaRange* range = index >= Category::kFirstRange ? &ranges[index - Category::kFirstRange] : nullptr;

    if (line->AsNumeric() && line->m_code == CQuotaConstants::kOtherCode) {
        // The other line takes values outside the ranges. Further down it also takes a range that
        // no line of its question covers, such as one that comes from another place of the same
        // question.
        if (index == Category::kNoValue || index == Category::kOutsideRanges)
            return index == Category::kOutsideRanges;
        const CQuotaQuestion* question = FindQuestionForResponse(line->m_token);
        if (!question)
            return false;
        if (!range || !AnyLineCovers(*question, *range))
            return true;
    } else if (range && line->AsRange() && line->AsRange()->Covers(*range)) {
        return true;
    }
    return std::ranges::any_of(
        line->m_responses, [&](const auto& member) { return IsNumericResponseForIndex(member.get(), ranges, index); });
}

bool CQuota::CheckValidRange(const CQuotaQuestion& question, const CQuotaResponseNumeric& line)
{
    if (!line.AsRange())
        return true;
    Lines others;
    question.GetResponses(others, false, true);
    // Comparing tokens keeps the line from clashing with itself.
    return std::ranges::none_of(others, [&](const CQuotaResponse* other) {
        return other->AsRange() && other->GetToken() != line.GetToken() && Overlap(line, *other->AsRange());
    });
}

}  // namespace velto
