/*
 * Works out which lines of a quota one category's answers fall on. AnswerTo turns a stored answer
 * into a QuestionAnswer: codes for a closed question; a value, Other or NoAnswer for a numeric
 * one. FallsOn then tests a line and, by recursion, its members. Accepts takes a second path,
 * handing the stored answer to the tests of CQuota. Numeric answers are stored as an index into
 * the ranges of their question, which the constructor fetches from the quota, so a matcher must
 * not be kept across a change to those ranges.
 */
#include "quota/category_matcher.h"

#include <algorithm>

namespace velto {

CategoryMatcher::CategoryMatcher(const CQuota& quota, const CQuota::Category& category)
    : m_quota(quota), m_category(category)
{
    // Without numeric answers the map stays empty, RangesOf gives an empty list and AnswerRange
    // gives null.
    if (!category.numericAnswers.empty())
        quota.GetNumericRanges(m_ranges);
}

const std::vector<int32_t>* CategoryMatcher::ClosedAnswer(int32_t questionId) const
{
    const auto answer = m_category.closedAnswers.find(questionId);
    return answer != m_category.closedAnswers.end() ? &answer->second : nullptr;
}

int32_t CategoryMatcher::NumericIndex(int32_t questionId) const
{
    const auto answer = m_category.numericAnswers.find(questionId);
    return answer != m_category.numericAnswers.end() ? answer->second : CQuota::Category::kNoValue;
}

const QuotaRanges& CategoryMatcher::RangesOf(int32_t questionId) const
{
    // Static because a reference to it is returned and has to outlive the call.
    static const QuotaRanges kNone;
    const auto ranges = m_ranges.find(questionId);
    return ranges != m_ranges.end() ? ranges->second : kNone;
}

const QuotaRange* CategoryMatcher::AnswerRange(int32_t questionId) const
{
    const QuotaRanges& ranges = RangesOf(questionId);
    // The stored index counts from kFirstRange: that value gives position 0, and kFirstRange + 2
    // the third range. Smaller values give a negative position and so null. Widening first keeps
    // the subtraction from overflowing.
    const int64_t position = int64_t{NumericIndex(questionId)} - CQuota::Category::kFirstRange;
    return IsValidIndex(ranges, position) ? &At(ranges, position) : nullptr;
}

QuestionAnswer CategoryMatcher::AnswerTo(const CQuotaQuestion& question) const
{
    using enum QuestionAnswer::Kind;
    const int32_t id = question.GetCodeQuestion();
    if (question.IsClosed()) {
        const std::vector<int32_t>* codes = ClosedAnswer(id);
        // An empty list of codes counts as no answer, just like a missing list.
        return codes && !codes->empty() ? QuestionAnswer::OfCodes(*codes) : QuestionAnswer::Of(Nothing);
    }
    if (!question.IsNumeric())
        return QuestionAnswer::Of(Nothing);
    if (const QuotaRange* range = AnswerRange(id)) {
        // The ranges are cut at the ends of every line, so a range that holds the piece's lower end holds it all.
        const QuestionAnswer answer = QuestionAnswer::OfValue(range->first);
        // A number whose range no line takes drops through to the return below and counts as
        // Other.
        if (std::ranges::any_of(question.GetResponseList(), [&](const auto& line) { return answer.FallsOn(*line); }))
            return answer;
    }
    // A question that the category lacks has no number, whether it was passed or never asked: the interview is
    // counted under "{ DK /NA }", and so that line holds the next one back.
    return QuestionAnswer::Of(HasNumericAnswer(id) ? Other : NoAnswer);
}

QuestionAnswer QuestionAnswer::OfCodes(const std::vector<int32_t>& codes)
{
    QuestionAnswer answer(Kind::Codes);
    // Only the address is kept, so the list must outlive the answer and a temporary must not be
    // passed.
    answer.m_codes = &codes;
    return answer;
}

QuestionAnswer QuestionAnswer::OfValue(double value)
{
    QuestionAnswer answer(Kind::Value);
    answer.m_value = value;
    return answer;
}

bool QuestionAnswer::TakesItself(const CQuotaResponse& line) const
{
    // A range given to "{ Other }" or "{ DK /NA }" means nothing: they take what no range takes, and no number.
    switch (m_kind) {
    case Kind::Codes: return IndexOf(*m_codes, line.GetCodeResponse()) >= 0;
    case Kind::Value: return line.AsRange() && line.AsRange()->Holds(m_value);
    case Kind::Other: return line.GetCodeResponse() == CQuotaConstants::kOtherCode;
    case Kind::NoAnswer: return line.GetCodeResponse() == CQuotaConstants::kNoAnswerCode;
    case Kind::EveryNumericLine: return line.AsNumeric() != nullptr;
    case Kind::Nothing: break;
    }
    return false;
}

bool QuestionAnswer::FallsOn(const CQuotaResponse& line) const
{
    // The recursion ends at lines without members. One member that matches is enough for the whole
    // group.
    return TakesItself(line) ||
           std::ranges::any_of(line.GetResponseList(), [this](const auto& member) { return FallsOn(*member); });
}

bool CategoryMatcher::IsAnswered(int32_t questionId) const
{
    const std::vector<int32_t>* codes = ClosedAnswer(questionId);
    return (codes && !codes->empty()) || HasNumericAnswer(questionId);
}

bool CategoryMatcher::Accepts(const CQuotaResponse& line, int32_t questionId) const
{
    const std::vector<int32_t>* codes = ClosedAnswer(questionId);
    // A closed answer with codes decides alone; an empty one lets the numeric answer be tried.
    if (codes && !codes->empty())
        return CQuota::IsClosedResponseForAnyCode(&line, *codes);
    // The first test keeps the index that stands for no value away from the range test.
    return HasNumericAnswer(questionId) &&
           m_quota.IsNumericResponseForIndex(&line, RangesOf(questionId), NumericIndex(questionId));
}

bool CQuota::IsClosedResponseForAnyCode(const CQuotaResponse* line, const std::vector<int32_t>& codes)
{
    // One matching code is enough, and an empty list matches nothing.
    return std::ranges::any_of(codes, [line](int32_t code) { return line->FindResponseByCode(code) != nullptr; });
}

}  // namespace velto
