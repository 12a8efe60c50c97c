/*
 * Turns each debugger report into one record appended to a list that the object owns, with the
 * kind telling the reports apart. The methods are const and can still append because the list is
 * mutable. The records are filled by position, so their initialisers depend on the field order of
 * CErrorInfo.
 */
#include "interview/masque_saisie_error_storing.h"

namespace velto {

void CMasqueSaisieErrorStoring::SendScriptErrorToDebug(const CString& script, int error, int start, int length) const
{
    // The empty braces hold the place of the detail, so that the three numbers land in code, start
    // and length.
    m_errors.push_back({ErrorKind::Script, script, {}, error, start, length});
}

void CMasqueSaisieErrorStoring::SendInlineScriptErrorToDebug(const CString& caption, int error, int start, int length,
                                                             int /*position*/,
                                                             const CInternetPageState* /*state*/) const
{
    // The position and the page state are dropped, so a reader has only the caption to place the
    // error.
    m_errors.push_back({ErrorKind::InlineScript, caption, {}, error, start, length});
}

void CMasqueSaisieErrorStoring::SendShortcutErrorInScriptToDebug(const CString& text, const CString& detail) const
{
    m_errors.push_back({ErrorKind::ShortcutInScript, text, detail});
}

void CMasqueSaisieErrorStoring::SendShortcutErrorInCaptionToDebug(const CString& name) const
{
    // Fields left out keep their defaults: an empty detail, and -1 for code, start and length.
    m_errors.push_back({ErrorKind::ShortcutInCaption, name});
}

void CMasqueSaisieErrorStoring::SendMissingPropertyToDebug(const CString& name) const
{
    m_errors.push_back({ErrorKind::MissingProperty, name});
}

void CMasqueSaisieErrorStoring::SendMissingContentToDebug(const CString& name) const
{
    m_errors.push_back({ErrorKind::MissingContent, name});
}

void CMasqueSaisieErrorStoring::SendInfiniteLoopToDebug(const CString& text) const
{
    m_errors.push_back({ErrorKind::InfiniteLoop, text});
}

void CMasqueSaisieErrorStoring::SendScriptRunTimeErrorToDebug(const CString& text, int error) const
{
    // An error of 7 gives code 7, with start and length still -1.
    m_errors.push_back({ErrorKind::ScriptRunTime, text, {}, error});
}

void CMasqueSaisieErrorStoring::SendInvalidLanguage(const CString& text) const
{
    m_errors.push_back({ErrorKind::InvalidLanguage, text});
}

void CMasqueSaisieErrorStoring::SendInvalidVersion(const CString& text) const
{
    m_errors.push_back({ErrorKind::InvalidVersion, text});
}

void CMasqueSaisieErrorStoring::SendInvalidQuotaString(const CString& text) const
{
    m_errors.push_back({ErrorKind::InvalidQuotaString, text});
}

void CMasqueSaisieErrorStoring::SendODBCErrorStartQueryToDebug(const CString& error, const CString& query) const
{
    // The parameters arrive in the opposite order to the fields; both are strings, so a swap here
    // would still compile.
    m_errors.push_back({ErrorKind::StartQuery, query, error});
}

void CMasqueSaisieErrorStoring::SendODBCErrorImportToDebug(const CString& error, const CString& query) const
{
    m_errors.push_back({ErrorKind::Import, query, error});
}

}  // namespace velto
