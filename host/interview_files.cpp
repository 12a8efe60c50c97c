#include "interview_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <limits>

#include "interview/masque_saisie.h"
#include "platform/encoding.h"
#include "platform/exception.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "survey_catalog.h"

namespace velto::host {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFilePrefix = "Intvw";
constexpr const char* kNumbersFile = "interview-numbers";
constexpr const char* kLockFile = "host.lock";
/// Numbers written down at a time: one write for so many new interviews.
constexpr int32_t kNumberBlock = 100;

/// The number of a file "IntvwN", else 0.
int32_t NumberOfFile(const std::string& name)
{
    if (!name.starts_with(kFilePrefix))
        return 0;
    int32_t number = 0;
    const char* begin = name.data() + kFilePrefix.size();
    const char* end = name.data() + name.size();
    const auto [stop, status] = std::from_chars(begin, end, number);
    return status == std::errc() && stop == end && number > 0 ? number : 0;
}

fs::path FileOf(const HostSurvey& survey, int32_t number)
{
    return survey.GetInterviewFolder() / (std::string(kFilePrefix) + std::to_string(number));
}

/// Beside the interview's file. Its name is no interview's, so that the interviews are still found by their names.
fs::path StoredMarkOf(const HostSurvey& survey, int32_t number)
{
    return survey.GetInterviewFolder() / (std::string(kFilePrefix) + std::to_string(number) + ".stored");
}

}  // namespace

InterviewFiles::InterviewFiles(fs::path dataFolder) : m_folder(std::move(dataFolder)) {}

InterviewFiles::~InterviewFiles()
{
    if (m_lockFile >= 0)
        ::close(m_lockFile);
}

bool InterviewFiles::Lock(std::string& error)
{
    // Two hosts on one folder would give the same numbers and overwrite each other's files.
    const fs::path lockPath = m_folder / kLockFile;
    m_lockFile = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (m_lockFile < 0 || ::flock(m_lockFile, LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK ? "another velto-host uses the data folder " + m_folder.string()
                                     : "cannot write in the data folder " + m_folder.string();
        return false;
    }
    return true;
}

bool InterviewFiles::Open(const std::vector<const HostSurvey*>& surveys, std::string& error)
{
    std::error_code code;
    for (const HostSurvey* survey : surveys) {
        const fs::path& folder = survey->GetInterviewFolder();
        if (!fs::create_directories(folder, code) && code) {
            error = "cannot create " + folder.string() + ": " + code.message();
            return false;
        }
        // What a save that a crash cut short left behind; the lock on the data folder says that no save runs now.
        CReplacementFile::RemoveLeftovers(FromUtf8(folder.string()));
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, code)) {
            if (const int32_t number = NumberOfFile(entry.path().filename().string())) {
                m_surveyOfNumber[number] = survey->GetHostId();
                m_lastNumber = std::max(m_lastNumber, number);
            }
        }
    }

    CReplacementFile::RemoveLeftovers(FromUtf8(m_folder.string()));
    const CString numbersPath = FromUtf8((m_folder / kNumbersFile).string());
    if (const std::optional<std::string> text = ReadFileBytes(numbersPath)) {
        int32_t reserved = 0;
        std::from_chars(text->data(), text->data() + text->size(), reserved);
        m_lastNumber = std::max(m_lastNumber, reserved);
    }
    // Writing the next block now also proves that the folder takes files.
    if (!Reserve(m_lastNumber)) {
        error = "cannot write in the data folder " + m_folder.string();
        return false;
    }
    return true;
}

bool InterviewFiles::Reserve(int32_t last)
{
    constexpr int32_t kHighest = std::numeric_limits<int32_t>::max();
    const int32_t reserved = last > kHighest - kNumberBlock ? kHighest : last + kNumberBlock;
    if (!ReplaceFileBytes(FromUtf8((m_folder / kNumbersFile).string()), std::to_string(reserved) + "\n"))
        return false;
    m_reserved = reserved;
    return true;
}

int32_t InterviewFiles::NewNumber()
{
    const std::lock_guard lock(m_lock);
    if (m_lastNumber >= std::numeric_limits<int32_t>::max() - kNumberBlock)
        return 0;
    if (m_lastNumber + 1 > m_reserved && !Reserve(m_lastNumber))
        return 0;
    return ++m_lastNumber;
}

int32_t InterviewFiles::SurveyOf(int32_t number) const
{
    const std::lock_guard lock(m_lock);
    const auto found = m_surveyOfNumber.find(number);
    return found == m_surveyOfNumber.end() ? 0 : found->second;
}

void InterviewFiles::Register(int32_t number, int32_t surveyId)
{
    const std::lock_guard lock(m_lock);
    m_surveyOfNumber.try_emplace(number, surveyId);
}

std::vector<int32_t> InterviewFiles::NumbersOf(int32_t surveyId) const
{
    const std::lock_guard lock(m_lock);
    std::vector<int32_t> numbers;
    for (const auto& [number, survey] : m_surveyOfNumber) {
        if (survey == surveyId)
            numbers.push_back(number);
    }
    return numbers;
}

bool InterviewFiles::Write(CMasqueSaisie& interview, const HostSurvey& survey, CString& error) const
{
    try {
        CReplacementFile file(FromUtf8(FileOf(survey, interview.GetSeed()).string()));
        if (!interview.SaveToFile(file)) {
            error = interview.GetLastError();
            return false;
        }
        file.Commit();
        return true;
    } catch (const CException& exception) {
        error = exception.GetErrorMessage();
        return false;
    }
}

bool InterviewFiles::Read(CMasqueSaisie& interview, const HostSurvey& survey, int32_t number, CString& error) const
{
    const fs::path path = FileOf(survey, number);
    if (!interview.Read(FromUtf8(path.string())) || !interview.IsCreated() || interview.GetSeed() != number) {
        error = u"No interview " + FromUtf8(std::to_string(number)) + u" of " + survey.GetSurveyName() + u": " +
                interview.GetLastError();
        return false;
    }
    return true;
}

bool InterviewFiles::IsStored(const HostSurvey& survey, int32_t number) const
{
    std::error_code code;
    return fs::exists(StoredMarkOf(survey, number), code);
}

bool InterviewFiles::MarkStored(const HostSurvey& survey, int32_t number, CString& error) const
{
    CFileException failure;
    if (ReplaceFileBytes(FromUtf8(StoredMarkOf(survey, number).string()), {}, &failure))
        return true;
    error = failure.GetErrorMessage();
    return false;
}

}  // namespace velto::host
