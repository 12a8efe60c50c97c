#pragma once

#include <string>
#include <vector>

#include "http_server.h"
#include "web-server/http_input_virtual.h"
#include "web-server/http_output_virtual.h"

namespace velto::host {

/// A text of one unit for each byte, which is how the library's parser takes a query or a form.
CString BytesAsText(std::string_view bytes);

/// One HTTP request as the library reads it. The parameters are those of the form body, then of the query, so that
/// the "Action" of a posted form wins over the one in the address that the form posts to.
class HostRequest final : public CHttpInputVirtual {
public:
    /// `client` is the address the library is told, and `forwarded` whether a trusted proxy named it.
    HostRequest(const HttpRequest& request, CString client, bool forwarded, CString serverName);

    CIsapiParameter& GetRequestParameters() override { return m_parameters; }
    CString GetClientAddress(bool& loadBalancer) override;
    CString GetRequestHeader(const CString& name) override;
    CString GetServerVariable(const CString& name) override;
    CString GetQueryString() override { return BytesAsText(m_query); }

    /// Empty when the request carries no such cookie.
    std::string GetCookie(std::string_view name) const;

private:
    const HttpRequest& m_request;
    std::string m_path;
    std::string m_query;
    /// Answers are kept as typed: every page escapes what it pipes, so taking out "<" and ">" here would only lose
    /// what a respondent wrote.
    CIsapiParameter m_parameters{false};
    const CString m_client;
    const bool m_forwarded;
    const CString m_serverName;
};

/// The answer to one request, held until the library has returned, so that the host may still replace it: by a save
/// that fails, for instance. Only the last answer counts.
class HostResponse final : public CHttpOutputVirtual {
public:
    void SetResponseHeader(const std::string& header) override { m_headerText = header; }
    const char* GetResponseHeader() override { return m_headerText.c_str(); }
    void Redirect(const CString& url) override;
    void SendResponse(OutputFormat format, const CString& body, int status) override;

    bool HasAnswer() const { return m_kind != Kind::None; }
    bool IsRedirect() const { return m_kind == Kind::Redirect; }
    /// Its Set-Cookie line.
    void AddCookie(std::string cookie) { m_cookies.push_back(std::move(cookie)); }

    HttpResponse ToHttp() const;

private:
    enum class Kind { None, Body, Redirect };

    Kind m_kind = Kind::None;
    OutputFormat m_format = OutputFormat::Html;
    int m_status = kStatusOk;
    std::string m_body;
    std::string m_location;
    /// What the library keeps with a page that it replays. It is not sent: the host's own headers stay apart.
    std::string m_headerText;
    std::vector<std::string> m_cookies;
};

}  // namespace velto::host
