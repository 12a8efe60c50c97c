#include "interview_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <set>

#include "http_server.h"
#include "interview/masque_saisie.h"
#include "platform/encoding.h"
#include "platform/exception.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "survey_catalog.h"

namespace velto::host {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFilePrefix = kInterviewFilePrefix;
constexpr const char* kNumbersFile = "interview-numbers";
constexpr const char* kLockFile = "host.lock";
/// Numbers written down at a time: one write for so many new interviews.
constexpr int32_t kNumberBlock = 100;

/// The block of numbers after `last`.
int32_t BlockAfter(int32_t last)
{
    constexpr int32_t kHighest = std::numeric_limits<int32_t>::max();
    return last > kHighest - kNumberBlock ? kHighest : last + kNumberBlock;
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

/// Opens an interview file for a write in place and takes the space for its new content, so that a full disk or a
/// want of descriptors shows before anything of the file changes. -1, with the system's error, when either fails.
/// Only a new interview's file is opened to be created: such an opening may take the lock of the survey's folder,
/// which the saves of every respondent would wait for, so the file of any other is looked for first.
int OpenInPlace(const fs::path& file, size_t size, bool created, int& failure)
{
    int descriptor = created ? -1 : ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0 && (created || errno == ENOENT))
        descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        failure = errno;
        return -1;
    }
    if (::fallocate(descriptor, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) != 0 && errno != EOPNOTSUPP) {
        failure = errno;
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

/// Writes the whole file over the old one through a descriptor of OpenInPlace, which it closes, without a flush: the
/// journal holds the content until the file is on disk. False when the file may hold part of the new content.
bool WriteInPlace(int descriptor, std::string_view bytes)
{
    bool whole = true;
    for (off_t offset = 0; whole && offset < static_cast<off_t>(bytes.size());) {
        const ssize_t written = ::pwrite(descriptor, bytes.data() + offset, bytes.size() - offset, offset);
        if (written > 0)
            offset += written;
        else if (written == 0 || errno != EINTR)
            whole = false;
    }
    whole = whole && ::ftruncate(descriptor, static_cast<off_t>(bytes.size())) == 0;
    return ::close(descriptor) == 0 && whole;
}

/// Flushes the files, and the folders that hold them, whose names were created since they were last flushed.
bool FlushFiles(const fs::path& dataFolder, const SaveJournal::Files& files)
{
    std::set<fs::path> folders;
    bool flushed = true;
    for (const std::string& name : files) {
        const fs::path file = dataFolder / name;
        folders.insert(file.parent_path());
        const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        // A file that is gone was the first save of an interview that never got further.
        if (descriptor < 0) {
            flushed = flushed && errno == ENOENT;
            continue;
        }
        flushed = ::fsync(descriptor) == 0 && flushed;
        ::close(descriptor);
    }
    for (const fs::path& folder : folders) {
        const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        flushed = descriptor >= 0 && ::fsync(descriptor) == 0 && flushed;
        if (descriptor >= 0)
            ::close(descriptor);
    }
    return flushed;
}

}  // namespace

InterviewFiles::InterviewFiles(fs::path dataFolder) : m_folder(dataFolder), m_journal(std::move(dataFolder)) {}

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
    // The saves that a crash caught before their files were written go to the files first.
    if (!m_journal.Open(error))
        return false;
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
            const int32_t number = InterviewNumberOfFile(entry.path().filename().string());
            // What the first save of an interview left when it failed and a crash came before the file was removed.
            if (number && entry.is_regular_file(code) && entry.file_size(code) == 0) {
                fs::remove(entry.path(), code);
                continue;
            }
            if (number) {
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
    if (!WriteReserved(BlockAfter(m_lastNumber))) {
        error = "cannot write in the data folder " + m_folder.string();
        return false;
    }
    m_reserved = BlockAfter(m_lastNumber);
    return true;
}

bool InterviewFiles::WriteReserved(int32_t reserved)
{
    return ReplaceFileBytes(FromUtf8((m_folder / kNumbersFile).string()), std::to_string(reserved) + "\n");
}

int32_t InterviewFiles::NewNumber()
{
    std::unique_lock lock(m_numberLock);
    for (;;) {
        if (m_lastNumber >= std::numeric_limits<int32_t>::max() - kNumberBlock)
            return 0;
        const bool due = m_reserved - m_lastNumber <= kNumberBlock / 2;
        if (m_lastNumber < m_reserved && !(due && !m_reserving))
            return ++m_lastNumber;
        if (m_reserving) {
            // Every number written down is given: wait for the block that is being written.
            const HandlerPool::Waiting waiting;
            m_reservedChanged.wait(lock);
            continue;
        }
        // This thread writes the next block down, and gives a number of the current one meanwhile if one is left.
        m_reserving = true;
        const int32_t reserved = BlockAfter(m_reserved);
        const int32_t number = m_lastNumber < m_reserved ? ++m_lastNumber : 0;
        lock.unlock();
        bool written = false;
        {
            const HandlerPool::Waiting waiting;
            written = WriteReserved(reserved);
        }
        lock.lock();
        m_reserving = false;
        if (written)
            m_reserved = std::max(m_reserved, reserved);
        m_reservedChanged.notify_all();
        if (number)
            return number;
        if (!written)
            return 0;
    }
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

std::string InterviewFiles::RelativePath(const fs::path& file) const
{
    return file.lexically_relative(m_folder).string();
}

bool InterviewFiles::Write(CMasqueSaisie& interview, const HostSurvey& survey, bool created, CString& error)
{
    CMemFile record;
    try {
        if (!interview.SaveToFile(record)) {
            error = interview.GetLastError();
            return false;
        }
    } catch (const CException& exception) {
        error = exception.GetErrorMessage();
        return false;
    }
    const int32_t number = interview.GetSeed();
    const fs::path file = FileOf(survey, number);
    const std::string_view bytes = record.GetBytes();
    // The file is opened, and its space taken, before the save goes to the journal: these are the steps that fail and
    // leave the file as it was. Once the journal holds the save, its page stands whatever the write of the file does,
    // and a save is refused only while nothing of it can be on disk, so that no crash brings a refused page back.
    int code = 0;
    const int descriptor = OpenInPlace(file, bytes.size(), created, code);
    SaveJournal::Ticket ticket;
    std::string failure;
    bool appended = false;
    if (descriptor >= 0) {
        const HandlerPool::Waiting waiting;
        appended = m_journal.Append(RelativePath(file), bytes, ticket, failure);
    }
    if (!appended) {
        if (descriptor >= 0)
            ::close(descriptor);
        std::error_code unused;
        if (created)
            fs::remove(file, unused);
        error = FromUtf8(descriptor < 0 ? "cannot write " + file.string() + ": " + std::strerror(code) : failure);
        return false;
    }
    const bool written = WriteInPlace(descriptor, bytes);
    {
        // Written or not, the record is on disk and stands: until the file holds it, it is read from here.
        const std::lock_guard lock(m_unwrittenLock);
        if (written)
            m_unwritten.erase(number);
        else
            m_unwritten[number] = {file, record.Detach()};
    }
    m_journal.Finish(ticket);
    return true;
}

bool InterviewFiles::Read(CMasqueSaisie& interview, const HostSurvey& survey, int32_t number, CString& error) const
{
    std::optional<std::string> unwritten;
    {
        const std::lock_guard lock(m_unwrittenLock);
        if (const auto found = m_unwritten.find(number); found != m_unwritten.end())
            unwritten = found->second.bytes;
    }
    return ReadFrom(interview, survey, number, std::move(unwritten), error);
}

bool InterviewFiles::ReadAsSaved(CMasqueSaisie& interview, const HostSurvey& survey, int32_t number,
                                 CString& error) const
{
    // The file before the journals: a write of it that runs meanwhile keeps its record in a journal until the file
    // is on disk, so that a file read while torn is replaced by that record.
    const fs::path path = FileOf(survey, number);
    std::optional<std::string> bytes = ReadFileBytes(FromUtf8(path.string()));
    if (std::optional<std::string> journalled = SaveJournal::LastSaveOf(m_folder, RelativePath(path)))
        bytes = std::move(journalled);
    if (!bytes)
        bytes.emplace();
    return ReadFrom(interview, survey, number, std::move(bytes), error);
}

/// From `bytes` when given, else from the interview's file.
bool InterviewFiles::ReadFrom(CMasqueSaisie& interview, const HostSurvey& survey, int32_t number,
                              std::optional<std::string> bytes, CString& error) const
{
    bool read = false;
    if (bytes) {
        CMemFile file(std::move(*bytes));
        read = interview.ReadFromFile(file);
    } else {
        read = interview.Read(FromUtf8(FileOf(survey, number).string()));
    }
    if (!read || !interview.IsCreated() || interview.GetSeed() != number) {
        error = u"No interview " + FromUtf8(std::to_string(number)) + u" of " + survey.GetSurveyName() + u": " +
                interview.GetLastError();
        return false;
    }
    return true;
}

bool InterviewFiles::IsUnwritten(int32_t number) const
{
    const std::lock_guard lock(m_unwrittenLock);
    return m_unwritten.contains(number);
}

std::vector<int32_t> InterviewFiles::UnwrittenNumbers() const
{
    const std::lock_guard lock(m_unwrittenLock);
    std::vector<int32_t> numbers;
    for (const auto& [number, unwritten] : m_unwritten)
        numbers.push_back(number);
    return numbers;
}

void InterviewFiles::WriteAgain(int32_t number)
{
    std::optional<Unwritten> unwritten;
    {
        const std::lock_guard lock(m_unwrittenLock);
        if (const auto found = m_unwritten.find(number); found != m_unwritten.end())
            unwritten = found->second;
    }
    int code = 0;
    if (!unwritten)
        return;
    const int descriptor = OpenInPlace(unwritten->file, unwritten->bytes.size(), false, code);
    if (descriptor < 0 || !WriteInPlace(descriptor, unwritten->bytes))
        return;
    const std::lock_guard lock(m_unwrittenLock);
    m_unwritten.erase(number);
}

void InterviewFiles::Checkpoint()
{
    const std::lock_guard checkpoint(m_checkpointLock);
    std::optional<SaveJournal::Files> files;
    {
        // A file that waits to be written again may have its only whole copy in either journal.
        const std::lock_guard lock(m_unwrittenLock);
        if (m_unwritten.empty())
            files = m_journal.BeginCheckpoint();
    }
    if (files) {
        const bool flushed = FlushFiles(m_folder, *files);
        m_journal.EndCheckpoint(std::move(*files), flushed);
    }
}

bool InterviewFiles::IsStored(const HostSurvey& survey, int32_t number) const
{
    std::error_code code;
    return fs::exists(StoredMarkOf(survey, number), code);
}

bool InterviewFiles::MarkStored(const HostSurvey& survey, int32_t number, CString& error) const
{
    // The mark is an empty file: made in one step, which a crash leaves done or undone, and without a flush, since a
    // mark that a crash takes back costs only the database's check, at the next attempt, that it holds the interview.
    const fs::path mark = StoredMarkOf(survey, number);
    const int descriptor = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        error = FromUtf8("cannot write " + mark.string() + ": " + std::strerror(errno));
        return false;
    }
    ::close(descriptor);
    return true;
}

}  // namespace velto::host
