/*
 * Turns the command line of the host into a Settings value and produces the matching usage text.
 * Both work from one table, in which an option carries its name, its argument, its help and a
 * function that checks the value and stores it. ParseCommandLine looks up each name there and
 * hands the following argument to that function, while UsageText prints the same entries, so an
 * option added to the table is parsed and documented at once. Two further functions derive the
 * default results database from the data folder.
 */
#include "settings.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <limits>
#include <string_view>

#include "platform/database/connection_text.h"
#include "platform/encoding.h"

namespace velto::host {
namespace {

// Accepts the text only when all of it is one decimal number within the bounds. With 1 to 1024,
// "16" is taken, while "16x" stops short of the end, "2000" is above the maximum and an empty text
// has no digits. Leading spaces and a plus sign are refused too, as std::from_chars skips neither.
// On false, `value` keeps what it had.
template <class Number>
bool ReadNumber(std::string_view text, Number minimum, Number maximum, Number& value)
{
    Number read{};
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), read);
    if (status != std::errc() || end != text.data() + text.size() || read < minimum || read > maximum)
        return false;
    value = read;
    return true;
}

/// A count of the duration's own units.
template <class Duration>
bool ReadDuration(std::string_view text, int minimum, int maximum, Duration& value)
{
    // The bounds and the count are in the unit of `Duration`, so a duration in milliseconds reads
    // "10000" as ten seconds.
    int count = 0;
    if (!ReadNumber(text, minimum, maximum, count))
        return false;
    value = Duration(count);
    return true;
}

// For options that may be repeated: each use adds one entry, and a duplicate changes nothing,
// since the list is a set. An empty value gives false, which ends the parse.
bool AddTo(std::set<std::string>& list, const std::string& value)
{
    list.insert(value);
    return !value.empty();
}

// The views must outlive the table, which holds because its entries are built from string
// literals.
struct Option {
    std::string_view name;
    std::string_view argument;
    std::string_view help;
    /// False when the value is not acceptable.
    std::function<bool(Settings&, const std::string&)> apply;
};

const std::vector<Option>& Options()
{
    // Built on the first call and kept until the program ends, so iterators and references into it
    // stay valid between calls. The order here is the order of the usage text.
    static const std::vector<Option> kOptions = {
        {"--surveys", "DIR", "the surveys: NAME.xml, NAME.qex or NAME.zev, NAME.quota.xml, and Resources/ (required)",
         [](Settings& s, const std::string& v) { return !(s.surveys = v).empty(); }},
        {"--data", "DIR", "the interviews, the interview numbers and the host's keys (required)",
         [](Settings& s, const std::string& v) { return !(s.data = v).empty(); }},
        {"--port", "N", "the TCP port, 0 for any free one (8080)",
         [](Settings& s, const std::string& v) { return ReadNumber<uint16_t>(v, 0, 65535, s.port); }},
        {"--listen", "ADDRESS", "the address to listen on (127.0.0.1); TLS is left to a proxy in front",
         [](Settings& s, const std::string& v) { return !(s.listen = v).empty(); }},
        {"--base-url", "URL", "the address at which browsers reach the host (http://ADDRESS:PORT/)",
         [](Settings& s, const std::string& v) {
             s.baseUrl = v.ends_with('/') ? v : v + '/';
             return v.starts_with("http://") || v.starts_with("https://");
         }},
        {"--scripts", "DIR", "the client scripts, served as scripts/ and Scripts/ (host/scripts of the checkout)",
         [](Settings& s, const std::string& v) { return !(s.scripts = v).empty(); }},
        {"--threads", "N", "the threads that answer requests (16)",
         [](Settings& s, const std::string& v) { return ReadNumber(v, 1, 1024, s.threads); }},
        {"--max-body", "BYTES", "the largest request body (1048576)",
         [](Settings& s, const std::string& v) {
             return ReadNumber<uint64_t>(v, 1024, uint64_t{1} << 30, s.maxBodyBytes);
         }},
        {"--max-recorded-body", "BYTES",
         "the longest web-service response body that an interview file keeps whole; a longer one is cut (65536)",
         [](Settings& s, const std::string& v) {
             // Unlike the limit for request bodies, this one may be 0.
             return ReadNumber<uint64_t>(v, 0, uint64_t{1} << 30, s.maxRecordedBodyBytes);
         }},
        {"--request-timeout", "SECONDS", "for a request to arrive and its answer to leave (30)",
         [](Settings& s, const std::string& v) { return ReadDuration(v, 1, 3600, s.requestTimeout); }},
        {"--idle-seconds", "N", "after which an unused interview is saved and dropped from memory (300)",
         [](Settings& s, const std::string& v) { return ReadDuration(v, 1, 24 * 3600, s.idleTimeout); }},
        {"--lock-timeout", "MS", "the wait for an interview that another request is using (10000)",
         [](Settings& s, const std::string& v) { return ReadDuration(v, 1, 600'000, s.lockTimeout); }},
        {"--trusted-proxy", "ADDRESS", "a proxy whose X-Forwarded-For is believed; may be repeated",
         [](Settings& s, const std::string& v) { return AddTo(s.trustedProxies, v); }},
        {"--error-page", "URL", "an address to which an ErrorPage parameter may redirect; may be repeated",
         [](Settings& s, const std::string& v) { return AddTo(s.errorPages, v); }},
        {"--allow-navigation", "SURVEY",
         "let respondents of SURVEY use GoTo, FromQuestion and FromStart; may be repeated",
         [](Settings& s, const std::string& v) { return AddTo(s.navigableSurveys, v); }},
        {"--single-session", "SURVEY", "pause a second browser that opens an interview of SURVEY; may be repeated",
         [](Settings& s, const std::string& v) { return AddTo(s.singleSessionSurveys, v); }},
        {"--database", "TEXT", "the connection text of the database for finished interviews (DATA/results.db)",
         [](Settings& s, const std::string& v) { return !(s.database = v).empty(); }},
        {"--database-retry", "SECONDS", "the wait before a failed write to the database is tried again (10)",
         [](Settings& s, const std::string& v) { return ReadDuration(v, 1, 3600, s.databaseRetry); }},
        {"--print-interview", "NUMBER",
         "print the file of interview NUMBER as XML and stop, changing nothing; a host may be serving the folder",
         [](Settings& s, const std::string& v) {
             return ReadNumber(v, 1, std::numeric_limits<int32_t>::max(), s.printInterview);
         }},
    };
    return kOptions;
}

}  // namespace

std::filesystem::path DefaultDatabaseFile(const Settings& settings)
{
    return settings.data / "results.db";
}

std::string DefaultDatabaseText(const Settings& settings)
{
    // The path is quoted because a folder name may hold characters, such as a semicolon, that
    // separate the parts of a connection text.
    return "Provider=SQLite;data source=" +
           ToUtf8(CConnectionText::QuoteValue(FromUtf8(DefaultDatabaseFile(settings).string()))) + ";";
}

std::string UsageText()
{
    std::string text = "Usage: velto-host --surveys DIR --data DIR [OPTION...]\n\n"
                       "Serves web interviews of the surveys in a folder.\n\n";
    for (const Option& option : Options()) {
        std::string left = "  " + std::string(option.name) + " " + std::string(option.argument);
        // Pads the left column to 30 characters, or by two spaces when it is longer than 28, so
        // the help never touches the argument.
        left.resize(std::max<size_t>(left.size() + 2, 30), ' ');
        text += left + std::string(option.help) + "\n";
    }
    // Written by hand because the option takes no argument and is handled by the parser itself,
    // outside the table.
    text += "  --help                      show this text\n";
    return text;
}

// Gives the settings, or nothing with the reason in `error`. The first bad argument ends the
// parse. When an option with a single value is repeated, the last one counts.
std::optional<Settings> ParseCommandLine(const std::vector<std::string>& arguments, bool& help, std::string& error)
{
    Settings settings;
    help = false;
    for (size_t index = 0; index < arguments.size(); ++index) {
        const std::string& name = arguments[index];
        if (name == "--help" || name == "-h") {
            help = true;
            // Returned before the required folders are checked, so the caller must look at `help`
            // before using the settings. Arguments after this one are not read.
            return settings;
        }
        const auto option =
            std::find_if(Options().begin(), Options().end(), [&](const Option& known) { return known.name == name; });
        if (option == Options().end()) {
            error = "unknown option " + name;
            return std::nullopt;
        }
        if (index + 1 == arguments.size()) {
            error = name + " needs " + std::string(option->argument);
            return std::nullopt;
        }
        // Steps past the value, so the loop goes on with the next name. The value is taken as it
        // stands, even if it begins with dashes.
        const std::string& value = arguments[++index];
        if (!option->apply(settings, value)) {
            error = "bad value for " + name + ": " + value;
            return std::nullopt;
        }
    }
    // Checked after the loop, so the options may come in any order. Their functions refuse an
    // empty value, so empty here means that the option was not given.
    if (settings.surveys.empty() || settings.data.empty()) {
        error = "both --surveys and --data are required";
        return std::nullopt;
    }
    return settings;
}

}  // namespace velto::host
