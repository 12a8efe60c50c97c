/*
 * Builds the texts with which a request is refused and sends them as HTML, JSON or JavaScript.
 * GetErrorText turns a code and a detail into one sentence; the JSON and JavaScript methods escape
 * that sentence for the string it lands in, and each format ends in the host's SendResponse. An
 * unavailable questionnaire has a path of its own: a redirect if an error page is named, otherwise
 * the HTML page.
 */
#include "web-server/http_output_virtual.h"

#include "foundation/json_parser.h"
#include "web-pages/internet_options.h"

namespace velto {
namespace {

/// A "%s" takes the detail.
constexpr struct {
    uint32_t code;
    std::u16string_view text;
} kRequestErrors[] = {
    {ServerError::Unknown, u"Unknown error %s"},
    {ServerError::NoInput, u"No input parameter"},
    {ServerError::NoAction, u"No action parameter"},
    {ServerError::NoQuestionnaire, u"No questionnaire parameter"},
    {ServerError::TooManyParameters, u"Too many parameters"},
    {ServerError::NotEnoughParameters, u"Not enough parameters"},
    {ServerError::ParameterMissing, u"Parameter missing"},
    {ServerError::ExpectedInput, u"Expected input parameter"},
    {ServerError::IncorrectParameter, u"Incorrect parameter"},
    {ServerError::NotImplemented, u"Message '%s' non implemented in this version"},
};

bool IsReasonForUnavailability(uint32_t code)
{
    // The gaps matter: 106 to 108 and 110 get the "unexpected error" text, while 105 and 111 get
    // "is not available".
    return (code >= 101 && code <= 105) || code == 109 || (code >= 111 && code <= 123);
}

/// A line break in a redirect address would begin a header of the sender's choice.
CString EncodeControlCharacters(std::u16string_view url)
{
    constexpr char16_t kDelete = 0x7F;
    CString encoded;
    for (const char16_t unit : url) {
        // A carriage return becomes %0D and a tab %09. Every other unit passes unchanged, a
        // percent sign included, so an address that is already encoded is not encoded twice.
        if (unit < u' ' || unit == kDelete)
            encoded.AppendFormat(u"%%%02X", static_cast<int>(unit));
        else
            encoded += unit;
    }
    return encoded;
}

}  // namespace

void CHttpOutputVirtual::ShowMessage(const CString& text)
{
    ShowHTMLPage(Formatted(u"<html><body>%s</body></html>", text));
}

CString CHttpOutputVirtual::GetErrorText(uint32_t code, const CString& detail)
{
    // The table goes first; only a code without a row here is read as a questionnaire's reason. A
    // text without %s drops the detail.
    for (const auto& error : kRequestErrors) {
        if (error.code == code)
            return Formatted(error.text, detail);
    }
    return Formatted(IsReasonForUnavailability(code) ? u"Questionnaire '%s' is not available - reason (%u)"
                                                     : u"Questionnaire '%s' unexpected error - reason (%u)",
                     detail, code);
}

void CHttpOutputVirtual::ShowGeneralErrorPage(uint32_t code, const CString& detail)
{
    ShowMessage(GetErrorText(code, detail));
}

void CHttpOutputVirtual::ShowGeneralErrorInJson(uint32_t code, const CString& detail)
{
    // Escaping comes after the detail is filled in, so a quote in the detail cannot end the JSON
    // string.
    SendJson(Formatted(u"{\"message\":\"%s\", \"success\" : false}",
                       CJSONParser::EscapeJSONString(GetErrorText(code, detail))));
}

void CHttpOutputVirtual::ShowGeneralErrorInJavascript(uint32_t code, const CString& detail)
{
    RunJavaScript(
        Formatted(u"alert(\"%s\");", CInternetOptions::FormatStringForXHTML(GetErrorText(code, detail), false)));
}

void CHttpOutputVirtual::ShowGeneralError(OutputFormat format, uint32_t code)
{
    // With an empty detail, NotImplemented reads "Message '' non implemented in this version".
    switch (format) {
    case OutputFormat::Html: return ShowGeneralErrorPage(code, {});
    case OutputFormat::Json: return ShowGeneralErrorInJson(code, {});
    case OutputFormat::JavaScript: return ShowGeneralErrorInJavascript(code, {});
    }
}

void CHttpOutputVirtual::RedirectToErrorPage(const CString& errorPage, const CString& surveyName, int code,
                                             const CString& identifier)
{
    Redirect(EncodeControlCharacters(
        Formatted(u"%s?Error=%d&SurveyName=%s&WVID=%s", errorPage, code, surveyName, identifier)));
}

void CHttpOutputVirtual::ShowErrorQuestionnaireUnavailable(const CString& surveyName, int code,
                                                           const CString& errorPage, const CString& identifier)
{
    // Escaped here because the page puts its detail into the HTML as it stands. A caller must pass
    // the raw name, or it is escaped twice.
    const CString name = MakeHTMLProof(surveyName);
    if (errorPage.IsEmpty())
        ShowGeneralErrorPage(static_cast<uint32_t>(code), name);
    else
        RedirectToErrorPage(errorPage, name, code, identifier);
}

CString CHttpOutputVirtual::MakeHTMLProof(std::u16string_view text)
{
    CString proof;
    // A single pass over the source keeps the ampersands of the entities written here from being
    // escaped again.
    for (const char16_t unit : text) {
        switch (unit) {
        case u'"': proof += u"&quot;"; break;
        case u'&': proof += u"&amp;"; break;
        case u'\'': proof += u"&#x27;"; break;
        case u'/': proof += u"&#x2F;"; break;
        case u'<': proof += u"&lt;"; break;
        case u'>': proof += u"&gt;"; break;
        default: proof += unit;
        }
    }
    return proof;
}

}  // namespace velto
