#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/string.h"
#include "support/parsed_page.h"

namespace velto {

/// What the host's process is given beside its command line.
struct HostLaunch {
    /// "NAME=value" texts, set beside the test's own environment.
    std::vector<std::string> environment;
    /// The limit of its file descriptors; 0 keeps the test's.
    unsigned descriptors = 0;
    /// The program to start in the place of the host that was built with the tests, such as an older build to set
    /// beside it; empty for the one built.
    std::string program;
};

/// The real velto-host, started on a free port of the loopback address with the folders given. It is stopped with
/// SIGTERM when the object goes.
class HostProcess {
public:
    HostProcess(const std::string& surveys, const std::string& data, const std::vector<std::string>& options = {},
                const HostLaunch& launch = {});
    ~HostProcess();
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    uint16_t Port() const { return m_port; }
    pid_t Pid() const { return m_pid; }
    /// What it printed on standard output up to its address, and on standard error until it ended.
    const std::string& Greeting() const { return m_greeting; }
    /// Sends the signal and waits; gives the exit status, or 128 plus the signal.
    int Stop(int signal);
    std::string Errors() const;

private:
    pid_t m_pid = -1;
    uint16_t m_port = 0;
    std::string m_greeting;
    std::string m_errorFile;
};

/// Runs velto-host to its end; gives the exit status and fills `output` with both of its streams.
int RunHostToEnd(const std::vector<std::string>& arguments, std::string& output);

struct HttpReply {
    int status = 0;
    std::map<std::string, std::string> headers;  ///< By lower-case name; the last of a name wins.
    std::vector<std::string> cookies;            ///< "name=value" of each Set-Cookie.
    std::string body;

    std::string Header(const std::string& name) const;
    CString Text() const;
};

/// One browser: its cookies and the page that it shows. Redirects are followed as a browser does.
class Browser {
public:
    explicit Browser(uint16_t port) : m_port(port) {}

    /// The target is a path with its query. Gives the last reply of the chain of redirects.
    HttpReply Get(const std::string& target, bool follow = true);
    HttpReply Post(const std::string& target, const std::string& form, bool follow = true);
    /// A JSON body, as a client of the JSON actions sends it.
    HttpReply Json(const std::string& target, const std::string& body);
    /// Sends the form of the page shown, with the fields given in the place of those of their names.
    HttpReply Submit(const ParsedPage::Fields& given = {}, bool follow = true);
    /// The exact request, as bytes, on a connection of its own.
    HttpReply Raw(const std::string& bytes);

    const CString& Page() const { return m_page; }
    /// As if the browser had gone back to an earlier page.
    void SetPage(const CString& page) { m_page = page; }
    /// The value of a field of the page's form; "(none)" when it has none.
    CString Field(const CString& name) const;
    /// The target of the page's form.
    std::string FormTarget() const;
    void ForgetCookies() { m_cookies.clear(); }

private:
    HttpReply Send(const std::string& method, const std::string& target, const std::string& body, bool follow);
    HttpReply Exchange(const std::string& method, const std::string& target, const std::string& body,
                       const std::string& type = "application/x-www-form-urlencoded");

    uint16_t m_port;
    std::map<std::string, std::string> m_cookies;
    CString m_page;
};

/// Form encoding of UTF-8 fields.
std::string EncodeFields(const ParsedPage::Fields& fields);
/// The target of an absolute URL of the host: its path and query.
std::string TargetOf(const std::string& url);

}  // namespace velto
