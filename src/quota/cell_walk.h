#pragma once

#include "quota/category_matcher.h"
#include "quota/quota.h"

namespace velto {

/// Walks the cells of a quota that one category falls into. Counting adds an interview to exactly these cells and the
/// reached test tests exactly these, so that no cell takes an interview past its maximum while the test lets it in.
///
/// Below a question the walk goes to each line that the question's answer falls on; within a line, to its members
/// that the answer falls on and then to its sub-questions. A question whose answer takes nothing is handed to the
/// walker as a whole.
///
/// `Walker` derives from CellWalk<Walker>. For each node that it is handed it starts a tally, is given the result of
/// each node below, and closes the tally into the node's own result:
///
///     Tally OpenQuestion(const CQuotaQuestion&);
///     Tally OpenLine(const CQuotaResponse&);
///     void Add(Tally&, bool below);
///     bool CloseQuestion(const CQuotaQuestion&, const QuestionAnswer&, Tally&);
///     bool CloseLine(Line&, Tally&);        where Line is CQuotaResponse or a const one
///     bool Unanswered(const CQuotaQuestion&);
///
/// The quota and the category must outlive the walk.
template <class Walker>
class CellWalk {
public:
    CellWalk(const CQuota& quota, const CQuota::Category& category) : m_matcher(quota, category) {}

    const CategoryMatcher& GetMatcher() const { return m_matcher; }

    bool WalkQuestion(const CQuotaQuestion& question)
    {
        const QuestionAnswer answer = m_matcher.AnswerTo(question);
        if (answer.TakesNothing())
            return Self().Unanswered(question);
        auto tally = Self().OpenQuestion(question);
        for (const auto& line : question.GetResponseList()) {
            if (answer.FallsOn(*line))
                Self().Add(tally, WalkLine(*line, answer));
        }
        return Self().CloseQuestion(question, answer, tally);
    }

    template <class Line>
    bool WalkLine(Line& line, const QuestionAnswer& answer)
    {
        auto tally = Self().OpenLine(line);
        for (const auto& member : line.GetResponseList()) {
            if (answer.FallsOn(*member))
                Self().Add(tally, WalkLine(*member, answer));
        }
        WalkSubQuestions(line, tally);
        return Self().CloseLine(line, tally);
    }

    template <class Tally>
    void WalkSubQuestions(const CQuotaQuestionSet& questions, Tally& tally)
    {
        for (const auto& question : questions.GetQuestionList())
            Self().Add(tally, WalkQuestion(*question));
    }

private:
    Walker& Self() { return static_cast<Walker&>(*this); }

    CategoryMatcher m_matcher;
};

}  // namespace velto
