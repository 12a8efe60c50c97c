#pragma once

#include <memory>
#include <string>

#include "web-server/http_masque_saisie.h"

namespace velto::host {

class HostSurvey;

/// The interview of one respondent under this host. Its password is its "Intvw" text, which its file does not hold.
class HostInterview final : public CHttpMasqueSaisie {
public:
    HostInterview(const HostSurvey& survey, int32_t number);

    const HostSurvey& GetSurvey() const { return m_survey; }

    CString GetLogDescription() const override;
    CString GetDoInterviewQuery(CHttpInputVirtual& request, CHttpOutputVirtual& response) const override;
    /// The host's own address of a question.
    CString GetGotoURL(int position) const override;
    /// The resources of the surveys are served below "Resources/".
    CString GetResourceUrl(int resource) const override;
    bool IsUsingPostRedirectGet() const override { return true; }
    /// Also tells the survey's author, through the host's log.
    void SendInlineScriptErrorToDebug(const CString& caption, int error, int start, int length, int position,
                                      const CInternetPageState* state) const override;
    /// These reach the host without the place of the text, which is then taken to be a text of the current question.
    void SendScriptErrorToDebug(const CString& script, int error, int start, int length) const override;
    void SendShortcutErrorInCaptionToDebug(const CString& name) const override;
    /// Told with the routing's own question rather than the current one.
    void SendRoutingScriptErrorToDebug(const CFiltre& routing, const CString& script, int error, int start,
                                       int length) const override;
    /// The browser that holds the session sees its final page again while the interview is in memory. Any other that
    /// has the address is shown the survey's page for completed interviews, since the final page may show answers.
    CString GenerateEndedPage() const override;

    /// The value of the cookie of the browser that holds the session; empty while none does.
    const std::string& GetSessionOwner() const { return m_sessionOwner; }
    void SetSessionOwner(std::string owner) { m_sessionOwner = std::move(owner); }
    /// For the request that holds the interview now.
    void SetAskedByItsRespondent(bool value) { m_askedByItsRespondent = value; }
    /// Whether the page that waits for the redirect was made for the browser that holds the session.
    bool IsCachedForItsBrowser() const { return m_cachedForItsBrowser; }
    void SetCachedForItsBrowser(bool value) { m_cachedForItsBrowser = value; }

    /// Whether its file holds its end. From then on nothing is written to that file again, whatever arrives.
    bool IsEndOnDisk() const { return m_endOnDisk; }
    void SetEndOnDisk(bool value) { m_endOnDisk = value; }

private:
    /// The query that names this interview: "Survey=...&Intvw=...".
    CString AddressQuery() const;

    const HostSurvey& m_survey;
    std::string m_sessionOwner;
    bool m_askedByItsRespondent = false;
    bool m_cachedForItsBrowser = true;
    bool m_endOnDisk = false;
};

using HostInterviewPtr = std::shared_ptr<HostInterview>;

/// Escapes all but letters, digits and "-_.~", as UTF-8.
CString UrlEncoded(std::u16string_view text);

}  // namespace velto::host
