/*
 * Loads the surveys folder when the host starts and keeps, for each survey, its quota counts and
 * its log of faulty texts. SurveyCatalog::Load checks the names, gives each survey a lasting
 * number, then has LoadSurvey read the file, prepare its resources and attach its quota; Find
 * looks up the result by name or number. SurveyQuota guards its counts with one recursive lock. A
 * completed interview is held as pending between BeginCount and EndCount, and IsFullForComplete
 * waits for pending ones when they could decide the answer. The Log methods of HostSurvey all end
 * in LogTextFault, which writes each distinct fault once.
 */
#include "survey_catalog.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "foundation/string_table.h"
#include "http_server.h"
#include "interview/masque_saisie.h"
#include "model/media_resource.h"
#include "model/question.h"
#include "platform/encoding.h"
#include "platform/file_system.h"
#include "platform/markup.h"
#include "quota/quota_response.h"
#include "quota/tree_walk.h"
#include "script/velto_language.h"
#include "settings.h"
#include "storage/db_structure_virtual.h"
#include "web-server/http_masque_server_virtual.h"

namespace velto::host {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kQuotaSuffix = ".quota.xml";

// The name becomes part of the paths of the quota file and the interview folder, and ends a line
// of the numbers file. Without dots, slashes or blanks it can neither change folder nor break that
// line. An empty name is refused.
bool IsSurveyName(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char character) {
        return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
               (character >= '0' && character <= '9') || character == '-' || character == '_';
    });
}

std::optional<std::string> ReadBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    // `file` is tested rather than `bytes`, because inserting an empty file sets the fail bit of
    // `bytes`; an empty file thus reads as an empty string, not as a failure.
    return file ? std::optional(bytes.str()) : std::nullopt;
}

constexpr const char* kSurveyNumbersFile = "survey-numbers";

/// The numbers given so far, from lines "NUMBER NAME". A file that cannot be read whole stops the host: guessing
/// the numbers could send one survey's results into another's tables.
bool ReadSurveyNumbers(const fs::path& file, std::map<std::string, int32_t>& numbers, std::string& error)
{
    std::error_code code;
    // No file yet means that no number has been given; the map stays empty.
    if (!fs::exists(file, code))
        return true;
    const std::optional<std::string> text = ReadBytes(file);
    if (!text) {
        error = "cannot read " + file.string();
        return false;
    }
    std::istringstream lines(*text);
    std::string line;
    std::set<int32_t> given;
    for (int count = 1; std::getline(lines, line); ++count) {
        const size_t blank = line.find(' ');
        int32_t number = 0;
        // Without a blank, `end` is the end of the line, and the empty name below refuses the
        // line.
        const char* end = line.data() + std::min(blank, line.size());
        const auto [stop, status] = std::from_chars(line.data(), end, number);
        const std::string name = blank == std::string::npos ? std::string() : line.substr(blank + 1);
        // "7 health" gives number 7 and name "health". "7x health" fails because parsing stops
        // before the blank, and an empty line because it has no digits. A number or a name that
        // occurs twice is refused as well, so the list stays one to one.
        if (status != std::errc() || stop != end || number < 1 || !IsSurveyName(name) || !given.insert(number).second ||
            !numbers.emplace(name, number).second) {
            error = file.string() + ": line " + std::to_string(count) + " is not a new \"NUMBER NAME\"";
            return false;
        }
    }
    return true;
}

/// Numbers the surveys that have none yet, after every number given before, and writes the list down.
bool NumberNewSurveys(const fs::path& file, const std::vector<fs::path>& surveys,
                      std::map<std::string, int32_t>& numbers, std::string& error)
{
    // Numbers of surveys whose files are gone stay in the map and still count here, so they are
    // not given again. With "a" as 1 and "c" as 3, a new "b" gets 4, not the free 2.
    int32_t last = 0;
    for (const auto& [name, number] : numbers)
        last = std::max(last, number);
    bool added = false;
    for (const fs::path& path : surveys) {
        // try_emplace leaves a known name with its number, and `last` moves on only when a number
        // was really used.
        if (numbers.try_emplace(path.stem().string(), last + 1).second) {
            ++last;
            added = true;
        }
    }
    if (!added)
        return true;
    std::vector<std::pair<int32_t, std::string>> ordered;
    for (const auto& [name, number] : numbers)
        ordered.emplace_back(number, name);
    // The map is ordered by name; sorting the pairs puts the list in the order of the numbers.
    std::sort(ordered.begin(), ordered.end());
    std::string text;
    for (const auto& [number, name] : ordered)
        text += std::to_string(number) + " " + name + "\n";
    // The list is written before any survey is loaded, and a failed write stops the host, so no
    // survey runs under a number that the next start would not know.
    if (!ReplaceFileBytes(FromUtf8(file.string()), text)) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

CString PathText(const fs::path& path)
{
    return FromUtf8(path.string());
}

/// The counts come from the interview files, never from the quota's own file.
void ClearCounts(CQuota& quota)
{
    const auto clear = [](CQuotaCell& cell) {
        cell.SetCompletedCount(0);
        cell.SetIncompletedCount(0);
        cell.SetRunningCount(0);
    };
    // The quota object is itself a cell with counts, so it is cleared along with its lines.
    clear(quota);
    ForEachNode(quota, [&](CQuotaResponse& line) { clear(line); });
}

/// Where a survey file keeps the content of its media resources.
enum class ResourceContent {
    InSurvey,  ///< Copies inside the survey file.
    InFiles,   ///< Files at the resources' paths, as a questionnaire file has them.
};

/// A design package is read from its folder when the surveys folder holds one at its path, else from its content,
/// which is extracted.
bool PreparePackages(CQuestionnaire& survey, const fs::path& surveys, ResourceContent content, const CString& extractTo,
                     std::string& error)
{
    for (int index = 0; index < survey.GetResourceCount(); ++index) {
        CMediaResource& resource = *survey.GetAdrResource(index);
        if (!resource.IsQmx() || resource.IsDeleted())
            continue;
        const fs::path folder = surveys / ToUtf8(resource.GetPath());
        CString message;
        std::error_code code;
        bool prepared = false;
        if (fs::is_directory(folder, code)) {
            // The path is set before the package is read, so a failure message names the folder
            // that was tried.
            resource.SetPath(PathText(folder));
            prepared = resource.PrepareQmxObjectFromDirectory({}, &message);
        } else if (content == ResourceContent::InFiles) {
            prepared = resource.PrepareQmxObject(extractTo, &message);
        } else {
            prepared = resource.PrepareQmxObjectFromMemory(extractTo, &message);
        }
        if (!prepared) {
            error = "the design package " + ToUtf8(resource.GetPath()) + " cannot be read: " + ToUtf8(message);
            return false;
        }
    }
    return true;
}

/// A questionnaire file names its media files from its own folder, the surveys folder, and the host serves those
/// below Resources/ by their paths inside it, as it does those of the other survey files.
void ServeMediaFromResourcesFolder(CQuestionnaire& survey, const fs::path& surveys)
{
    // Both paths are normalized as text, without looking at the disk, so that "." and ".." parts
    // do not spoil the comparison below.
    const fs::path served = (surveys / "Resources").lexically_normal();
    for (int index = 0; index < survey.GetResourceCount(); ++index) {
        CMediaResource& resource = *survey.GetAdrResource(index);
        if (resource.IsQmx() || resource.IsStoredOutside())
            continue;
        // With "/s/Resources" served, "/s/Resources/img/a.png" becomes "img/a.png".
        // "/s/other/a.png" gives "../other/a.png", whose first part shows that it lies outside,
        // and keeps its path. The result is empty when the two paths cannot be related, such as an
        // absolute and a relative one.
        const fs::path inside = fs::path(ToUtf8(resource.GetPath())).lexically_normal().lexically_relative(served);
        if (!inside.empty() && *inside.begin() != "..")
            resource.SetPath(PathText(inside.generic_string()));
    }
}

/// Why a "Survey" XML file cannot be read; empty when it is read.
std::string ReadSurveyXml(HostSurvey& survey, const fs::path& path)
{
    const std::optional<std::string> bytes = ReadBytes(path);
    if (!bytes)
        return "the file cannot be read";
    CMarkup xml;
    if (!xml.SetDocBytes(*bytes))
        return ToUtf8(xml.GetError());
    return survey.FromXML(xml) ? std::string() : ToUtf8(survey.GetLastError());
}

/// Why a quota file cannot be read; empty when it is read.
std::string ReadQuotaXml(CQuota& quota, const CQuestionnaire& survey, const fs::path& path)
{
    const std::optional<std::string> bytes = ReadBytes(path);
    if (!bytes)
        return "the file cannot be read";
    CMarkup xml;
    if (!xml.SetDocBytes(*bytes))
        return ToUtf8(xml.GetError());
    // FromXML takes these two as arguments; their values are not used afterwards.
    CQuota::AllocationType type{};
    int32_t agent = 0;
    return quota.FromXML(xml, &survey, type, agent, true) ? std::string() : "it has no \"Quota\" element";
}

/// Reads the survey from its file, and gives the reason when it cannot.
bool ReadSurveyFile(HostSurvey& survey, const fs::path& path, const CString& resourceFolder, std::string& error)
{
    const std::string shown = path.string();
    // The extension alone chooses the reader. Load lets through only ".xml", ".zev" and ".qex", so
    // the last branch below is for ".qex".
    if (path.extension() == ".xml") {
        const std::string reason = ReadSurveyXml(survey, path);
        if (!reason.empty())
            error = shown + ": not a readable \"Survey\" XML file: " + reason;
        return reason.empty();
    }
    const bool read = path.extension() == ".zev" ? survey.Read(PathText(path), true, true, true, false, true,
                                                               DataBaseType::QuestionnaireFile, 0, false)
                                                 : survey.ReadFromExchangeFormat(PathText(path), resourceFolder);
    if (!read)
        error = shown + ": " + ToUtf8(survey.GetLastError());
    return read;
}

}  // namespace

// The set of counted interviews belongs to the quota it was counted in, so a new quota starts with
// an empty one; otherwise CountComplete would skip interviews that the new quota has not seen.
void SurveyQuota::Set(std::unique_ptr<CQuota> quota)
{
    const auto lock = Lock();
    m_quota = std::move(quota);
    m_counted.clear();
}

// Looks only at interviews already counted, not at pending ones, and so does not wait for them as
// IsFullForComplete does. No quota, or an interview that fits no category, means not full. `cells`
// may be null, and is written only when the answer is true.
bool SurveyQuota::IsFull(const CMasqueSaisie& interview, CString* cells)
{
    const auto lock = Lock();
    CQuota::Category category;
    if (!m_quota || !m_quota->GetCategoryForInterview(interview, category, false))
        return false;
    std::vector<int> tokens;
    if (!m_quota->GetReached(true, false, false, false, category, &tokens))
        return false;
    if (cells)
        *cells = m_quota->GetDescriptionTokens(tokens, *interview.GetQuestionnaire(), interview.GetLanguageId());
    return true;
}

void SurveyQuota::CountComplete(const CMasqueSaisie& interview)
{
    const auto lock = Lock();
    CQuota::Category category;
    // The seed is the key, so counting the same interview twice adds it once. The order matters:
    // without a quota nothing is marked, but an interview outside every category is marked though
    // it adds nothing.
    if (m_quota && m_counted.insert(interview.GetSeed()).second &&
        m_quota->GetCategoryForInterview(interview, category, false))
        m_quota->AddCompleteInterview(category);
}

// The caller must hold `lock`, and hold it just once: the wait gives up one level of the recursive
// mutex, and with a second level held EndCount could never get in to end the wait. An interview
// that is itself pending would count against itself, so this is to be asked before BeginCount. If
// the caller keeps the lock from the answer until BeginCount, no other interview can take the
// place in between.
bool SurveyQuota::IsFullForComplete(std::unique_lock<std::recursive_mutex>& lock, const CMasqueSaisie& interview)
{
    // Each turn starts afresh, category included, because the quota and its counts may change
    // while the wait has the lock released.
    for (;;) {
        CQuota::Category category;
        if (!m_quota || !m_quota->GetCategoryForInterview(interview, category, false))
            return false;
        // Pending interviews are added for the test and taken out again under the same lock, so no
        // other thread sees the raised counts. Take a cell reached at 10, with 9 counted and 1
        // pending: the test sees 10 and waits. If that save succeeds, the next turn finds 10 and
        // nothing pending, and answers true; if it fails, the next turn finds 9 and answers false.
        for (const auto& [number, counting] : m_counting)
            m_quota->AddCompleteInterview(counting);
        std::vector<int> tokens;
        const bool reached = m_quota->GetReached(true, false, false, false, category, &tokens);
        for (const auto& [number, counting] : m_counting)
            m_quota->RemoveCompleteInterview(counting);
        // Not reached even if every pending save succeeds, so there is nothing to wait for.
        if (!reached)
            return false;
        // With nothing pending, the counted interviews alone reach the quota, and no failed save
        // can free a place.
        if (m_counting.empty())
            return true;
        const HandlerPool::Waiting waiting;
        m_countEnded.wait(lock);
    }
}

// Holds a place for an interview while it is being saved. The category is worked out now and
// stored, so EndCount needs only the number. An interview already counted is left out, so saving
// it again takes no second place. Each call needs its EndCount, also when the save fails, or a
// thread in IsFullForComplete could wait for ever.
void SurveyQuota::BeginCount(const CMasqueSaisie& interview)
{
    const auto lock = Lock();
    CQuota::Category category;
    if (m_quota && !m_counted.contains(interview.GetSeed()) &&
        m_quota->GetCategoryForInterview(interview, category, false))
        m_counting[interview.GetSeed()] = std::move(category);
}

// Turns a pending interview into a counted one, or gives its place back when the save failed.
// `number` is the seed that BeginCount used as key.
void SurveyQuota::EndCount(int32_t number, bool saved)
{
    {
        const auto lock = Lock();
        const auto found = m_counting.find(number);
        // BeginCount made no entry when the interview had no category or was already counted; then
        // no waiting thread depends on it.
        if (found == m_counting.end())
            return;
        // The insert guards against CountComplete having counted the interview meanwhile. Adding
        // and erasing happen under one lock, so a waiting thread never finds the interview both
        // counted and pending, or neither.
        if (saved && m_counted.insert(number).second)
            m_quota->AddCompleteInterview(found->second);
        m_counting.erase(found);
    }
    // Called once the lock is released, so that woken threads can take it at once. All are woken,
    // because each may be waiting about a different category.
    m_countEnded.notify_all();
}

void HostSurvey::LogTextFault(const CQuestion* question, const CString& fault) const
{
    // Piped texts could move a script about without end; a survey with this many faults has been told enough.
    constexpr size_t kMostLogged = 1000;
    const CString where = question ? u"question " + question->GetShortcut() : CString(u"a page");
    std::string line = ToUtf8(where + u": " + fault);
    {
        const std::lock_guard lock(m_loggedLock);
        // The size is tested first, so a full set takes no more lines and even a new fault goes
        // unlogged. The lock covers only the set, not the call to the log.
        if (m_loggedFaults.size() >= kMostLogged || !m_loggedFaults.insert(line).second)
            return;
    }
    // The line goes in as an argument, not as the format, because an author's text may contain
    // "%".
    GetServer()->LogError(m_name, u"%s", {FromUtf8(line)});
}

namespace {

// Trimming comes first so that a message of blanks alone counts as missing and gives the code
// instead, such as "error 12".
CString ScriptErrorReason(int error)
{
    CString reason = CVeltoLanguage::GetErrorMessageFromCode(error, kLanguageEnglish);
    reason.Trim();
    return reason.IsEmpty() ? Formatted(u"error %d", error) : reason;
}

/// An author's text as one short line of the log.
CString Quoted(const CString& text)
{
    // A text of 100 characters is shown as its first 80 and "...", 85 characters with the quotes.
    constexpr int kLongestShown = 80;
    CString shown = text.GetLength() > kLongestShown ? text.Left(kLongestShown) + u"..." : text;
    for (int index = 0; index < shown.GetLength(); ++index) {
        // A line break in a script would otherwise split the log entry in two.
        if (shown[index] < u' ' || shown[index] == u'\x7f')
            shown.SetAt(index, u' ');
    }
    return u'"' + shown + u'"';
}

}  // namespace

void HostSurvey::LogCaptionScriptError(const CQuestion* question, int error, int start) const
{
    LogTextFault(question, Formatted(u"a caption script does not compile: %s, at character %d of the caption",
                                     ScriptErrorReason(error), start));
}

// LogTextFault compares finished lines, which hold the script as shortened by Quoted. Two long
// scripts of one question that differ only past the cut, with the same error at the same place,
// are therefore logged once.
void HostSurvey::LogScriptError(const CQuestion* question, const CString& script, int error, int start) const
{
    LogTextFault(question, Formatted(u"the script %s does not compile: %s, at character %d of the script",
                                     Quoted(script), ScriptErrorReason(error), start));
}

void HostSurvey::LogRoutingScriptError(const CQuestion* question, int32_t routing, const CString& script, int error,
                                       int start) const
{
    LogTextFault(question, Formatted(u"the script %s of routing %d does not compile: %s, at character %d of the script",
                                     Quoted(script), routing, ScriptErrorReason(error), start));
}

void HostSurvey::LogUnknownName(const CQuestion* question, const CString& name) const
{
    LogTextFault(question, Formatted(u"a text names %s, which is no question, keyword or property, and shows nothing",
                                     Quoted(u"??" + name + u"??")));
}

// `name` is empty once moved, so the later initializers read m_name. That works only while m_name
// is declared before m_navigable and m_interviewFolder, since members are initialized in the order
// of their declaration.
HostSurvey::HostSurvey(CHttpMasqueServerVirtual* server, int32_t id, CString name, const Settings& settings)
    : CHttpQuestionnaireVirtual(server),
      m_id(id),
      m_name(std::move(name)),
      m_navigable(settings.navigableSurveys.contains(ToUtf8(m_name))),
      m_baseUrl(settings.baseUrl),
      m_recordedBodyLimit(settings.maxRecordedBodyBytes),
      m_interviewFolder(settings.data / "interviews" / ToUtf8(m_name))
{}

// A fault that concerns the whole folder, such as a bad or double name or an unreadable list of
// numbers, returns false. A fault inside one survey only adds its reason to m_leftOut, and the
// other surveys are still loaded.
bool SurveyCatalog::Load(CHttpMasqueServerVirtual& server, const Settings& settings, std::string& error)
{
    std::error_code code;
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(settings.surveys, code)) {
        const std::string file = entry.path().filename().string();
        // The suffix is tested apart because "health.quota.xml" also has the extension ".xml" and
        // would be taken for a survey.
        if (entry.is_regular_file() && !file.ends_with(kQuotaSuffix) &&
            (entry.path().extension() == ".xml" || entry.path().extension() == ".qex" ||
             entry.path().extension() == ".zev"))
            files.push_back(entry.path());
    }
    // A folder that cannot be opened gives a loop without turns and sets `code`, so the test can
    // stand after the loop.
    if (code) {
        error = "cannot read the surveys folder " + settings.surveys.string() + ": " + code.message();
        return false;
    }
    // A folder is listed in no fixed order; sorting makes the numbers given to new surveys follow
    // from the file names.
    std::sort(files.begin(), files.end());
    // Checked before numbering: a bad name written to the list would make ReadSurveyNumbers refuse
    // the whole list at the next start.
    for (const fs::path& path : files) {
        if (!IsSurveyName(path.stem().string())) {
            error = path.string() + ": a survey's name holds only letters, digits, '-' and '_'";
            return false;
        }
    }
    std::map<std::string, int32_t> numbers;
    const fs::path numbersFile = settings.data / kSurveyNumbersFile;
    // When the list cannot be read, the second call is not made, so the old list is not
    // overwritten.
    if (!ReadSurveyNumbers(numbersFile, numbers, error) || !NumberNewSurveys(numbersFile, files, numbers, error))
        return false;

    const fs::path resources = settings.data / "resources";
    fs::create_directories(resources, code);
    const CString resourceFolder = PathText(resources) + u"/";
    std::set<std::string> names;
    for (const fs::path& path : files) {
        const std::string name = path.stem().string();
        // "health.xml" and "health.zev" share a stem, and so would share one number, one quota
        // file and one interview folder.
        if (!names.insert(name).second) {
            error = path.string() + ": another file holds a survey of the same name";
            return false;
        }
        std::string reason;
        std::unique_ptr<HostSurvey> survey =
            LoadSurvey(server, settings, path, numbers.at(name), resourceFolder, reason);
        if (!survey) {
            m_leftOut.push_back(std::move(reason));
            continue;
        }
        // The maps hold plain pointers, taken before the move below. m_surveys owns the objects,
        // and they stay where they are when it grows.
        m_byName[survey->GetSurveyName()] = survey.get();
        m_byId[survey->GetHostId()] = survey.get();
        m_surveys.push_back(std::move(survey));
    }
    // A folder that holds surveys, none of which can be served, is a mistake to be mended before the host starts.
    if (m_surveys.empty() && !m_leftOut.empty()) {
        for (const std::string& reason : m_leftOut)
            error += reason + "\n";
        error += "no survey of " + settings.surveys.string() + " can be served";
        return false;
    }
    // A folder without any survey file also gets here: nothing was left out, so the host starts
    // with an empty catalog.
    return true;
}

// Returns null with the reason in `error` when any step fails. The quota comes last because
// reading it and filling it in both need the survey already read.
std::unique_ptr<HostSurvey> SurveyCatalog::LoadSurvey(CHttpMasqueServerVirtual& server, const Settings& settings,
                                                      const fs::path& path, int32_t number,
                                                      const CString& resourceFolder, std::string& error)
{
    const std::string name = path.stem().string();
    const std::string shown = path.string();
    auto survey = std::make_unique<HostSurvey>(&server, number, FromUtf8(name), settings);
    if (!ReadSurveyFile(*survey, path, resourceFolder, error))
        return nullptr;
    const bool isQuestionnaireFile = path.extension() == ".zev";
    const ResourceContent content = isQuestionnaireFile ? ResourceContent::InFiles : ResourceContent::InSurvey;
    if (!PreparePackages(*survey, settings.surveys, content, resourceFolder, error)) {
        // PreparePackages names only the package, so the survey file is put in front.
        error = shown + ": " + error;
        return nullptr;
    }
    if (isQuestionnaireFile)
        ServeMediaFromResourcesFolder(*survey, settings.surveys);
    survey->SyncGenerationFromInternetOptions();
    if (settings.singleSessionSurveys.contains(name))
        survey->BlockMultipleSessions(true);
    survey->PrepareSurveyForCollection(true);

    // A survey is served with its quota or not at all: without it, a full cell would go on taking respondents.
    std::unique_ptr<CQuota> quota;
    const fs::path quotaPath = settings.surveys / (name + std::string(kQuotaSuffix));
    // A quota file beside the survey takes precedence over the quota inside the survey file, which
    // is used only when there is no such file.
    if (fs::exists(quotaPath)) {
        quota = std::make_unique<CQuota>();
        const std::string reason = ReadQuotaXml(*quota, *survey, quotaPath);
        if (!reason.empty()) {
            error = quotaPath.string() + ": not a readable quota: " + reason;
            return nullptr;
        }
    } else if (survey->GetQuota()) {
        // SurveyQuota owns the quota it is given, while this one belongs to the survey, so the
        // host counts in a second object.
        quota = std::make_unique<CQuota>(*survey->GetQuota());
    }
    if (quota) {
        quota->FillMissingInfo(*survey);
        // The counts are cleared before Set hands the quota over; after that call `quota` is null
        // and the counts are reached through SurveyQuota.
        ClearCounts(*quota);
        survey->GetHostQuota().Set(std::move(quota));
    }
    return survey;
}

// Null for an unknown name, and also for a survey that Load left out. The catalog keeps ownership
// of the survey returned.
const HostSurvey* SurveyCatalog::Find(const CString& name) const
{
    const auto found = m_byName.find(name);
    return found == m_byName.end() ? nullptr : found->second;
}

const HostSurvey* SurveyCatalog::Find(int32_t id) const
{
    const auto found = m_byId.find(id);
    return found == m_byId.end() ? nullptr : found->second;
}

}  // namespace velto::host
