#pragma once

#include <map>

#include "storage/portal/question_records.h"

// What the rows of [Questions], [QuestionSettings] and [Responses] mean, in both directions. Where a row stands in its
// tree, and its stamps, are the caller's.

namespace velto {

class CModalite;
class CQuestion;
class CQuestionnaire;

using QuestionSettings = std::map<CString, CString>;

void ReadQuestionColumns(const CTblQuestionsPortal& row, CQuestion& question);
/// Sets only that one of [DecimalPrecision] and [ArrayColumnsCount] which the question's type uses.
void WriteQuestionColumns(const CQuestion& question, CTblQuestionsPortal& row);

/// Unknown names, and values that do not parse, are ignored.
void FromPortalQuestionSettings(const QuestionSettings& settings, CQuestion& question);
/// Enters the settings that differ from their defaults.
void ToPortalQuestionSettings(const CQuestion& question, QuestionSettings& settings);

/// Without [ResourceId], which takes the questionnaire's resources.
void ReadResponseColumns(const CTblResponsesPortal& row, CModalite& response);
void WriteResponseColumns(const CModalite& response, CTblResponsesPortal& row);

}  // namespace velto
