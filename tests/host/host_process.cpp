/*
 * Runs velto-host as a child process and talks to it over loopback HTTP as a browser would. The
 * constructor of the host forks, executes the binary and reads its standard output through a pipe
 * until the line with its address gives the port, which a browser needs before it can connect.
 * Submitting takes the form of the page shown, encodes it and posts it; cookies and pages from the
 * replies feed the next request. Standard error goes to a file, which is searched for sanitizer
 * reports once the process has ended.
 */
#include "host_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/encoding.h"

namespace velto {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

std::vector<char*> ArgumentVector(std::vector<std::string>& arguments)
{
    // The pointers lead into the strings of `arguments`, which must neither change nor go before
    // execv has read them.
    std::vector<char*> vector;
    for (std::string& argument : arguments)
        vector.push_back(argument.data());
    // execv finds the end of the arguments by this null pointer.
    vector.push_back(nullptr);
    return vector;
}

/// Reads what is there, waiting at most until the deadline for the first byte. False at the end of the stream.
bool ReadSome(int descriptor, std::string& into, std::chrono::steady_clock::time_point deadline)
{
    // Checked before the poll, since a negative timeout would make poll wait without limit. A
    // passed deadline and a failed read give false too, just as the end of the stream does.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd wanted{descriptor, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&wanted, 1, static_cast<int>(left.count())) <= 0)
        return false;
    char buffer[4096];
    const ssize_t read = ::read(descriptor, buffer, sizeof buffer);
    if (read <= 0)
        return false;
    into.append(buffer, static_cast<size_t>(read));
    return true;
}

int ExitStatus(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A process that SIGKILL (9) ended gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void AppendEncoded(std::string& body, const std::string& text)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (const char character : text) {
        // Unsigned, since a negative char would be outside what isalnum accepts and would shift to
        // a wrong digit index. A space becomes "%20", and the two bytes of "é" become "%C3%A9".
        const auto byte = static_cast<uint8_t>(character);
        if (std::isalnum(byte)) {
            body += character;
        } else {
            body += '%';
            body += kDigits[byte >> 4];
            body += kDigits[byte & 15];
        }
    }
}

HttpReply ReplyOf(const http::response<http::string_body>& response)
{
    HttpReply reply;
    reply.status = static_cast<int>(response.result_int());
    reply.body = response.body();
    for (const auto& field : response) {
        std::string name(field.name_string());
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        const std::string value(field.value());
        // Attributes are cut off: "a=1; Path=/" is kept as "a=1". Without a semicolon, find gives
        // npos and the whole value stays.
        if (name == "set-cookie")
            reply.cookies.push_back(value.substr(0, value.find(';')));
        reply.headers[name] = value;
    }
    return reply;
}

}  // namespace

HostProcess::HostProcess(const std::string& surveys, const std::string& data, const std::vector<std::string>& options,
                         const HostLaunch& launch)
{
    // Port 0 lets the system choose a free port, so that hosts can run side by side; the real one
    // is read from the greeting.
    std::vector<std::string> arguments = {launch.program.empty() ? VELTO_HOST_BINARY : launch.program,
                                          "--surveys",
                                          surveys,
                                          "--data",
                                          data,
                                          "--port",
                                          "0"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    m_errorFile = data + ".errors";
    int output[2];
    if (::pipe(output) != 0)
        throw std::runtime_error("no pipe");
    m_pid = ::fork();
    if (m_pid == 0) {
        ::dup2(output[1], STDOUT_FILENO);
        const int errors = ::open(m_errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(errors, STDERR_FILENO);
        ::close(output[0]);
        // Set after the fork, so the test's own environment stays as it is. putenv keeps the
        // pointer it gets, hence the copy.
        for (const std::string& setting : launch.environment)
            ::putenv(strdup(setting.c_str()));
        if (launch.descriptors > 0) {
            const rlimit limit{launch.descriptors, launch.descriptors};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
        // execv returns only when it fails; the child then leaves with 127 through _exit, without
        // running the exit handlers it shares with the test.
        std::vector<char*> vector = ArgumentVector(arguments);
        ::execv(vector[0], vector.data());
        ::_exit(127);
    }
    ::close(output[1]);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const std::string marker = "Listening on ";
    // The newline must have come too: a read may end in the middle of the line, and ":431" of
    // ":43121" would pass for a port.
    const auto listening = [&] {
        const size_t at = m_greeting.find(marker);
        return at != std::string::npos && m_greeting.find('\n', at) != std::string::npos;
    };
    while (!listening()) {
        if (!ReadSome(output[0], m_greeting, deadline)) {
            ::close(output[0]);
            // The destructor does not run when a constructor throws, so the child is ended and
            // waited for here.
            Stop(SIGKILL);
            throw std::runtime_error("velto-host did not start: " + m_greeting + Errors());
        }
    }
    ::close(output[0]);
    // Despite its name, this is the end of the marker's line. The port follows the last colon
    // before it, so a line that ends in ":43121" gives 43121.
    const size_t colon = m_greeting.find('\n', m_greeting.find(marker));
    const std::string line = m_greeting.substr(0, colon);
    m_port = static_cast<uint16_t>(std::stoi(line.substr(line.rfind(':') + 1)));
}

HostProcess::~HostProcess()
{
    if (m_pid > 0)
        Stop(SIGTERM);
    ::unlink(m_errorFile.c_str());
}

int HostProcess::Stop(int signal)
{
    if (m_pid <= 0)
        return -1;
    ::kill(m_pid, signal);
    // Waiting first means that the error file is complete when it is searched below. With the pid
    // cleared, a second call gives -1 and the destructor sends no signal to a pid that may belong
    // to another process by then.
    const int status = ExitStatus(m_pid);
    m_pid = -1;
    // A sanitizer's report in the host fails the test that ran it.
    const std::string errors = Errors();
    if (errors.find("Sanitizer") != std::string::npos || errors.find("runtime error:") != std::string::npos)
        ADD_FAILURE() << "velto-host reported:\n" << errors;
    return status;
}

std::string HostProcess::Errors() const
{
    // Read afresh on each call, so a test can also watch the messages of a host that is still
    // running.
    std::ifstream file(m_errorFile);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

int RunHostToEnd(const std::vector<std::string>& arguments, std::string& output)
{
    std::vector<std::string> all = {VELTO_HOST_BINARY};
    all.insert(all.end(), arguments.begin(), arguments.end());
    int pipe[2];
    if (::pipe(pipe) != 0)
        throw std::runtime_error("no pipe");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipe[1], STDOUT_FILENO);
        ::dup2(pipe[1], STDERR_FILENO);
        ::close(pipe[0]);
        std::vector<char*> vector = ArgumentVector(all);
        ::execv(vector[0], vector.data());
        ::_exit(127);
    }
    ::close(pipe[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Appends to `output` until both streams are closed or the deadline passes; what the caller
    // had in it stays.
    while (ReadSome(pipe[0], output, deadline)) {
    }
    ::close(pipe[0]);
    return ExitStatus(pid);
}

std::string HttpReply::Header(const std::string& name) const
{
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

CString HttpReply::Text() const
{
    return FromUtf8(body);
}

std::string TargetOf(const std::string& url)
{
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return url;
    const size_t path = url.find('/', scheme + 3);
    return path == std::string::npos ? "/" : url.substr(path);
}

std::string EncodeFields(const ParsedPage::Fields& fields)
{
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty())
            body += '&';
        AppendEncoded(body, ToUtf8(name));
        body += '=';
        AppendEncoded(body, ToUtf8(value));
    }
    return body;
}

HttpReply Browser::Exchange(const std::string& method, const std::string& target, const std::string& body,
                            const std::string& type)
{
    // Each exchange has a connection of its own, so only the cookies tie a browser's requests
    // together. A failed connection, write or read throws.
    asio::io_context context;
    asio::ip::tcp::socket socket(context);
    socket.connect({asio::ip::make_address("127.0.0.1"), m_port});
    http::request<http::string_body> request(http::string_to_verb(method), target, 11);
    request.set(http::field::host, "127.0.0.1");
    request.set(http::field::user_agent, "Mozilla/5.0 velto-host-test");
    std::string cookies;
    for (const auto& [name, value] : m_cookies)
        cookies += (cookies.empty() ? "" : "; ") + name + "=" + value;
    if (!cookies.empty())
        request.set(http::field::cookie, cookies);
    if (method == "POST") {
        request.set(http::field::content_type, type);
        request.body() = body;
    }
    // Sets Content-Length from the body, so it must come after the body is filled.
    request.prepare_payload();
    http::write(socket, request);

    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    // 64 MiB, above the parser's default limit, past which the read would fail.
    parser.body_limit(64 << 20);
    http::read(socket, buffer, parser);
    HttpReply reply = ReplyOf(parser.get());
    // Split at the first "=", so a value may hold more of them. A cookie of a known name replaces
    // the old one.
    for (const std::string& pair : reply.cookies)
        m_cookies[pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
    return reply;
}

HttpReply Browser::Send(const std::string& method, const std::string& target, const std::string& body, bool follow)
{
    HttpReply reply = Exchange(method, target, body);
    // Only a 303 is followed, with a GET and no body. After ten hops the reply is given as it is,
    // even if it redirects again.
    for (int hops = 0; follow && reply.status == 303 && hops < 10; ++hops)
        reply = Exchange("GET", TargetOf(reply.Header("location")), {});
    // Other replies leave the page shown as it was, so its form can still be submitted after an
    // error or a redirect that was not followed.
    if (reply.status == 200 && reply.Header("content-type").starts_with("text/html"))
        m_page = reply.Text();
    return reply;
}

HttpReply Browser::Get(const std::string& target, bool follow)
{
    return Send("GET", target, {}, follow);
}

HttpReply Browser::Post(const std::string& target, const std::string& form, bool follow)
{
    return Send("POST", target, form, follow);
}

HttpReply Browser::Json(const std::string& target, const std::string& body)
{
    // Goes past Send: no redirect is followed and the page shown stays, though cookies are sent
    // and kept.
    return Exchange("POST", target, body, "application/json");
}

HttpReply Browser::Submit(const ParsedPage::Fields& given, bool follow)
{
    ParsedPage::Fields fields = ParsedPage(m_page).FormFields();
    // Erased first and added together afterwards, so a name given twice keeps both values. A form
    // with Intvw=7 and U0 empty, given U0=1, posts Intvw=7 and U0=1.
    for (const auto& field : given)
        std::erase_if(fields, [&](const auto& own) { return own.first == field.first; });
    fields.insert(fields.end(), given.begin(), given.end());
    return Post(FormTarget(), EncodeFields(fields), follow);
}

HttpReply Browser::Raw(const std::string& bytes)
{
    asio::io_context context;
    asio::ip::tcp::socket socket(context);
    socket.connect({asio::ip::make_address("127.0.0.1"), m_port});
    asio::write(socket, asio::buffer(bytes));
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    beast::error_code error;
    // The error code keeps a refused or cut connection from throwing here; the caller sees status
    // 0. Cookies and the page shown take no part.
    http::read(socket, buffer, parser, error);
    return error ? HttpReply() : ReplyOf(parser.get());
}

CString Browser::Field(const CString& name) const
{
    for (const auto& field : ParsedPage(m_page).FormFields()) {
        // The first field of the name counts. A field that is there but empty gives an empty text,
        // not "(none)".
        if (field.first == name)
            return field.second;
    }
    return u"(none)";
}

std::string Browser::FormTarget() const
{
    // Returns in the first round: the first form of the page counts, and a page without one gives
    // an empty target.
    for (const auto& element : ParsedPage(m_page).All(u"form"))
        return TargetOf(ToUtf8(element[u"action"]));
    return {};
}

}  // namespace velto
