#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/string.h"
#include "platform/tick_count.h"
#include "web-server/server_codes.h"

namespace velto {

/// The response to one HTTP request. The library answers each request once, by SendResponse or by Redirect. Its error
/// answers have the status 200 like any other.
class CHttpOutputVirtual {
public:
    enum class OutputFormat : int { Html = 0, Json = 1, JavaScript = 2 };

    static constexpr int kStatusOk = 200;

    // ---- What the host supplies ----

    /// The header text travels with a cached page: it is read when the page is stored, and set when it is replayed to
    /// a response that has a header text of its own. The getter may give null.
    virtual void SetResponseHeader(const std::string& header) = 0;
    virtual const char* GetResponseHeader() = 0;
    virtual void Redirect(const CString& url) = 0;
    virtual void SendResponse(OutputFormat format, const CString& body, int status) = 0;

    // ---- Answers ----

    void ShowHTMLPage(const CString& page) { SendResponse(OutputFormat::Html, page, kStatusOk); }
    void RunJavaScript(const CString& script) { SendResponse(OutputFormat::JavaScript, script, kStatusOk); }
    void SendJson(const CString& json) { SendResponse(OutputFormat::Json, json, kStatusOk); }
    /// A bare page around a text, which is HTML.
    virtual void ShowMessage(const CString& text);

    // ---- Errors, by ServerError code. Some texts name a survey or a detail; only the page leaves it unescaped. ----

    virtual CString GetErrorText(uint32_t code, const CString& detail);
    virtual void ShowGeneralErrorPage(uint32_t code, const CString& detail);
    void ShowGeneralErrorInJson(uint32_t code, const CString& detail);
    void ShowGeneralErrorInJavascript(uint32_t code, const CString& detail);
    /// Whichever of the three the format names, without a detail.
    void ShowGeneralError(OutputFormat format, uint32_t code);
    void ReportMissingOutputVirtual() { ShowGeneralErrorPage(ServerError::NoAction, {}); }
    /// Follows any address, so the host must vet one that comes from a request. Only control characters are encoded.
    void RedirectToErrorPage(const CString& errorPage, const CString& surveyName, int code, const CString& identifier);
    /// Redirects to the error page when one is named. The survey name is made safe for HTML either way.
    void ShowErrorQuestionnaireUnavailable(const CString& surveyName, int code, const CString& errorPage,
                                           const CString& identifier);

    /// Escapes & < > " ' and /.
    static CString MakeHTMLProof(std::u16string_view text);
    /// Milliseconds since the object was made.
    int32_t GetResponseDuration() const { return static_cast<int32_t>(GetTickCount64() - m_startTime); }

protected:
    CHttpOutputVirtual() = default;
    CHttpOutputVirtual(const CHttpOutputVirtual&) = default;
    CHttpOutputVirtual& operator=(const CHttpOutputVirtual&) = default;
    ~CHttpOutputVirtual() = default;

    /// For the host's own use; the library neither reads nor sets it.
    bool m_answered = false;

private:
    uint64_t m_startTime = GetTickCount64();
};

}  // namespace velto
