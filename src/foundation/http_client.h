#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/object.h"
#include "platform/string.h"

namespace velto {

/// Names and values of header lines, in their order on the wire.
using HttpHeaders = std::vector<std::pair<CString, CString>>;

/// True for a text with CR, LF or NUL, which would end its line of a request early.
bool BreaksHttpLine(std::u16string_view text);

/// Makes one HTTP request at a time on the calling thread; separate clients may run on separate threads.
///
/// Only http and https are spoken, and a URL without a scheme means https. Redirects are followed, certificates are
/// verified and the usual proxy variables are honoured. The method, the URL and header lines travel in Windows-1252.
class CHTTPClient : public CObject {
public:
    /// The status handed to the callbacks when no response arrived.
    static constexpr int kNoResponse = -1;

    using ResponseCallback = void (*)(int status, const HttpHeaders& headers, const std::vector<char>& body,
                                      void* user);
    /// Receives the body decoded from UTF-8.
    using StringResponseCallback = void (*)(int status, const HttpHeaders& headers, const CString& body, void* user);

    CHTTPClient();
    ~CHTTPClient() override;

    /// The transfer library's process-wide state, prepared when the library is attached and released when it is
    /// detached. A client that still runs then, such as an asynchronous web-service call that the host cannot wait
    /// for, keeps the state until it ends, and the last such client releases it.
    static void AcquireGlobalState();
    static void ReleaseGlobalState();

    /// Each callback that is set runs once before Query returns, whatever the outcome, with the last response of a
    /// chain of redirects. Null clears it.
    void SetHTTPResponseCallback(ResponseCallback callback, void* user);
    void SetHTTPStringResponseCallback(StringResponseCallback callback, void* user);

    /// True when the transfer succeeded, whatever the HTTP status. Without a method the request is a GET. Nothing is
    /// sent when the method or a header holds CR, LF or NUL. A text body is sent as UTF-8.
    bool Query(const CString& url);
    bool Query(const CString& method, const CString& url);
    bool Query(const CString& url, const HttpHeaders& headers);
    bool Query(const CString& method, const CString& url, const HttpHeaders& headers);
    bool Query(const CString& method, const CString& url, const HttpHeaders& headers, const std::vector<char>& body);
    bool Query(const CString& method, const CString& url, const HttpHeaders& headers, const CString& body);

private:
    struct Request;

    bool Perform(const Request& request);

    std::unique_ptr<void, void (*)(void*)> m_handle;  ///< A libcurl easy handle; it keeps connections between queries.
    ResponseCallback m_responseCallback = nullptr;
    void* m_responseUser = nullptr;
    StringResponseCallback m_stringCallback = nullptr;
    void* m_stringUser = nullptr;
};

}  // namespace velto
