/*
 * Accepts connections, reads requests on the network threads, runs the handler on a separate pool
 * and writes the answers back. A Session goes round from Read to OnRead, to a pool task, to Write
 * and OnWrite, and back to Read while the connection is kept alive. It lives by the shared
 * pointers in its pending operations; the server's map holds weak ones, used to count connections
 * and find idle ones. The atomic m_idleSince decides between a new request and a forced close, and
 * m_underWay tells the stop how many answers are still owed. Listen and SetHandler come before
 * ServeUntilSignal.
 */
#include "http_server.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

namespace velto::host {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

void SetFixedHeaders(HttpResponse& response)
{
    response.version(11);
    response.set(http::field::cache_control, "no-store");
    response.set("X-Content-Type-Options", "nosniff");
    response.set("Referrer-Policy", "same-origin");
}

// Leaves the content length unset; Session::Write fills it in.
HttpResponse PlainResponse(http::status status, std::string_view text)
{
    HttpResponse response(status, 11);
    SetFixedHeaders(response);
    response.set(http::field::content_type, "text/plain; charset=utf-8");
    response.body() = std::string(text) + "\n";
    return response;
}

namespace {

using Clock = std::chrono::steady_clock;

/// Descriptors that connections never take: for the saves of the handlers, the files that they read, the results
/// database, web-service calls and the server's own.
constexpr rlim_t kReservedDescriptors = 256;

/// The descriptors that connections never take.
rlim_t ReservedDescriptors()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kReservedDescriptors;
    // With a limit of 1024 this is 256, leaving 768 for connections; with a limit of 100 it is 50,
    // leaving 50, so a low limit is shared evenly.
    return std::min(kReservedDescriptors, limit.rlim_cur / 2);
}

size_t MaxConnections()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 1 << 20;
    return static_cast<size_t>(std::max<rlim_t>(limit.rlim_cur - ReservedDescriptors(), 1));
}

/// The handler threads in all: a save holds a descriptor while it waits for its flush, so those that wait beside the
/// threads asked for take at most half of the descriptors kept from connections.
size_t MostHandlerThreads(size_t threads)
{
    constexpr size_t kWaitingForEachThread = 7;
    // With 4 threads and a limit of 1024 descriptors this is 4 + min(28, 128) = 32; with 32
    // threads it is 32 + min(224, 128) = 160.
    return threads + std::min(threads * kWaitingForEachThread, static_cast<size_t>(ReservedDescriptors() / 2));
}

// Set by each pool thread in Run and null elsewhere, which is how Waiting finds its pool without
// being given one.
thread_local HandlerPool* t_pool = nullptr;

/// A request that breaks the protocol, as opposed to a connection that ends or times out.
bool IsMalformed(const beast::error_code& error)
{
    // The exceeded body and header limits belong to this category too, so OnRead has to test for
    // them before it asks here.
    static const boost::system::error_category& kParsing = make_error_code(http::error::bad_version).category();
    return error && error.category() == kParsing && error != http::error::end_of_stream &&
           error != http::error::partial_message;
}

}  // namespace

class HttpServer::Session : public std::enable_shared_from_this<Session> {
public:
    /// `peer` is the address that the accept gave.
    Session(HttpServer& server, tcp::socket socket, const tcp::endpoint& peer)
        : m_server(server), m_stream(std::move(socket)), m_peer(peer.address().to_string())
    {}

    ~Session()
    {
        // The destructor takes the sessions lock, so the last shared pointer to a session must
        // never be dropped by code that holds it.
        const std::lock_guard lock(m_server.m_sessionsLock);
        m_server.m_sessions.erase(this);
    }

    /// Since when it has waited for its next request; 0 while a request is under way, or once it is closing.
    int64_t IdleSince() const { return m_idleSince; }
    /// Closes it unless a request has come meanwhile. Any thread.
    bool CloseIfIdle(int64_t since)
    {
        // The exchange succeeds only while the time is still the one the caller saw. A session
        // that has since received a request holds 0, and one that has answered it and waits again
        // holds a later time; both are left alone.
        if (!m_idleSince.compare_exchange_strong(since, 0))
            return false;
        // Posted because the stream may only be touched on its own strand, and the caller can be
        // on any thread.
        asio::post(m_stream.get_executor(), [self = shared_from_this()] { self->Close(); });
        return true;
    }

    void Read()
    {
        // At least 1, because 0 means that the session is not idle.
        m_idleSince = std::max<int64_t>(Clock::now().time_since_epoch().count(), 1);
        // A parser takes a single message, so each request gets a new one. m_buffer is kept, as it
        // may already hold the first bytes of the next request.
        m_parser.emplace();
        m_parser->body_limit(m_server.m_limits.maxBodyBytes);
        m_parser->header_limit(m_server.m_limits.maxHeaderBytes);
        m_stream.expires_after(m_server.m_limits.timeout);
        http::async_read(m_stream, m_buffer, *m_parser,
                         beast::bind_front_handler(&Session::OnRead, shared_from_this()));
    }

private:
    void OnRead(beast::error_code error, size_t)
    {
        if (error == http::error::body_limit)
            return Refuse(http::status::payload_too_large, "The request is too large.");
        if (error == http::error::header_limit)
            return Refuse(http::status::request_header_fields_too_large, "The request's header is too large.");
        if (IsMalformed(error))
            return Refuse(http::status::bad_request, "The request cannot be read.");
        // Setting m_idleSince to 0 claims the session for this request. Finding 0 there already
        // means that CloseIfIdle came first, and the request is dropped unanswered.
        if (error || m_server.m_stopping || m_idleSince.exchange(0) == 0)
            return Close();

        // The handler may take its time; the connection waits for it without a deadline.
        m_stream.expires_never();
        // Counted before the task is posted, so that a stop sees the request while it still waits
        // in the queue. OnWrite counts it down again.
        ++m_server.m_underWay;
        m_server.m_handlers.Post([self = shared_from_this(), request = m_parser->release()] {
            HttpResponse response = self->m_server.Handle(request, self->m_peer);
            // The version goes first, since the header that keep_alive writes depends on it:
            // HTTP/1.0 has to state that the connection stays open, HTTP/1.1 that it closes.
            response.version(request.version());
            response.keep_alive(request.keep_alive());
            // Back to the strand, because the pool's thread must not use the stream itself.
            asio::post(self->m_stream.get_executor(),
                       [self, response = std::move(response)]() mutable { self->Write(std::move(response)); });
        });
    }

    void Refuse(http::status status, std::string_view text)
    {
        m_idleSince = 0;
        // Write leads to OnWrite, which counts down, so an answer that had no handler is counted
        // up here as well.
        ++m_server.m_underWay;
        HttpResponse response = PlainResponse(status, text);
        // The rest of the refused request may still be unread and would be taken for the start of
        // the next one.
        response.keep_alive(false);
        Write(std::move(response));
    }

    void Write(HttpResponse response)
    {
        // Kept in a member because the asynchronous write reads from it until OnWrite is called.
        m_response = std::move(response);
        m_response.prepare_payload();
        m_stream.expires_after(m_server.m_limits.timeout);
        http::async_write(m_stream, m_response, beast::bind_front_handler(&Session::OnWrite, shared_from_this()));
    }

    void OnWrite(beast::error_code error, size_t)
    {
        // Also when the write failed; otherwise a client that went away would hold up the stop
        // until its deadline.
        --m_server.m_underWay;
        if (error || !m_response.keep_alive() || m_server.m_stopping)
            return Close();
        Read();
    }

    // Can run twice: closing the stream cancels a pending read, whose OnRead arrives with an error
    // and closes again. The errors of the second round are ignored.
    void Close()
    {
        beast::error_code ignored;
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        m_stream.close();
    }

    HttpServer& m_server;
    beast::tcp_stream m_stream;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    HttpResponse m_response;
    std::string m_peer;
    std::atomic<int64_t> m_idleSince = 0;
};

HandlerPool::HandlerPool(size_t threads, size_t most)
    : m_threads(std::max<size_t>(threads, 1)), m_most(std::max(most, m_threads))
{
    // Held while the threads start, since they read the pool's state under this lock as soon as
    // they run.
    const std::lock_guard lock(m_lock);
    for (size_t index = 0; index < m_threads; ++index)
        m_running.emplace_back([this] { Run(); });
}

HandlerPool::~HandlerPool()
{
    Join();
}

void HandlerPool::Post(std::function<void()> task)
{
    {
        const std::lock_guard lock(m_lock);
        m_tasks.push_back(std::move(task));
        if (m_idle == 0) {
            AddThreadIfShort();
            return;
        }
    }
    // Outside the lock, which the thread woken takes at once.
    m_wake.notify_one();
}

void HandlerPool::AddThreadIfShort()
{
    // Working threads are those running less those waiting. With 4 asked for and 4 running, one
    // that waits leaves 3, so a queued task gets a fifth thread. When the wait ends all five go
    // on; a surplus thread stays until Join.
    if (!m_tasks.empty() && m_idle == 0 && m_running.size() - m_waiting < m_threads && m_running.size() < m_most)
        m_running.emplace_back([this] { Run(); });
}

void HandlerPool::Run()
{
    t_pool = this;
    std::unique_lock lock(m_lock);
    for (;;) {
        if (m_tasks.empty()) {
            // Looked at only once the queue is empty, so tasks posted before the join still run.
            if (m_joining)
                return;
            ++m_idle;
            // May wake for no reason or find the task already taken; the loop looks at the queue
            // again either way.
            m_wake.wait(lock);
            --m_idle;
            continue;
        }
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        lock.unlock();
        // Runs without the lock, so a task may post others or use Waiting. An exception that
        // leaves it would end the process.
        task();
        // Destroyed before the lock is taken again.
        task = nullptr;
        lock.lock();
    }
}

// May be called again, as the server's destructor does after ServeUntilSignal: the second call
// finds no threads. It must not run on a thread of the pool, which would be waiting for itself.
void HandlerPool::Join()
{
    std::unique_lock lock(m_lock);
    m_joining = true;
    m_wake.notify_all();
    // A task that runs meanwhile may add a thread.
    while (!m_running.empty()) {
        std::thread thread = std::move(m_running.back());
        m_running.pop_back();
        // The thread needs the lock to finish its tasks and see m_joining, so joining it with the
        // lock held would never end.
        lock.unlock();
        thread.join();
        lock.lock();
    }
}

// Two of these alive on one thread would count it twice.
HandlerPool::Waiting::Waiting() : m_pool(t_pool)
{
    if (!m_pool)
        return;
    const std::lock_guard lock(m_pool->m_lock);
    ++m_pool->m_waiting;
    // Tasks may have been queued while all threads were busy, and no further Post need come to
    // start a thread for them.
    m_pool->AddThreadIfShort();
}

HandlerPool::Waiting::~Waiting()
{
    if (!m_pool)
        return;
    const std::lock_guard lock(m_pool->m_lock);
    --m_pool->m_waiting;
}

HttpServer::HttpServer(HttpLimits limits, int handlerThreads)
    : m_limits(limits),
      m_maxConnections(MaxConnections()),
      m_handlers(static_cast<size_t>(handlerThreads), MostHandlerThreads(static_cast<size_t>(handlerThreads))),
      m_acceptor(m_network),
      m_acceptPause(m_network)
{}

HttpServer::~HttpServer()
{
    // Tasks call back into the server, so they have to end before any of its members is destroyed.
    m_handlers.Join();
}

bool HttpServer::Listen(const std::string& address, uint16_t port, std::string& error)
{
    beast::error_code code;
    const asio::ip::address ip = asio::ip::make_address(address, code);
    if (code) {
        error = "'" + address + "' is not an IP address";
        return false;
    }
    const tcp::endpoint endpoint(ip, port);
    const auto fail = [&](std::string_view step) {
        // Built before the close, which overwrites the code with its own result.
        error = "cannot " + std::string(step) + " " + address + ":" + std::to_string(port) + ": " + code.message();
        m_acceptor.close(code);
        return false;
    };
    if (m_acceptor.open(endpoint.protocol(), code))
        return fail("open");
    if (m_acceptor.set_option(asio::socket_base::reuse_address(true), code))
        return fail("set up");
    if (m_acceptor.bind(endpoint, code))
        return fail("listen on");
    if (m_acceptor.listen(asio::socket_base::max_listen_connections, code))
        return fail("listen on");
    return true;
}

// Tells which port the system chose when Listen was given 0. It is 0 if the acceptor is not open.
uint16_t HttpServer::GetPort() const
{
    beast::error_code ignored;
    return m_acceptor.local_endpoint(ignored).port();
}

void HttpServer::Accept()
{
    // The peer's address comes with the accept, which saves asking the system for it again.
    m_acceptor.async_accept(
        asio::make_strand(m_network), m_acceptedPeer,
        [this](beast::error_code error, tcp::socket socket) { OnAccept(error, std::move(socket)); });
}

void HttpServer::OnAccept(boost::system::error_code error, tcp::socket socket)
{
    // No new accept is started here, which ends the chain once BeginStop has closed the acceptor.
    if (error == asio::error::operation_aborted || !m_acceptor.is_open())
        return;
    if (error == asio::error::no_descriptors || error.value() == ENFILE) {
        // The connection waits in the queue, rather than the server spinning on it, until a descriptor is free.
        MakeRoom();
        m_acceptPause.expires_after(std::chrono::milliseconds(20));
        m_acceptPause.async_wait([this](beast::error_code paused) {
            if (!paused)
                Accept();
        });
        return;
    }
    // When no room can be made, the socket is destroyed on return and the client sees its
    // connection closed without an answer.
    if (!error && MakeRoom()) {
        auto session = std::make_shared<Session>(*this, std::move(socket), m_acceptedPeer);
        {
            const std::lock_guard lock(m_sessionsLock);
            // Entered before the first read, so that the next MakeRoom counts it.
            m_sessions.emplace(session.get(), session);
        }
        session->Read();
    }
    // Only now, since the next accept overwrites m_acceptedPeer, which the new session has just
    // copied.
    Accept();
}

bool HttpServer::MakeRoom()
{
    // Held outside the lock: the last owner of a session destroys it, and its destructor takes the lock.
    std::vector<std::pair<int64_t, std::shared_ptr<Session>>> idle;
    {
        const std::lock_guard lock(m_sessionsLock);
        if (m_sessions.size() < m_maxConnections)
            return true;
        idle.reserve(m_sessions.size());
        for (const auto& [key, held] : m_sessions) {
            if (std::shared_ptr<Session> session = held.lock())
                idle.emplace_back(session->IdleSince(), std::move(session));
        }
    }
    std::erase_if(idle, [](const auto& entry) { return entry.first == 0; });
    std::sort(idle.begin(), idle.end(), [](const auto& left, const auto& right) { return left.first < right.first; });
    // Tries the longest idle first and stops at the first that closes. With times 0, 500 and 300,
    // the 0 is busy and dropped, 300 is tried, and 500 only if a request reached the other
    // meanwhile. The chosen one closes later on its strand, so the maximum may be exceeded by one
    // for a moment.
    return std::any_of(idle.begin(), idle.end(),
                       [](const auto& entry) { return entry.second->CloseIfIdle(entry.first); });
}

void HttpServer::ServeUntilSignal(int networkThreads)
{
    // Stays registered until the return, so a second signal during the stop neither ends the
    // process nor shortens the wait.
    asio::signal_set signals(m_network, SIGTERM, SIGINT);
    signals.async_wait([this](beast::error_code error, int) {
        if (!error)
            BeginStop();
    });
    Accept();

    std::vector<std::thread> threads;
    // Counts from 1 because the calling thread serves too: 4 means three more threads.
    for (int index = 1; index < networkThreads; ++index)
        threads.emplace_back([this] { m_network.run(); });
    m_network.run();
    for (std::thread& thread : threads)
        thread.join();
    // Looked at after all network threads have ended, as it is one of them that assigns m_stopper.
    if (m_stopper.joinable())
        m_stopper.join();
    m_handlers.Join();
}

void HttpServer::BeginStop()
{
    // Set first, so that a session that finishes its answer from now on closes instead of reading
    // again.
    m_stopping = true;
    beast::error_code ignored;
    m_acceptor.close(ignored);
    // The answers under way still have to leave; a client that does not take its answer is not waited for long.
    m_stopper = std::thread([this] {
        // Waits on a thread of its own because the network threads must go on running to send
        // those answers.
        const auto deadline = std::chrono::steady_clock::now() + m_limits.timeout;
        while (m_underWay > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        m_network.stop();
    });
}

HttpResponse HttpServer::Handle(const HttpRequest& request, const std::string& peer) const
{
    try {
        return m_handler(request, peer);
    } catch (const std::exception& exception) {
        // The reason goes to the error stream only; the client gets a fixed text.
        std::cerr << "velto-host: a request failed: " << exception.what() << std::endl;
        return PlainResponse(http::status::internal_server_error, "The request failed.");
    }
}

}  // namespace velto::host
