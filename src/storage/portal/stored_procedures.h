#pragma once

#include "platform/database/ado_connection.h"

// The portal database's three procedures. SQL Server has its own, which are called by name; for the other engines
// their work is done here. Failures throw CDatabaseError.

namespace velto {

/// Adds a row to [Captions] for each Caption element of the document.
void InsertCaptionsByXml(const ConnectionPtr& connection, const CString& document);
/// Adds a row to [Translations] for each Translation element.
void InsertTranslationsByXml(const ConnectionPtr& connection, const CString& document);
/// Removes all that belongs to a survey, and with `withSurveyRow` the survey itself. Libraries stay.
void HardDeleteSurveyRows(const ConnectionPtr& connection, int32_t surveyId, bool withSurveyRow);

}  // namespace velto
