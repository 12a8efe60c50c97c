/*
 * Builds the query strings and URLs that lead to an interview's pages and files, and passes script
 * errors on to the survey's log. The DoInterview and GoTo addresses both take the survey and the
 * password from AddressQuery, so they name the interview alike. The error overrides call the base
 * class first and then the survey, with the question that the error belongs to. Text that goes
 * into an address passes through UrlEncoded.
 */
#include "host_interview.h"

#include "model/media_resource.h"
#include "model/question.h"
#include "platform/encoding.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"
#include "survey_catalog.h"
#include "web-server/server_codes.h"

namespace velto::host {

// Works on the UTF-8 bytes, not on the UTF-16 units, so one character can give several escapes:
// "é" is the bytes C3 A9 and becomes "%C3%A9", while a space becomes "%20".
CString UrlEncoded(std::u16string_view text)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    CString encoded;
    for (const char byte : ToUtf8(text)) {
        // Unsigned, since a plain char may be negative from 0x80 up, and the shift below would
        // then index outside kDigits.
        const auto unit = static_cast<uint8_t>(byte);
        if ((unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z') || (unit >= '0' && unit <= '9') ||
            unit == '-' || unit == '_' || unit == '.' || unit == '~') {
            encoded += static_cast<char16_t>(unit);
        } else {
            encoded += u'%';
            encoded += static_cast<char16_t>(kDigits[unit >> 4]);
            encoded += static_cast<char16_t>(kDigits[unit & 15]);
        }
    }
    return encoded;
}

// m_survey is a reference, so the survey has to outlive the interview.
HostInterview::HostInterview(const HostSurvey& survey, int32_t number)
    : CHttpMasqueSaisie(&survey, number), m_survey(survey)
{
    SetRecordedBodyLimit(survey.GetRecordedBodyLimit());
}

CString HostInterview::GetLogDescription() const
{
    // The password would open the interview, so it never reaches a log.
    return m_survey.GetSurveyName() + u" #" + FromUtf8(std::to_string(GetSeed()));
}

CString HostInterview::GenerateEndedPage() const
{
    return m_askedByItsRespondent ? GenerateFinalPage() : CHttpMasqueSaisie::GenerateEndedPage();
}

CString HostInterview::AddressQuery() const
{
    // Has no leading "&", as the callers put it after their own parameters.
    return u"Survey=" + UrlEncoded(m_survey.GetSurveyUrlValue()) + u"&Intvw=" + UrlEncoded(GetPassword());
}

CString HostInterview::GetDoInterviewQuery(CHttpInputVirtual&, CHttpOutputVirtual&) const
{
    return u"Action=DoInterview&" + AddressQuery();
}

CString HostInterview::GetGotoURL(int position) const
{
    // GoTo believes a position only while it still holds the question of that shortcut.
    const CQuestion* question = GetQuestionParNroReponse(position);
    return FromUtf8(m_survey.GetBaseUrl()) + kExtensionPath + u"?Action=GoTo&" + AddressQuery() + u"&Position=" +
           FromUtf8(std::to_string(position)) + u"&shortcut=" + UrlEncoded(question ? question->GetShortcut() : u"");
}

void HostInterview::SendInlineScriptErrorToDebug(const CString& caption, int error, int start, int length, int position,
                                                 const CInternetPageState* state) const
{
    CHttpMasqueSaisie::SendInlineScriptErrorToDebug(caption, error, start, length, position, state);
    // The caller gives the position here; the two overrides below have only the active answer to
    // go by.
    m_survey.LogCaptionScriptError(GetQuestionParNroReponse(position), error, start);
}

void HostInterview::SendScriptErrorToDebug(const CString& script, int error, int start, int length) const
{
    CHttpMasqueSaisie::SendScriptErrorToDebug(script, error, start, length);
    m_survey.LogScriptError(GetQuestionParNroReponse(GetReponseActive()), script, error, start);
}

void HostInterview::SendShortcutErrorInCaptionToDebug(const CString& name) const
{
    CHttpMasqueSaisie::SendShortcutErrorInCaptionToDebug(name);
    m_survey.LogUnknownName(GetQuestionParNroReponse(GetReponseActive()), name);
}

void HostInterview::SendRoutingScriptErrorToDebug(const CFiltre& routing, const CString& script, int error, int start,
                                                  int length) const
{
    // Past this class's own SendScriptErrorToDebug, which would log it again with the current question.
    CHttpMasqueSaisie::SendScriptErrorToDebug(script, error, start, length);
    // Null from the start, so that a lookup that sets nothing passes on no question rather than a
    // stray pointer.
    const CQuestion* question = nullptr;
    GetQuestionnaire()->FindQuestionById(routing.GetCodeQuestionDepart(), question);
    m_survey.LogRoutingScriptError(question, routing.GetCodeFiltre(), script, error, start);
}

CString HostInterview::GetResourceUrl(int resource) const
{
    const CMediaResource& media = GetQuestionnaire()->GetResource(resource);
    CString path = media.GetPath();
    path.Replace(u'\\', u'/');
    if (media.IsStoredOutside())
        return path;
    CString url = FromUtf8(m_survey.GetBaseUrl()) + u"Resources";
    int start = 0;
    // Each part is escaped by itself, so the slashes between them survive: "img\my cat.png" gives
    // "Resources/img/my%20cat.png" after the base URL. The loop ends when Tokenize leaves start
    // negative.
    for (CString part = path.Tokenize(u"/", start); start >= 0; part = path.Tokenize(u"/", start))
        url += u'/' + UrlEncoded(part);
    return url;
}

}  // namespace velto::host
