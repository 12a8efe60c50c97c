#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/string.h"

namespace velto {
class CADOConnection;
class CDBStructureSingle;
class CHttpMasqueServerVirtual;
}  // namespace velto

namespace velto::host {

class HostSurvey;
class InterviewFiles;
class SurveyCatalog;
struct Settings;

/// Writes each finished interview to the results database, in the two tables of its survey, once.
///
/// The interview files stay the record. A finished interview whose file has no stored mark beside it is written at
/// the next chance, also after a restart, and the mark is made once the database has committed the interview. An
/// interview that the database already holds when its mark is missing (a crash came between the two) is marked and
/// not written again. A database that cannot be reached delays the writes, never a respondent: all the work is done
/// on a thread of its own, with one connection, and is tried again after a wait.
///
/// One database is for one data folder, since the tables are named by the host's survey numbers and the rows by its
/// interview numbers. No password of the connection text is ever logged. The store is given no encryption keys, so
/// the respondent's address, which it keeps only encrypted, stays in the interview file.
class ResultDatabase {
public:
    ResultDatabase(const Settings& settings, const SurveyCatalog& catalog, const InterviewFiles& files,
                   CHttpMasqueServerVirtual& log);
    ~ResultDatabase();
    ResultDatabase(const ResultDatabase&) = delete;
    ResultDatabase& operator=(const ResultDatabase&) = delete;

    /// Finds the finished interviews that are not stored yet, and starts writing. Once the catalog and the files are
    /// open.
    void Start();
    /// Writes what is waiting while the database answers, and ends the thread. What is left is written after the
    /// next start.
    void Stop();

    /// The saved file of the interview may hold a finished interview. Any thread; it returns at once.
    void Saved(int32_t surveyId, int32_t number);

    /// The connection text, with its passwords hidden.
    CString GetShownConnectionText() const;
    /// "VeltoNNNNInterview and VeltoNNNNData", where the interviews of the survey go.
    static CString TablesOf(int32_t surveyId);

private:
    /// What became of one interview.
    enum class Outcome {
        Done,     ///< Stored, or not to be stored.
        Written,  ///< In the database once the transaction around it commits.
        Failed,   ///< The database refused this interview; it is tried again later.
        NoAccess  ///< The database cannot be reached; nothing more is tried until the wait is over.
    };

    void Run();
    /// In the order of their numbers. Puts those that are not done into `left`, and gives false when the database
    /// cannot be reached.
    bool WriteWaiting(const std::map<int32_t, int32_t>& waiting, std::map<int32_t, int32_t>& left);
    /// Writes, under one commit, interviews of the survey from `numbers[next]` on, and moves `next` past them. Puts
    /// those that failed into `left`, and those that are over into `settled`.
    Outcome WriteBatch(HostSurvey& survey, const std::vector<int32_t>& numbers, size_t& next,
                       std::map<int32_t, int32_t>& left, std::set<int32_t>& settled);
    /// Inside the batch's transaction. Failed with the reason in `error`.
    Outcome Write(HostSurvey& survey, CDBStructureSingle& store, int32_t number, CString& error);
    HostSurvey* SurveyOf(int32_t surveyId) const;
    /// The store of the survey on an open connection, its tables verified; null when the database cannot be reached
    /// or refuses the tables.
    CDBStructureSingle* StoreOf(HostSurvey& survey, Outcome& failure);
    bool Connect();
    /// After a failure: whether the connection has stopped answering. Then it is dropped, and the failure logged.
    bool IsLost(const CString& failure);
    bool IsHeld(const CDBStructureSingle& store, int32_t number) const;
    void Log(const CString& text) const;

    const Settings& m_settings;
    const SurveyCatalog& m_catalog;
    const InterviewFiles& m_files;
    CHttpMasqueServerVirtual& m_log;
    const CString m_connectionText;
    /// The file is the host's own, and made when it is missing; any other database must exist.
    const bool m_createsFile;

    std::shared_ptr<CADOConnection> m_connection;
    std::map<int32_t, std::unique_ptr<CDBStructureSingle>> m_stores;
    /// Logged once while the database cannot be reached.
    bool m_reportedNoAccess = false;
    /// The interviews and the surveys whose failure has been logged.
    std::set<int32_t> m_reportedInterviews;
    std::set<int32_t> m_reportedSurveys;

    std::mutex m_lock;
    std::condition_variable m_wake;
    /// Interview numbers and their surveys, to look at.
    std::map<int32_t, int32_t> m_waiting;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace velto::host
