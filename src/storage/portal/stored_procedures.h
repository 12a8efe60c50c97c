#pragma once

#include <vector>

#include "platform/database/ado_connection.h"

// The portal database's three procedures. SQL Server has its own, which are called by name; for the other engines
// their work is done here. Failures throw CDatabaseError.

namespace velto {

/// A row of [Translations].
struct Translation {
    int32_t captionId;
    int32_t languageId;
    CString text;
};

/// Adds a row to [Captions] for each Caption element of the document.
void InsertCaptionsByXml(const ConnectionPtr& connection, const CString& document);
/// Adds a row to [Translations] for each translation; SQL Server's procedure receives them as a TranslationsDocument.
void InsertTranslations(const ConnectionPtr& connection, const std::vector<Translation>& translations);
/// Each text is one or more CDATA sections. XML has no form for U+0000 or the other control characters but tab, line
/// feed and carriage return, which the document therefore holds as U+FFFD.
CString TranslationsDocument(const std::vector<Translation>& translations);
/// Removes all that belongs to a survey, and with `withSurveyRow` the survey itself. Libraries stay.
void HardDeleteSurveyRows(const ConnectionPtr& connection, int32_t surveyId, bool withSurveyRow);

}  // namespace velto
