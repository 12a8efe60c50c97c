// velto-host: serves the web interviews of the surveys in a folder.

#include <sys/stat.h>

#include <csignal>

#include <iostream>

#include "foundation/coder_keys.h"
#include "library.h"
#include "platform/encoding.h"
#include "velto_host.h"
#include "web-server/server_codes.h"

namespace {

using namespace velto;
using namespace velto::host;

// Gives back the exit status 1, so that main can report a failure and end in one return statement.
int Fail(const std::string& message)
{
    std::cerr << "velto-host: " << message << std::endl;
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    bool help = false;
    std::string error;
    std::optional<Settings> settings = ParseCommandLine({argv + 1, argv + argc}, help, error);
    if (help) {
        std::cout << UsageText();
        return 0;
    }
    if (!settings)
        return Fail(error + "\n\n" + UsageText());
    // Zero stands for no interview to print, and the host then goes on to serve.
    if (settings->printInterview != 0) {
        AttachLibrary();
        // The host's keys open no interview file, and the folder is left as it is. No address is listened on.
        if (settings->baseUrl.empty())
            settings->baseUrl = "http://" + settings->listen + "/";
        // Open is not called on this host: PrintInterview finds and loads the one survey it needs
        // by itself.
        VeltoHost reader(*settings, HostKeys{});
        return reader.PrintInterview(settings->printInterview, std::cout, error) ? 0 : Fail(error);
    }

    // Interview files and keys are for the owner's eyes only.
    ::umask(077);
    // A closed standard output must not end the host before it has saved.
    ::signal(SIGPIPE, SIG_IGN);
    AttachLibrary();
    std::error_code code;
    // The umask set above already holds for the folders made here. A folder that exists is no
    // error, and the overload with a code does not throw.
    std::filesystem::create_directories(settings->data, code);
    const std::optional<HostKeys> keys = HostKeys::LoadOrCreate(settings->data, error);
    if (!keys)
        return Fail(error);
    SetInterviewKeyBase(keys->interviewKeyBase);
    SetQorKey(keys->qorKey);

    HttpServer server({settings->maxBodyBytes, settings->maxHeaderBytes, settings->requestTimeout}, settings->threads);
    if (!server.Listen(settings->listen, settings->port, error))
        return Fail(error);
    // Read back after Listen, since a request for port 0 leaves the choice to the system, and the
    // base URL below needs the port really bound.
    settings->port = server.GetPort();
    if (settings->baseUrl.empty() && (settings->listen == "0.0.0.0" || settings->listen == "::"))
        return Fail("a host that listens on every address needs --base-url");
    if (settings->baseUrl.empty()) {
        // Only an IPv6 address has a colon, and a URL wants it in brackets, or its colons would
        // run into the port: ::1 with port 8080 becomes [::1]:8080.
        const bool v6 = settings->listen.find(':') != std::string::npos;
        const std::string address = v6 ? "[" + settings->listen + "]" : settings->listen;
        settings->baseUrl = "http://" + address + ":" + std::to_string(settings->port) + "/";
    }

    // Built only now, when the port and base URL in the settings are final.
    VeltoHost host(*settings, *keys);
    if (!host.Open(error))
        return Fail(error);
    // The handler keeps a reference, so the host must outlive every request that the server passes
    // on.
    server.SetHandler(
        [&host](const HttpRequest& request, const std::string& peer) { return host.Serve(request, peer); });

    for (const std::string& reason : host.GetCatalog().LeftOut())
        std::cerr << "velto-host: not served: " << reason << std::endl;
    for (const auto& survey : host.GetCatalog().All())
        std::cout << ToUtf8(survey->GetSurveyName()) << ": " << settings->baseUrl << ToUtf8(kExtensionPath)
                  << "?Action=StartSurvey&Survey=" << ToUtf8(survey->GetSurveyName()) << "\n";
    std::cout << "Finished interviews go to " << ToUtf8(host.GetResults().GetShownConnectionText()) << "\n";
    // TablesOf works out the names without a connection, so they are shown even when the database
    // cannot be reached.
    for (const auto& survey : host.GetCatalog().All())
        std::cout << "  " << ToUtf8(survey->GetSurveyName()) << ": "
                  << ToUtf8(ResultDatabase::TablesOf(survey->GetHostId())) << "\n";
    std::cout << "Listening on " << settings->listen << ":" << settings->port << std::endl;

    server.ServeUntilSignal(2);
    // Comes after serving has ended, so that the answers of the last requests are saved too.
    host.SaveAll();
    std::cout << "Stopped." << std::endl;
    return 0;
}
