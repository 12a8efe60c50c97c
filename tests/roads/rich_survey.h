#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "questionnaire/questionnaire.h"
#include "support/interview_walker.h"

namespace velto {

/// How the questions of the rich survey are laid out for the web.
enum class Layout { Screens, Pages };

/// One survey with something of most kinds, in English and French: a chapter with a single choice that has a
/// semi-open response, a multiple choice with an exclusive response and a number that takes "don't know"; a table
/// loop; an open question; a skip, a go-to and a routing on a script condition; captions that pipe answers; and a
/// quota on the first question.
std::unique_ptr<CQuestionnaire> MakeRichSurvey(Layout layout);

/// What a respondent met: a line for each stop, with its name and its captions as the interview translated them.
struct Transcript {
    CString stops;
    CString RandomText(std::mt19937& random);

    /// "name=answer" for each question that holds an answer at the end.
    CString answers;
};

/// Names the first line in which two transcripts differ.
testing::AssertionResult SameTranscript(const Transcript& met, const Transcript& expected);

/// Walks a prepared copy entry by entry in a language, giving at each stop an answer that a generator seeded with
/// `seed` chooses from what the question allows.
Transcript WalkAsRespondent(const CQuestionnaire& prepared, uint32_t seed, int32_t language);

/// The same through a web host: each page as the host sent it, and the answers of the interview it kept.
Transcript ServeToRespondent(const CQuestionnaire& questionnaire, uint32_t seed, const CString& language);

/// An answer in the form of InterviewWalker that the question accepts, chosen by `random`.
CString RandomAnswer(const CQuestion& question, std::mt19937& random);

CString RandomText(std::mt19937& random);

/// "name=answer " for each question whose answer counts: answered, and not skipped or waiting to be asked again.
CString LiveAnswers(const CMasqueSaisie& interview);

}  // namespace velto
