#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "questionnaire/questionnaire.h"
#include "quota/quota.h"
#include "support/interview_walker.h"
#include "support/memory_host.h"
#include "support/parsed_page.h"

namespace velto {

/// How the questions of the rich survey are laid out for the web.
enum class Layout { Screens, Pages };

/// One survey with something of most kinds, in English and French: a chapter with a single choice that takes "don't
/// know" and has a semi-open response, a multiple choice with an exclusive response, a number and a date; a counter
/// loop, an iteration loop that is left with "don't know", and a table loop; a single choice that takes a text of the
/// respondent's own; open questions; a skip, a go-to and a routing on a script condition; captions that pipe answers;
/// and a quota on the first question and on the number of cups.
std::unique_ptr<CQuestionnaire> MakeRichSurvey(Layout layout);

/// What a respondent met: a line for each stop, with its name and its captions as the interview translated them.
struct Transcript {
    CString stops;
    CString RandomText(std::mt19937& random);

    /// "name=answer" for each question that holds an answer at the end.
    CString answers;
    /// Where the questionnaire's quota counts the interview.
    CQuota::Category category;
};

/// The questionnaire's quota, with these interviews counted as completes, in its XML form.
CString CountedQuota(const CQuestionnaire& survey, const std::vector<CQuota::Category>& completes);

/// Names the first line in which two transcripts differ.
testing::AssertionResult SameTranscript(const Transcript& met, const Transcript& expected);

/// Walks a prepared copy entry by entry in a language, giving at each stop an answer that a generator seeded with
/// `seed` chooses from what the question allows.
Transcript WalkAsRespondent(const CQuestionnaire& prepared, uint32_t seed, int32_t language);

/// The same through a web host: each page as the host sent it, and the answers of the interview it kept.
Transcript ServeToRespondent(const CQuestionnaire& questionnaire, uint32_t seed, const CString& language);

// A browser at the web host, with one interview.

/// Starts the interview in a language and gives its first page.
CString StartOnTheWeb(MemoryHost& host, const CString& language);
/// Posts a form of the interview and gives the page that comes back.
CString Post(MemoryHost& host, const ParsedPage::Fields& fields);
/// Asks for the interview's page again, as a browser that comes back to it.
CString Revisit(MemoryHost& host);
bool IsFinalPage(const CString& page);
/// The fields of the page's entries, filled in as a respondent would whom `random` drives.
ParsedPage::Fields FillInEntries(const CString& page, const CMasqueSaisie& interview, std::mt19937& random);
/// The fields of the page itself, which answer no entry.
ParsedPage::Fields PageFields(const CString& page);
/// The entries whose fields a page holds: "3 4 ".
CString EntriesOnPage(const CString& page);

/// An answer in the form of InterviewWalker that the entry's question accepts, chosen by `random`.
CString RandomAnswer(const CMasqueSaisie& interview, int position, std::mt19937& random);

CString RandomText(std::mt19937& random);

/// The answer of an entry as it stands, with the text that the respondent typed in place of its code.
CString AnswerOf(const CMasqueSaisie& interview, int position);

/// "name=answer " for each question whose answer counts: answered, and not skipped or waiting to be asked again.
CString LiveAnswers(const CMasqueSaisie& interview);

}  // namespace velto
