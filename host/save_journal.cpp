#include "save_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <map>

#include "platform/crypto.h"
#include "platform/encoding.h"
#include "platform/file_system.h"

namespace velto::host {
namespace {

namespace fs = std::filesystem;

constexpr const char* kJournalNames[] = {"save-journal-1", "save-journal-2"};

/// What a record is. The numbers are stored in the journal.
enum class RecordKind : uint32_t {
    /// A save that counts for nothing, voided in place after its file was left as it was. No save is voided any more,
    /// since none is refused once it is on disk, but a journal that an older host left may hold such records.
    Void = 0,
    Save = 1,
};

/// A record: this header in the machine's byte order, the file's path, then its content. The checksum covers all but
/// the magic and the kind, so that a record voided in place still reads as whole and a torn one is known.
struct Header {
    uint32_t magic;
    uint32_t kind;
    uint64_t sequence;
    uint32_t nameSize;
    uint32_t size;
    uint32_t checksum;
    uint32_t unused;
};
constexpr uint32_t kMagic = 0x4a53'5456;
constexpr size_t kChecked = offsetof(Header, sequence);

uint32_t ChecksumOf(const Header& header, std::string_view name, std::string_view bytes)
{
    const auto* fields = reinterpret_cast<const uint8_t*>(&header) + kChecked;
    uint32_t checksum = Crc32({fields, offsetof(Header, checksum) - kChecked});
    checksum = Crc32(AsBytes(name), checksum);
    return Crc32(AsBytes(bytes), checksum);
}

std::string RecordOf(uint64_t sequence, std::string_view name, std::string_view bytes)
{
    Header header{kMagic,
                  static_cast<uint32_t>(RecordKind::Save),
                  sequence,
                  static_cast<uint32_t>(name.size()),
                  static_cast<uint32_t>(bytes.size()),
                  0,
                  0};
    header.checksum = ChecksumOf(header, name, bytes);
    std::string record(reinterpret_cast<const char*>(&header), sizeof header);
    record.append(name);
    record.append(bytes);
    return record;
}

bool WriteAt(int descriptor, std::string_view bytes, uint64_t offset)
{
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(descriptor, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(written));
        offset += static_cast<uint64_t>(written);
    }
    return true;
}

std::optional<std::string> ReadAll(int descriptor)
{
    std::string content;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t size = ::pread(descriptor, buffer, sizeof buffer, static_cast<off_t>(content.size()));
        if (size < 0 && errno == EINTR)
            continue;
        if (size < 0)
            return std::nullopt;
        if (size == 0)
            return content;
        content.append(buffer, static_cast<size_t>(size));
    }
}

/// Only the interview files of the data folder are journalled; anything else in a record is not followed, nor a name
/// that the system would read only in part.
bool IsJournalled(const std::string& name)
{
    const fs::path path(name);
    return name.find('\0') == std::string::npos && path.is_relative() && std::distance(path.begin(), path.end()) == 3 &&
           *path.begin() == "interviews" && InterviewNumberOfFile(path.filename().string()) != 0 &&
           std::none_of(path.begin(), path.end(), [](const fs::path& part) { return part == ".." || part == "."; });
}

struct Newest {
    uint64_t sequence = 0;
    std::string bytes;
};

/// Reads the records up to the first that is torn or is no record: nothing after it was acknowledged.
void ReadRecords(std::string_view content, std::map<std::string, Newest>& newest)
{
    while (content.size() >= sizeof(Header)) {
        Header header;
        std::memcpy(&header, content.data(), sizeof header);
        const std::string_view rest = content.substr(sizeof header);
        if (header.magic != kMagic || header.nameSize > rest.size() || header.size > rest.size() - header.nameSize)
            return;
        const std::string_view name = rest.substr(0, header.nameSize);
        const std::string_view bytes = rest.substr(header.nameSize, header.size);
        if (ChecksumOf(header, name, bytes) != header.checksum)
            return;
        if (header.kind == static_cast<uint32_t>(RecordKind::Save)) {
            Newest& kept = newest[std::string(name)];
            if (header.sequence >= kept.sequence)
                kept = {header.sequence, std::string(bytes)};
        }
        content = rest.substr(header.nameSize + header.size);
    }
}

std::string SystemError(const std::string& what, int code)
{
    return what + ": " + std::strerror(code);
}

}  // namespace

int32_t InterviewNumberOfFile(std::string_view name)
{
    if (!name.starts_with(kInterviewFilePrefix))
        return 0;
    int32_t number = 0;
    const auto [stop, status] =
        std::from_chars(name.data() + kInterviewFilePrefix.size(), name.data() + name.size(), number);
    return status == std::errc() && stop == name.data() + name.size() && number > 0 ? number : 0;
}

struct SaveJournal::Waiter {
    enum class State { Waiting, Flushed, Failed };
    uint64_t offset;
    State state = State::Waiting;
    /// The record is cut off the journal, and refused once a flush has put the cut on disk, or at this time.
    std::optional<std::chrono::steady_clock::time_point> refusedBy;
};

SaveJournal::SaveJournal(fs::path dataFolder) : m_folder(std::move(dataFolder)) {}

SaveJournal::~SaveJournal()
{
    for (const Journal& journal : m_journals) {
        if (journal.descriptor >= 0)
            ::close(journal.descriptor);
    }
}

bool SaveJournal::Open(std::string& error)
{
    std::map<std::string, Newest> newest;
    for (int index = 0; index < 2; ++index) {
        const fs::path path = m_folder / kJournalNames[index];
        Journal& journal = m_journals[index];
        journal.descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
        const std::optional<std::string> content = journal.descriptor < 0 ? std::nullopt : ReadAll(journal.descriptor);
        if (!content) {
            error = SystemError("cannot read " + path.string(), errno);
            return false;
        }
        ReadRecords(*content, newest);
    }
    for (const auto& [name, record] : newest) {
        if (!IsJournalled(name))
            continue;
        const fs::path path = m_folder / name;
        std::error_code code;
        fs::create_directories(path.parent_path(), code);
        CFileException failure;
        if (!ReplaceFileBytes(FromUtf8(path.string()), record.bytes, &failure)) {
            error = "cannot write " + path.string() + ": " + ToUtf8(failure.GetErrorMessage());
            return false;
        }
    }
    for (int index = 0; index < 2; ++index) {
        if (::ftruncate(m_journals[index].descriptor, 0) != 0 || ::fsync(m_journals[index].descriptor) != 0) {
            error = SystemError("cannot empty " + (m_folder / kJournalNames[index]).string(), errno);
            return false;
        }
    }
    return true;
}

std::optional<std::string> SaveJournal::LastSaveOf(const fs::path& dataFolder, const std::string& file)
{
    std::map<std::string, Newest> newest;
    for (const char* name : kJournalNames) {
        const int descriptor = ::open((dataFolder / name).c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0)
            continue;
        if (const std::optional<std::string> content = ReadAll(descriptor))
            ReadRecords(*content, newest);
        ::close(descriptor);
    }
    const auto found = newest.find(file);
    if (found == newest.end())
        return std::nullopt;
    return std::move(found->second.bytes);
}

void SaveJournal::Cut(Journal& journal, uint64_t offset)
{
    journal.size = offset;
    journal.uncut = ::ftruncate(journal.descriptor, static_cast<off_t>(offset)) != 0;
}

bool SaveJournal::Append(const std::string& file, std::string_view bytes, Ticket& ticket, std::string& error)
{
    std::unique_lock lock(m_lock);
    Journal& journal = m_journals[m_current];
    // Behind the end lies a record that was refused; one appended after it would let it count again.
    if (journal.uncut)
        Cut(journal, journal.size);
    const uint64_t offset = journal.size;
    if (journal.uncut || !WriteAt(journal.descriptor, RecordOf(++m_sequence, file, bytes), offset)) {
        error = SystemError("cannot write the save journal", errno);
        Cut(journal, offset);
        return false;
    }
    journal.size = offset + sizeof(Header) + file.size() + bytes.size();
    ++journal.saves;
    journal.files.insert(file);
    ticket = {m_current, offset};

    Waiter waiter{offset};
    int failure = 0;
    if (!AwaitFlush(lock, journal, waiter, failure)) {
        --journal.saves;
        error = SystemError("cannot flush the save journal", failure ? failure : EIO);
        return false;
    }
    return true;
}

bool SaveJournal::AwaitFlush(std::unique_lock<std::mutex>& lock, Journal& journal, Waiter& waiter, int& failure)
{
    using Clock = std::chrono::steady_clock;
    journal.waiting.push_back(&waiter);
    while (waiter.state == Waiter::State::Waiting) {
        // One flush at a time, of either journal: of two flushes of one file the system tells a failed write to only
        // one, which may not be the one that it concerns.
        if (m_journals[0].flushing || m_journals[1].flushing) {
            m_flushed.wait(lock);
            continue;
        }
        if (Clock::now() < journal.retryAt) {
            m_flushed.wait_until(lock, journal.retryAt);
            continue;
        }
        // This save flushes for all that wait: those that come meanwhile share the next flush.
        journal.flushing = true;
        const std::vector<Waiter*> group = std::exchange(journal.waiting, {});
        if (journal.uncut)
            Cut(journal, journal.size);
        const bool cutting = journal.uncut;
        const bool settles = std::any_of(group.begin(), group.end(), [](Waiter* member) { return member->refusedBy; });
        lock.unlock();
        // A cut changes only the size, which fsync puts on disk where fdatasync might not.
        const bool flushed = !cutting && (settles ? ::fsync(journal.descriptor) : ::fdatasync(journal.descriptor)) == 0;
        const int code = cutting ? EIO : errno;
        lock.lock();
        journal.flushing = false;
        if (flushed) {
            for (Waiter* member : group)
                member->state = member->refusedBy ? Waiter::State::Failed : Waiter::State::Flushed;
            m_flushed.notify_all();
            continue;
        }
        // What the failed flush covered may be on disk or not, and so may what came after it: none of it counts. Its
        // records are cut off, and refused only once a flush has put the cut on disk, since a failed flush may have
        // written them whole and a power loss before the cut is on disk would bring them back. On a disk that fails
        // every flush for as long as a refusal waits, the refusal is given all the same.
        std::vector<Waiter*> members = group;
        members.insert(members.end(), journal.waiting.begin(), journal.waiting.end());
        journal.waiting.clear();
        std::optional<uint64_t> cut;
        const Clock::time_point now = Clock::now();
        for (Waiter* member : members) {
            if (!member->refusedBy) {
                cut = std::min(cut.value_or(member->offset), member->offset);
                member->refusedBy = now + kSettleTime;
            }
            if (now >= *member->refusedBy) {
                member->state = Waiter::State::Failed;
                failure = code;
            } else {
                journal.waiting.push_back(member);
            }
        }
        if (cut)
            Cut(journal, *cut);
        journal.retryAt = now + kSettleRetry;
        m_flushed.notify_all();
    }
    return waiter.state == Waiter::State::Flushed;
}

void SaveJournal::Finish(const Ticket& ticket)
{
    const std::lock_guard lock(m_lock);
    --m_journals[ticket.journal].saves;
}

std::optional<SaveJournal::Files> SaveJournal::BeginCheckpoint()
{
    const std::lock_guard lock(m_lock);
    Journal& resting = m_journals[1 - m_current];
    if (resting.size == 0 && m_journals[m_current].size >= kTurnSize && !resting.uncut) {
        m_current = 1 - m_current;
        return std::nullopt;
    }
    if (resting.size == 0 || resting.saves > 0 || resting.flushing)
        return std::nullopt;
    return std::exchange(resting.files, {});
}

void SaveJournal::EndCheckpoint(Files files, bool flushed)
{
    const std::lock_guard lock(m_lock);
    Journal& resting = m_journals[1 - m_current];
    if (flushed && ::ftruncate(resting.descriptor, 0) == 0 && ::fdatasync(resting.descriptor) == 0) {
        resting.size = 0;
        return;
    }
    resting.files.merge(files);
}

}  // namespace velto::host
