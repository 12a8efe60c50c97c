#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/string.h"

namespace velto {
class CMasqueSaisie;
}

namespace velto::host {

class HostSurvey;

/// The interview files of the data folder, "interviews/SURVEY/IntvwN", and the numbers of interviews. A number is
/// given once, whatever the survey, also across restarts and crashes: the numbers in use are found in the files, and
/// a block of numbers is written down before its first number is given.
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

    /// 0 when no more can be given safely.
    int32_t NewNumber();
    /// The survey of a number that a file or a creation has shown; 0 when none has.
    int32_t SurveyOf(int32_t number) const;
    void Register(int32_t number, int32_t surveyId);
    std::vector<int32_t> NumbersOf(int32_t surveyId) const;

    /// Replaces the file as one step, so that a crash leaves the old record or the new one. False with the reason.
    bool Write(CMasqueSaisie& interview, const HostSurvey& survey, CString& error) const;
    /// Fills a new interview of the survey from its file.
    bool Read(CMasqueSaisie& interview, const HostSurvey& survey, int32_t number, CString& error) const;

    /// Whether the mark beside the interview's file says that the results database holds the finished interview.
    bool IsStored(const HostSurvey& survey, int32_t number) const;
    /// Makes that mark, so that it lasts through a crash. False with the reason.
    bool MarkStored(const HostSurvey& survey, int32_t number, CString& error) const;

private:
    bool Reserve(int32_t last);

    const std::filesystem::path m_folder;
    /// Holds the lock on the data folder while the host runs.
    int m_lockFile = -1;
    mutable std::mutex m_lock;
    std::map<int32_t, int32_t> m_surveyOfNumber;
    int32_t m_lastNumber = 0;
    /// No number up to this one is given again, after any restart.
    int32_t m_reserved = 0;
};

}  // namespace velto::host
