/*
 * Carries one HTTP exchange between the host's server and the library's input and output
 * interfaces. The constructor of HostRequest splits the target and parses the parameters once;
 * headers and cookies are looked up later in the request itself, which is held by reference and so
 * must outlive the object. In the other direction, Redirect and SendResponse store an answer, each
 * clearing what the other left, and ToHttp builds the message from whichever came last.
 */
#include "web_exchange.h"

#include <algorithm>

#include "platform/encoding.h"

namespace velto::host {

CString BytesAsText(std::string_view bytes)
{
    std::u16string text(bytes.size(), u'\0');
    // The cast keeps a high byte positive: where char is signed, 0xE9 would otherwise widen to
    // 0xFFE9 instead of 0x00E9.
    for (size_t index = 0; index < bytes.size(); ++index)
        text[index] = static_cast<uint8_t>(bytes[index]);
    return CString(text);
}

HostRequest::HostRequest(const HttpRequest& request, CString client, bool forwarded, CString serverName)
    : m_request(request), m_client(std::move(client)), m_forwarded(forwarded), m_serverName(std::move(serverName))
{
    const std::string_view target = request.target();
    const size_t question = target.find('?');
    // Without a question mark the count is npos, so the whole target is the path. Only the first
    // one splits: "/a?b=1?c" gives "/a" and "b=1?c".
    m_path = target.substr(0, question);
    if (question != std::string_view::npos)
        m_query = target.substr(question + 1);

    const std::string_view type = request[http::field::content_type];
    // A body that begins with a brace counts as JSON whatever type it declares, and is then not
    // parsed for parameters.
    if (type.starts_with("application/json") || request.body().starts_with('{'))
        m_body = FromUtf8(request.body());
    else if (request.method() == http::verb::post)
        m_parameters.Parse(BytesAsText(request.body()));
    m_parameters.Parse(BytesAsText(m_query));
}

CString HostRequest::GetClientAddress(bool& loadBalancer)
{
    loadBalancer = m_forwarded;
    return m_client;
}

CString HostRequest::GetRequestHeader(const CString& name)
{
    return BytesAsText(m_request[ToUtf8(name)]);
}

CString HostRequest::GetServerVariable(const CString& name)
{
    if (name == u"SERVER_NAME")
        return m_serverName;
    if (name == u"URL")
        return BytesAsText(m_path);
    if (name == u"QUERY_STRING")
        return BytesAsText(m_query);
    if (name == u"REMOTE_ADDR")
        return m_client;
    return {};
}

std::string HostRequest::GetCookie(std::string_view name) const
{
    const std::string_view header = m_request[http::field::cookie];
    size_t start = 0;
    while (start < header.size()) {
        size_t end = header.find(';', start);
        if (end == std::string_view::npos)
            end = header.size();
        std::string_view pair = header.substr(start, end - start);
        while (pair.starts_with(' '))
            pair.remove_prefix(1);
        // The size test comes first so that the index stays inside the pair, and the "=" test
        // makes a search for "id" pass over "id2=5".
        if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == '=')
            return std::string(pair.substr(name.size() + 1));
        start = end + 1;
    }
    return {};
}

void HostResponse::Redirect(const CString& url)
{
    m_kind = Kind::Redirect;
    m_location = ToUtf8(url);
    m_body.clear();
}

void HostResponse::SendResponse(OutputFormat format, const CString& body, int status)
{
    m_kind = Kind::Body;
    m_format = format;
    m_status = status;
    m_body = ToUtf8(body);
    m_location.clear();
}

HttpResponse HostResponse::ToHttp() const
{
    HttpResponse response;
    SetFixedHeaders(response);
    // A line break in the location would end its header line early. The cast matters for bytes
    // from 0x80 up, which a signed char would count as below 0x20.
    const bool safeLocation = std::none_of(m_location.begin(), m_location.end(), [](char character) {
        return static_cast<uint8_t>(character) < 0x20 || character == 0x7F;
    });
    if (m_kind == Kind::Redirect && !safeLocation) {
        response.result(http::status::internal_server_error);
        response.set(http::field::content_type, "text/plain; charset=utf-8");
        response.body() = "The answer cannot be sent.\n";
    } else if (m_kind == Kind::Redirect) {
        // 303 makes the browser fetch the new address with GET, even after a posted form.
        response.result(http::status::see_other);
        response.set(http::field::location, m_location);
        response.set(http::field::content_type, "text/plain; charset=utf-8");
    } else {
        response.result(static_cast<unsigned>(m_status));
        static constexpr const char* kTypes[] = {"text/html; charset=utf-8", "application/json; charset=utf-8",
                                                 "text/javascript; charset=utf-8"};
        response.set(http::field::content_type, kTypes[static_cast<int>(m_format)]);
        response.body() = m_body;
    }
    // Inserted rather than set, because set would replace the cookie before it.
    for (const std::string& cookie : m_cookies)
        response.insert(http::field::set_cookie, cookie);
    return response;
}

}  // namespace velto::host
