#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/string.h"
#include "save_journal.h"

namespace velto {
class CMasqueSaisie;
}

namespace velto::host {

class HostSurvey;

/// The interview files of the data folder, "interviews/SURVEY/IntvwN", and the numbers of interviews. A number is
/// given once, whatever the survey, also across restarts and crashes: the numbers in use are found in the files, and
/// a block of numbers is written down before its first number is given.
///
/// A save goes through the save journal: it is on disk once its record is, and the file is then written in place.
/// A file whose write failed after its record was on disk keeps its content here, read in its place, until it is
/// written again; a start writes it from the journal.
class InterviewFiles {
public:
    explicit InterviewFiles(std::filesystem::path dataFolder);
    ~InterviewFiles();
    InterviewFiles(const InterviewFiles&) = delete;
    InterviewFiles& operator=(const InterviewFiles&) = delete;

    /// Takes the data folder for this host alone, before anything in it is read or written. False, with the reason,
    /// when another host has the folder or it cannot be written.
    bool Lock(std::string& error);
    /// Creates the folders of the surveys and finds their interviews. False, with the reason, when the folder cannot
    /// be written.
    bool Open(const std::vector<const HostSurvey*>& surveys, std::string& error);

    /// 0 when no more can be given safely. The next block of numbers is written down while half of the current one is
    /// left, outside the lock of the numbers, so that new interviews seldom wait for that write.
    int32_t NewNumber();
    /// The survey of a number that a file or a creation has shown; 0 when none has.
    int32_t SurveyOf(int32_t number) const;
    void Register(int32_t number, int32_t surveyId);
    std::vector<int32_t> NumbersOf(int32_t surveyId) const;

    /// Saves the interview, so that a crash leaves the record before or this one. True once it is on disk; false
    /// with the reason, and then the file is as it was and no crash brings this record back. `created` for the first
    /// save of a new interview.
    bool Write(CMasqueSaisie& interview, const HostSurvey& survey, bool created, CString& error);
    /// Fills a new interview of the survey from its last save.
    bool Read(CMasqueSaisie& interview, const HostSurvey& survey, int32_t number, CString& error) const;
    /// The same for a reader beside the host or after a crash, which has no memory of the host's: the newest save in
    /// the journals, else the file.
    bool ReadAsSaved(CMasqueSaisie& interview, const HostSurvey& survey, int32_t number, CString& error) const;
    /// Whether the last save of the interview is on disk only in the journal, its file waiting to be written again.
    bool IsUnwritten(int32_t number) const;
    std::vector<int32_t> UnwrittenNumbers() const;
    /// Writes such a file again. For the holder of the interview's lock, since no save may run meanwhile.
    void WriteAgain(int32_t number);
    /// Empties a journal whose files are all on disk.
    void Checkpoint();

    /// Whether the mark beside the interview's file says that the results database holds the finished interview.
    bool IsStored(const HostSurvey& survey, int32_t number) const;
    /// Makes that mark. It lasts through a crash of the host, if not always through one of the system, after which the
    /// database is asked again. False with the reason.
    bool MarkStored(const HostSurvey& survey, int32_t number, CString& error) const;

private:
    /// Writes down that no number up to `reserved` is given again. False when it cannot.
    bool WriteReserved(int32_t reserved);
    bool ReadFrom(CMasqueSaisie& interview, const HostSurvey& survey, int32_t number, std::optional<std::string> bytes,
                  CString& error) const;
    std::string RelativePath(const std::filesystem::path& file) const;

    struct Unwritten {
        std::filesystem::path file;
        std::string bytes;
    };

    const std::filesystem::path m_folder;
    /// Holds the lock on the data folder while the host runs.
    int m_lockFile = -1;
    mutable std::mutex m_lock;
    std::map<int32_t, int32_t> m_surveyOfNumber;

    std::mutex m_numberLock;
    std::condition_variable m_reservedChanged;
    int32_t m_lastNumber = 0;
    /// No number up to this one is given again, after any restart.
    int32_t m_reserved = 0;
    /// A thread writes down the next block.
    bool m_reserving = false;

    SaveJournal m_journal;
    /// One checkpoint at a time: the sweep and the saves at the end may both call for one.
    std::mutex m_checkpointLock;
    mutable std::mutex m_unwrittenLock;
    std::map<int32_t, Unwritten> m_unwritten;
};

}  // namespace velto::host
