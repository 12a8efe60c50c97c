#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/string.h"

namespace velto {

struct ReceivedHttpRequest {
    std::string method;
    std::string target;  ///< The path and the query.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    /// The value of the first header of that name, in any case; empty when there is none.
    std::string Header(std::string_view name) const;
};

/// The bytes of a response with a known length. Each of `headerLines` ends in CR LF.
std::string HttpResponseBytes(int status, std::string_view body, std::string_view headerLines = {});

/// A real HTTP server on a free port of the loopback address. It serves one request for each connection, one
/// connection at a time, on a thread of its own, and stops when it is destroyed.
class CLoopbackHttpServer {
public:
    /// Gives the exact bytes to answer with; none drops the connection. Runs on the server's thread.
    using Handler = std::function<std::string(const ReceivedHttpRequest&)>;

    explicit CLoopbackHttpServer(Handler handler);
    ~CLoopbackHttpServer();

    /// "http://127.0.0.1:port" followed by the target.
    CString Url(std::u16string_view target = u"/") const;

    /// Every request so far, in order of arrival. A request is listed before it is answered.
    std::vector<ReceivedHttpRequest> Requests() const;

private:
    class CListener;

    std::unique_ptr<CListener> m_listener;
};

}  // namespace velto
