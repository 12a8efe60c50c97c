/*
 * Runs a small HTTP server on a listening socket and one thread, which accepts a connection, reads
 * a whole request, records it, sends what the handler returns and closes the connection. The list
 * of requests is shared between that thread and the callers, so a mutex guards it. The public
 * class only forwards to the hidden listener, whose lifetime is that of the server.
 */
#include "support/loopback_http_server.h"

#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <sstream>
#include <system_error>
#include <thread>

namespace velto {

namespace {

constexpr std::string_view kEndOfHeaders = "\r\n\r\n";

// Appends what one read delivers, at most 16,384 bytes. False stands for both a closed connection
// and an error.
bool ReceiveMore(int connection, std::string& bytes)
{
    char buffer[16384];
    const ssize_t count = TEMP_FAILURE_RETRY(recv(connection, buffer, sizeof buffer, 0));
    if (count > 0)
        bytes.append(buffer, static_cast<size_t>(count));
    return count > 0;
}

void Send(int connection, std::string_view bytes)
{
    // Without MSG_NOSIGNAL, a client that has already hung up would raise SIGPIPE, which ends the
    // process by default.
    send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

ReceivedHttpRequest ParseHead(const std::string& head)
{
    ReceivedHttpRequest request;
    std::istringstream lines(head);
    std::string line;
    // Reads the method and the target; the rest of the request line, the protocol version, is
    // dropped.
    std::getline(lines >> request.method >> request.target, line);
    // Each line is read up to its CR, and the skipping of white space then removes the LF left
    // over. The last header has no CR, since the head was cut before it, and ends with the text.
    while (std::getline(lines >> std::ws, line, '\r')) {
        const size_t colon = line.find(':');
        // In "Host: a" the colon is at 4 and the value starts at 6. A header with nothing but
        // blanks behind the colon gets an empty value.
        const size_t value = line.find_first_not_of(' ', colon + 1);
        request.headers.emplace_back(line.substr(0, colon), value == line.npos ? "" : line.substr(value));
    }
    return request;
}

std::optional<ReceivedHttpRequest> ReceiveRequest(int connection)
{
    std::string bytes;
    while (bytes.find(kEndOfHeaders) == bytes.npos) {
        // A TLS greeting would never reach the end of its headers.
        if (!ReceiveMore(connection, bytes) || !IsAsciiLetter(bytes.front()))
            return std::nullopt;
    }
    const size_t headSize = bytes.find(kEndOfHeaders);
    ReceivedHttpRequest request = ParseHead(bytes.substr(0, headSize));
    // The last read may already have brought some of the body, so these bytes count towards its
    // length.
    request.body = bytes.substr(headSize + kEndOfHeaders.size());
    // A client that sends Expect may hold back the body until it gets this interim answer, so it
    // must go out before the loop below waits for more.
    if (!request.Header("Expect").empty())
        Send(connection, "HTTP/1.1 100 Continue\r\n\r\n");
    // A missing length is read as 0, and the loop is then skipped.
    const size_t bodySize = std::strtoul(request.Header("Content-Length").c_str(), nullptr, 10);
    while (request.body.size() < bodySize) {
        if (!ReceiveMore(connection, request.body))
            return std::nullopt;
    }
    return request;
}

}  // namespace

std::string ReceivedHttpRequest::Header(std::string_view name) const
{
    for (const auto& header : headers) {
        if (strcasecmp(header.first.c_str(), std::string(name).c_str()) == 0)
            return header.second;
    }
    return {};
}

std::string HttpResponseBytes(int status, std::string_view body, std::string_view headerLines)
{
    std::ostringstream bytes;
    // The length counts bytes: the body "ok" gives "Content-Length: 2". The connection is
    // announced as closing because the server reads one request from each.
    bytes << "HTTP/1.1 " << status << " Status\r\n"
          << headerLines << "Content-Length: " << body.size() << "\r\nConnection: close\r\n\r\n"
          << body;
    return bytes.str();
}

class CLoopbackHttpServer::CListener {
public:
    explicit CListener(Handler handler) : m_handler(std::move(handler))
    {
        // A proxy named in the environment must not come between the client and this server.
        [[maybe_unused]] static const int noProxy = setenv("no_proxy", "127.0.0.1", 1);

        // The port is left at 0, so the system picks a free one at bind, and getsockname reads it
        // back into the address.
        sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
        auto* generic = reinterpret_cast<sockaddr*>(&address);
        socklen_t size = sizeof address;
        if (bind(m_socket, generic, size) != 0 || listen(m_socket, SOMAXCONN) != 0 ||
            getsockname(m_socket, generic, &size) != 0)
            throw std::system_error(errno, std::generic_category(), "Cannot listen on the loopback address");
        m_port = ntohs(address.sin_port);
        // Started last, when the socket listens and the port is known.
        m_thread = std::thread([this] { Serve(); });
    }

    ~CListener()
    {
        // The order matters: the shutdown wakes the thread from its blocked accept, the join waits
        // for a request in progress, and only then may the descriptor be closed, as the thread no
        // longer uses it.
        shutdown(m_socket, SHUT_RDWR);
        m_thread.join();
        close(m_socket);
    }

    int Port() const { return m_port; }

    std::vector<ReceivedHttpRequest> Requests() const
    {
        const std::lock_guard lock(m_mutex);
        // Returns a copy made under the lock, so the caller can read it while further requests
        // arrive.
        return m_requests;
    }

private:
    void Serve()
    {
        int connection = -1;
        while ((connection = TEMP_FAILURE_RETRY(accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC))) >= 0) {
            if (const std::optional<ReceivedHttpRequest> request = ReceiveRequest(connection)) {
                Record(*request);
                Send(connection, m_handler(*request));
            }
            close(connection);
        }
    }

    void Record(const ReceivedHttpRequest& request)
    {
        const std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
    }

    const Handler m_handler;
    const int m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::vector<ReceivedHttpRequest> m_requests;
    std::thread m_thread;
};

CLoopbackHttpServer::CLoopbackHttpServer(Handler handler) : m_listener(std::make_unique<CListener>(std::move(handler)))
{}

// Defined here, where CListener is complete, as the unique pointer needs the full type to delete
// it.
CLoopbackHttpServer::~CLoopbackHttpServer() = default;

CString CLoopbackHttpServer::Url(std::u16string_view target) const
{
    return Formatted(u"http://127.0.0.1:%d%s", m_listener->Port(), target);
}

std::vector<ReceivedHttpRequest> CLoopbackHttpServer::Requests() const
{
    return m_listener->Requests();
}

}  // namespace velto
