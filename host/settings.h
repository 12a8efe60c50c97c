#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace velto::host {

/// Everything that the command line sets. Nothing here changes once the host serves.
struct Settings {
    std::filesystem::path surveys;
    std::filesystem::path data;
    std::filesystem::path scripts = VELTO_HOST_SCRIPTS;
    std::string listen = "127.0.0.1";
    uint16_t port = 8080;
    /// Ends with a slash. Empty until the port is known; then it defaults to the address listened on.
    std::string baseUrl;

    int threads = 16;
    uint64_t maxBodyBytes = 1 << 20;
    /// The longest body of a web-service response that an interview file keeps; a longer one is kept cut.
    uint64_t maxRecordedBodyBytes = 64 << 10;
    uint32_t maxHeaderBytes = 16 << 10;
    /// For a request to arrive whole, and for an answer to leave.
    std::chrono::seconds requestTimeout{30};
    /// An interview that no request has used for so long is saved and dropped from memory.
    std::chrono::seconds idleTimeout{std::chrono::minutes(5)};
    /// The wait of a request for an interview that another request is using.
    std::chrono::milliseconds lockTimeout{10'000};

    /// Peers whose "X-Forwarded-For" names the client.
    std::set<std::string> trustedProxies;
    /// The only addresses to which an "ErrorPage" parameter may send a browser.
    std::set<std::string> errorPages;
    /// The surveys in which a respondent may move about with GoTo, "FromQuestion" and "FromStart".
    std::set<std::string> navigableSurveys;
    /// The surveys whose interviews one browser at a time may fill; the survey files have no place for it.
    std::set<std::string> singleSessionSurveys;

    /// The connection text of the database that receives the finished interviews. Empty for the SQLite file of the
    /// data folder, which the host creates.
    std::string database;
    /// The wait before a write that failed is tried again.
    std::chrono::seconds databaseRetry{10};

    /// Not 0: the host serves nothing, and prints the file of this interview as XML instead.
    int32_t printInterview = 0;
};

/// The file of the data folder that receives the finished interviews when no database is named.
std::filesystem::path DefaultDatabaseFile(const Settings& settings);
/// The connection text of that file.
std::string DefaultDatabaseText(const Settings& settings);

/// The settings, or nothing with a message in `error`. `help` is set by --help, and then nothing else is read.
std::optional<Settings> ParseCommandLine(const std::vector<std::string>& arguments, bool& help, std::string& error);

std::string UsageText();

}  // namespace velto::host
