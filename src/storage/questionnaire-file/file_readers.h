#pragma once

#include <memory>

#include "platform/database/ado_connection.h"

// The readers that the ADO store and the read-only ODBC store share. Failures throw CDatabaseError.

namespace velto {

class CEcran;
class CElement;
class CModalite;
class CQuestion;
class CQuestionnaire;
class CTblEcranOdbc;
class CTblElementOdbc;
class CTblModaliteOdbc;
class CTblQuestionCaptionOdbc;
class CTblQuestionOdbc;
class CTblResponseCaptionOdbc;

/// How much of a row is read. The read-only store leaves out most of what later file versions added.
enum class Coverage { Basic, Full };

// ---- Whole tables ----

/// False when the table has no row.
bool ReadPropertyTable(const ConnectionPtr& connection, CQuestionnaire& questionnaire);
void ReadLanguageTable(const ConnectionPtr& connection, CQuestionnaire& questionnaire, Coverage coverage);
void ReadRoutingTable(const ConnectionPtr& connection, CQuestionnaire& questionnaire, Coverage coverage);
void ReadErrorMessageTable(const ConnectionPtr& connection, CQuestionnaire& questionnaire);
void ReadScreenGroupTable(const ConnectionPtr& connection, CQuestionnaire& questionnaire, Coverage coverage);
void ReadScreenTable(const ConnectionPtr& connection, CQuestionnaire& questionnaire, Coverage coverage);

// ---- Single rows ----

std::unique_ptr<CQuestion> QuestionFromRow(const CTblQuestionOdbc& row, const CQuestionnaire& questionnaire,
                                           Coverage coverage);
std::unique_ptr<CModalite> ResponseFromRow(const CTblModaliteOdbc& row, const CQuestionnaire& questionnaire,
                                           Coverage coverage);
std::unique_ptr<CEcran> ScreenFromRow(const CTblEcranOdbc& row, const CQuestionnaire& questionnaire, Coverage coverage);
std::unique_ptr<CElement> ElementFromRow(const CTblElementOdbc& row, const CQuestionnaire& questionnaire,
                                         Coverage coverage);
void ReadCaptionRow(const CTblQuestionCaptionOdbc& row, CQuestion& question);
void ReadCaptionRow(const CTblResponseCaptionOdbc& row, CModalite& response);

}  // namespace velto
