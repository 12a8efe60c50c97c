#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace velto::host {

/// The files of interviews are named by this and their numbers.
constexpr std::string_view kInterviewFilePrefix = "Intvw";
/// The number of an interview file "IntvwN", else 0.
int32_t InterviewNumberOfFile(std::string_view name);

/// The journal of the host's saves. A save appends the whole new content of a file of the data folder and is on disk
/// once the journal is: the saves that arrive while one flush of the journal runs share the next flush, and none of
/// them touches a folder. The file itself is written in place afterwards, without a flush of its own; should a crash
/// cut that write short, the next start writes the file again from the journal.
///
/// Two journal files take turns. While one takes the saves, the other is emptied once the files that its records
/// wrote are on disk, which bounds the journal without holding up a save. Any number of threads may append; the
/// checkpoint runs on one thread at a time.
class SaveJournal {
public:
    /// Where a record stands.
    struct Ticket {
        int journal = -1;
        uint64_t offset = 0;
    };
    /// The files to flush before the resting journal is emptied, by their paths relative to the data folder.
    using Files = std::set<std::string>;

    explicit SaveJournal(std::filesystem::path dataFolder);
    ~SaveJournal();
    SaveJournal(const SaveJournal&) = delete;
    SaveJournal& operator=(const SaveJournal&) = delete;

    /// Writes the newest record of each file in the journals to its file, each as one replacement, then empties the
    /// journals. For the start, while nothing else reads or writes the data folder. False with the reason.
    bool Open(std::string& error);

    /// The newest save of `file` that the journals of the data folder hold, read without changing them: for a reader
    /// beside the host, or after a crash, to whom the file may be torn. Empty when they hold none.
    static std::optional<std::string> LastSaveOf(const std::filesystem::path& dataFolder, const std::string& file);

    /// Appends the new content of `file`, a path relative to the data folder, and returns once it is on disk with the
    /// records before it. False with the reason; the journal then holds nothing of it, nor of any record that shared
    /// its failed flush, and a power loss brings none of them back, unless every flush failed for `kSettleTime`.
    bool Append(const std::string& file, std::string_view bytes, Ticket& ticket, std::string& error);
    /// The save of the ticket is over: its file is written, or its content waits elsewhere to be written.
    void Finish(const Ticket& ticket);

    /// Turns to the other journal once the one in use is large, and gives the files of the resting journal when it
    /// can be emptied: all of its saves are over. Empty when there is nothing to do.
    std::optional<Files> BeginCheckpoint();
    /// Empties the resting journal when `flushed` says that all of those files are on disk; otherwise keeps them for
    /// the next checkpoint.
    void EndCheckpoint(Files files, bool flushed);

    /// The size at which the journal in use gives way to the other.
    static constexpr uint64_t kTurnSize = 8 << 20;
    /// How long a refusal waits for a flush that puts the cut of its record on disk, and the wait between two tries.
    static constexpr std::chrono::milliseconds kSettleTime{500};
    static constexpr std::chrono::milliseconds kSettleRetry{25};

private:
    struct Waiter;
    struct Journal {
        int descriptor = -1;
        uint64_t size = 0;
        /// Saves between their append and their finish.
        int saves = 0;
        bool flushing = false;
        /// A failed append could not be cut off the end; nothing is appended until it is.
        bool uncut = false;
        std::vector<Waiter*> waiting;
        Files files;
        /// No flush before this, after one that failed.
        std::chrono::steady_clock::time_point retryAt;
    };

    /// Drops everything from `offset` on.
    static void Cut(Journal& journal, uint64_t offset);
    /// Puts `waiter`, whose flush is due, among those of `journal`, and returns once a flush of theirs is over: true
    /// when it succeeded, false with the system's error in `failure` when it did not. Under the lock.
    bool AwaitFlush(std::unique_lock<std::mutex>& lock, Journal& journal, Waiter& waiter, int& failure);

    const std::filesystem::path m_folder;
    std::mutex m_lock;
    std::condition_variable m_flushed;
    Journal m_journals[2];
    int m_current = 0;
    uint64_t m_sequence = 0;
};

}  // namespace velto::host
