#pragma once

#include <memory>
#include <vector>

#include "interview/masque_saisie.h"
#include "questionnaire/questionnaire.h"

namespace velto {

/// The survey that the benchmarks share, prepared for interviewing: the mandatory questions Q1 to Q`size`, one to a
/// classic screen, cycling single choice (5 options), multiple choice (8 options), numeric (0 to 100) and open text.
/// Every 5th question is skipped when the nearest earlier single choice is option 1, and every 10th caption pipes the
/// previous answer.
std::unique_ptr<CQuestionnaire> MakeStandardSurvey(int size);

/// What the standard respondent answers, so that nothing is skipped.
struct StandardAnswer {
    /// Options 2, or 2 and 5, of a closed question.
    std::vector<int32_t> responseIds;
    /// 42, or a short text, for any other.
    CString text;
};

StandardAnswer StandardAnswerTo(const CQuestion& question);
std::vector<StandardAnswer> StandardAnswersTo(const CQuestionnaire& survey);

/// Creates the interview and, on each page up to the last, translates the caption and stores the answer. False when a
/// page is skipped or an answer refused.
bool AnswerStandardSurvey(CMasqueSaisie& interview, const std::vector<StandardAnswer>& answers);

}  // namespace velto
