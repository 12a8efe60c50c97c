#pragma once

#include <cstdint>
#include <vector>

#include "quota/quota.h"

namespace velto {

/// What one category's answer to one quota question takes: the lines that it falls on by themselves. It also falls on
/// a line one of whose members it falls on, as a group.
class QuestionAnswer {
public:
    enum class Kind {
        Nothing,   ///< No answer that places the interview under the question.
        Codes,     ///< The lines of these response codes.
        Value,     ///< The ranges that hold this number.
        Other,     ///< "{ Other }": a number that no range holds.
        NoAnswer,  ///< "{ DK /NA }": a numeric question without a number.
        EveryNumericLine,
    };

    static QuestionAnswer OfCodes(const std::vector<int32_t>& codes);
    static QuestionAnswer OfValue(double value);
    static QuestionAnswer Of(Kind kind) { return QuestionAnswer(kind); }

    Kind GetKind() const { return m_kind; }
    bool TakesNothing() const { return m_kind == Kind::Nothing; }
    /// Leaving the line's members aside.
    bool TakesItself(const CQuotaResponse& line) const;
    /// The line itself or one of its members, at any depth.
    bool FallsOn(const CQuotaResponse& line) const;

private:
    explicit QuestionAnswer(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    const std::vector<int32_t>* m_codes = nullptr;
    double m_value = 0;
};

/// Tells which lines of a quota a category falls on, for the length of one operation on the tree. It works out the
/// tree's numeric ranges once. The quota and the category must outlive it; the category's closed answers may change.
class CategoryMatcher {
public:
    CategoryMatcher(const CQuota& quota, const CQuota::Category& category);

    const CQuota& GetQuota() const { return m_quota; }

    /// Null when the category has no list for the question. The list may be empty.
    const std::vector<int32_t>* ClosedAnswer(int32_t questionId) const;
    bool HasNumericAnswer(int32_t questionId) const { return NumericIndex(questionId) > CQuota::Category::kNoValue; }
    /// Null without a numeric answer, and for one outside the ranges.
    const QuotaRange* AnswerRange(int32_t questionId) const;

    /// What the counting and the reached test take the answer to be. It lasts as long as the category's answers.
    QuestionAnswer AnswerTo(const CQuotaQuestion& question) const;

    /// Whether the question has a closed answer with at least one code, or a numeric one.
    bool IsAnswered(int32_t questionId) const;
    /// Whether that answer falls on the line or on one of its members.
    bool Accepts(const CQuotaResponse& line, int32_t questionId) const;

private:
    int32_t NumericIndex(int32_t questionId) const;
    const QuotaRanges& RangesOf(int32_t questionId) const;

    const CQuota& m_quota;
    const CQuota::Category& m_category;
    CQuota::NumericRanges m_ranges;
};

}  // namespace velto
