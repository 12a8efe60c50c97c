#pragma once

#include <vector>

#include "interview/masque_saisie.h"

namespace velto {

/// An interview that keeps the reports meant for a debugger, so that the host can read them after a request.
class CMasqueSaisieErrorStoring : public CMasqueSaisie {
public:
    /// Hosts see the numbers.
    enum class ErrorKind : int {
        Script = 0,
        ShortcutInScript = 1,
        ShortcutInCaption = 2,
        MissingProperty = 3,
        MissingContent = 4,
        InfiniteLoop = 5,
        ScriptRunTime = 6,
        InvalidLanguage = 7,
        InvalidVersion = 8,
        StartQuery = 9,
        Import = 10,
        InlineScript = 11,
        InvalidQuotaString = 12,
    };

    struct CErrorInfo {
        ErrorKind kind = ErrorKind::Script;
        /// For a database error the query, with the error's own text as the detail.
        CString text = {};
        CString detail = {};
        /// A script's error code, and where in the text a compilation failed.
        int code = -1;
        int start = -1;
        int length = -1;
    };

    explicit CMasqueSaisieErrorStoring(const CQuestionnaire* questionnaire) : CMasqueSaisie(questionnaire) {}

    /// In the order of their reports. Nothing empties them.
    const std::vector<CErrorInfo>& GetErrors() const { return m_errors; }

    CString GetApplicationName() const override { return u"marvolt"; }
    using CMasqueSaisie::UpdateResourcePath;
    void UpdateResourcePath(const CDOMElement* /*page*/) override { UpdateResourcePath(); }

    void SendScriptErrorToDebug(const CString& script, int error, int start, int length) const override;
    void SendInlineScriptErrorToDebug(const CString& caption, int error, int start, int length, int position,
                                      const CInternetPageState* state) const override;
    void SendShortcutErrorInScriptToDebug(const CString& text, const CString& detail) const override;
    void SendShortcutErrorInCaptionToDebug(const CString& name) const override;
    void SendMissingPropertyToDebug(const CString& name) const override;
    void SendMissingContentToDebug(const CString& name) const override;
    void SendInfiniteLoopToDebug(const CString& text) const override;
    void SendScriptRunTimeErrorToDebug(const CString& text, int error) const override;
    void SendInvalidLanguage(const CString& text) const override;
    void SendInvalidVersion(const CString& text) const override;
    void SendInvalidQuotaString(const CString& text) const override;
    void SendODBCErrorStartQueryToDebug(const CString& error, const CString& query) const override;
    void SendODBCErrorImportToDebug(const CString& error, const CString& query) const override;

protected:
    void SetIsCreated(bool created) { m_created = created; }

private:
    mutable std::vector<CErrorInfo> m_errors;
};

}  // namespace velto
