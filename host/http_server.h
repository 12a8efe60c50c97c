#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

namespace velto::host {

namespace http = boost::beast::http;
using HttpRequest = http::request<http::string_body>;
using HttpResponse = http::response<http::string_body>;

/// The threads that run the handler. A thread that waits for the disk, as a save waits for the flush that it shares
/// with others, gives its place to another meanwhile, so that the requests that need no flush go on and the saves that
/// wait together grow with the load; there are never more than `most` threads.
class HandlerPool {
public:
    HandlerPool(size_t threads, size_t most);
    ~HandlerPool();
    HandlerPool(const HandlerPool&) = delete;
    HandlerPool& operator=(const HandlerPool&) = delete;

    void Post(std::function<void()> task);
    /// Runs what was posted, then ends the threads. Nothing may be posted once it has returned.
    void Join();

    /// Marks the calling thread, for as long as it lives, as waiting for the disk. Nothing on a thread of no pool.
    class Waiting {
    public:
        Waiting();
        ~Waiting();
        Waiting(const Waiting&) = delete;
        Waiting& operator=(const Waiting&) = delete;

    private:
        HandlerPool* m_pool;
    };

private:
    void Run();
    /// Under the lock: a thread more, when tasks wait, none is idle and fewer than the threads asked for are working.
    void AddThreadIfShort();

    const size_t m_threads;
    const size_t m_most;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::thread> m_running;
    size_t m_idle = 0;
    size_t m_waiting = 0;
    bool m_joining = false;
};

struct HttpLimits {
    uint64_t maxBodyBytes;
    uint32_t maxHeaderBytes;
    /// For a request to arrive, counted from the end of the one before, and for an answer to leave.
    std::chrono::seconds timeout;
};

/// HTTP/1.1 with keep-alive. A few threads move the bytes of all connections, and a pool of others runs the handler,
/// which may wait; a connection that waits for its next request holds neither. A request that breaks a limit is
/// answered by the server itself, and its connection closed.
///
/// Connections take file descriptors, and so do the handler's saves. The server holds fewer connections than the
/// process may have descriptors (`GetMaxConnections`): a new one beyond that closes the one that has waited longest
/// for its next request, or is refused while every connection has a request under way. So idle connections never
/// take the descriptors that a save needs.
class HttpServer {
public:
    /// Runs on a thread of the pool, for one request at a time per connection. The peer is its IP address.
    using Handler = std::function<HttpResponse(const HttpRequest& request, const std::string& peer)>;

    HttpServer(HttpLimits limits, int handlerThreads);
    ~HttpServer();

    /// False, with the reason, when the address cannot be listened on.
    bool Listen(const std::string& address, uint16_t port, std::string& error);
    uint16_t GetPort() const;
    /// From the process's limit of descriptors, when the server is made.
    size_t GetMaxConnections() const { return m_maxConnections; }
    /// Before serving.
    void SetHandler(Handler handler) { m_handler = std::move(handler); }

    /// Serves until SIGTERM or SIGINT, then answers the requests under way and returns.
    void ServeUntilSignal(int networkThreads);

private:
    class Session;

    void Accept();
    void OnAccept(boost::system::error_code error, boost::asio::ip::tcp::socket socket);
    /// Whether a new connection may be held: below the maximum, or once the longest idle one is closing.
    bool MakeRoom();
    void BeginStop();
    HttpResponse Handle(const HttpRequest& request, const std::string& peer) const;

    const HttpLimits m_limits;
    Handler m_handler;
    const size_t m_maxConnections;
    // Before the network, whose end destroys the sessions that are left.
    std::mutex m_sessionsLock;
    /// Every connection held, by its session.
    std::unordered_map<const Session*, std::weak_ptr<Session>> m_sessions;
    boost::asio::io_context m_network;
    HandlerPool m_handlers;
    boost::asio::ip::tcp::acceptor m_acceptor;
    /// Filled by the accept under way: one at a time.
    boost::asio::ip::tcp::endpoint m_acceptedPeer;
    /// For an accept that failed for want of descriptors.
    boost::asio::steady_timer m_acceptPause;
    std::atomic<bool> m_stopping = false;
    /// Requests read and not yet answered.
    std::atomic<int> m_underWay = 0;
    std::thread m_stopper;
};

/// The headers of every answer that the host makes itself: no caching, no guessing of types, no address of the
/// interview sent to other sites.
void SetFixedHeaders(HttpResponse& response);

/// A small page of plain text.
HttpResponse PlainResponse(http::status status, std::string_view text);

}  // namespace velto::host
