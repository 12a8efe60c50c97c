#include "result_database.h"

#include <chrono>
#include <filesystem>

#include "host_interview.h"
#include "interview/interview_codes.h"
#include "interview_files.h"
#include "model/semi_open.h"
#include "platform/database/ado_connection.h"
#include "platform/database/connection_text.h"
#include "platform/encoding.h"
#include "settings.h"
#include "storage/single/db_structure_single.h"
#include "survey_catalog.h"
#include "web-server/http_masque_server_virtual.h"

namespace velto::host {
namespace {

using Clock = std::chrono::steady_clock;

/// Interviews written under one commit at most, so that one that fails at the commit holds back few others.
constexpr size_t kMostInOneCommit = 64;

CString ConnectionTextOf(const Settings& settings)
{
    return FromUtf8(settings.database.empty() ? DefaultDatabaseText(settings) : settings.database);
}

CString NumberText(int32_t number)
{
    return FromUtf8(std::to_string(number));
}

}  // namespace

ResultDatabase::ResultDatabase(const Settings& settings, const SurveyCatalog& catalog, const InterviewFiles& files,
                               CHttpMasqueServerVirtual& log)
    : m_settings(settings),
      m_catalog(catalog),
      m_files(files),
      m_log(log),
      m_connectionText(ConnectionTextOf(settings)),
      m_createsFile(settings.database.empty())
{}

ResultDatabase::~ResultDatabase()
{
    Stop();
}

void ResultDatabase::Start()
{
    m_thread = std::thread([this] { Run(); });
}

void ResultDatabase::Stop()
{
    {
        const std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void ResultDatabase::Saved(int32_t surveyId, int32_t number)
{
    {
        const std::lock_guard lock(m_lock);
        m_waiting.emplace(number, surveyId);
    }
    m_wake.notify_all();
}

CString ResultDatabase::GetShownConnectionText() const
{
    return CConnectionText(m_connectionText).HidePasswordsIn(m_connectionText);
}

CString ResultDatabase::TablesOf(int32_t surveyId)
{
    const CDBStructureSingle closed(CString(), surveyId);
    return closed.GetInterviewTableName() + u" and " + closed.GetDataTableName();
}

void ResultDatabase::Run()
{
    // The interviews that finished while the database could not be reached, or before a crash.
    std::map<int32_t, int32_t> unstored;
    for (const auto& survey : m_catalog.All()) {
        for (const int32_t number : m_files.NumbersOf(survey->GetHostId())) {
            if (!m_files.IsStored(*survey, number))
                unstored.emplace(number, survey->GetHostId());
        }
    }

    // The tables are there to be queried from the start, and a database that cannot be reached is reported.
    for (const auto& survey : m_catalog.All()) {
        Outcome failure = Outcome::Done;
        if (!StoreOf(*survey, failure) && failure == Outcome::NoAccess)
            break;
    }

    std::unique_lock lock(m_lock);
    m_waiting.merge(unstored);
    // The interviews that failed, tried again once the wait is over.
    std::map<int32_t, int32_t> later;
    Clock::time_point retryAt{};
    bool unreachable = false;
    while (!m_stopping) {
        const bool retryDue = !later.empty() && Clock::now() >= retryAt;
        // While the database is out of reach, new interviews wait with the others.
        const bool newDue = !m_waiting.empty() && !unreachable;
        if (!retryDue && !newDue) {
            if (later.empty())
                m_wake.wait(lock);
            else
                m_wake.wait_until(lock, retryAt);
            continue;
        }
        std::map<int32_t, int32_t> batch = std::exchange(m_waiting, {});
        if (retryDue) {
            batch.merge(later);
            later.clear();
        }
        lock.unlock();
        std::map<int32_t, int32_t> left;
        const bool reached = WriteWaiting(batch, left);
        lock.lock();
        // Before the merge, which empties `left`. A failure waits its turn, also when it is the first to fail.
        const bool waitAgain = !left.empty() && (retryDue || !reached || later.empty());
        later.merge(left);
        if (waitAgain)
            retryAt = Clock::now() + m_settings.databaseRetry;
        unreachable = !reached;
    }

    // What came last is written now, unless the database is known to be out of reach; the rest waits in its files.
    std::map<int32_t, int32_t> batch = std::exchange(m_waiting, {});
    lock.unlock();
    std::map<int32_t, int32_t> left;
    if (!unreachable)
        WriteWaiting(batch, left);
}

bool ResultDatabase::WriteWaiting(const std::map<int32_t, int32_t>& waiting, std::map<int32_t, int32_t>& left)
{
    std::map<int32_t, std::vector<int32_t>> bySurvey;
    for (const auto& [number, surveyId] : waiting)
        bySurvey[surveyId].push_back(number);
    std::set<int32_t> settled;
    for (const auto& [surveyId, numbers] : bySurvey) {
        HostSurvey* survey = SurveyOf(surveyId);
        for (size_t next = 0; survey && next < numbers.size();) {
            if (WriteBatch(*survey, numbers, next, left, settled) == Outcome::NoAccess) {
                for (const auto& [number, itsSurvey] : waiting) {
                    if (!settled.contains(number))
                        left.emplace(number, itsSurvey);
                }
                return false;
            }
        }
    }
    return true;
}

ResultDatabase::Outcome ResultDatabase::WriteBatch(HostSurvey& survey, const std::vector<int32_t>& numbers,
                                                   size_t& next, std::map<int32_t, int32_t>& left,
                                                   std::set<int32_t>& settled)
{
    const int32_t surveyId = survey.GetHostId();
    // The tables are made ready before the batch's transaction, which a failure would take back with them.
    Outcome failure = Outcome::Failed;
    CDBStructureSingle* store = StoreOf(survey, failure);
    if (!store) {
        if (failure == Outcome::NoAccess)
            return failure;
        for (; next < numbers.size(); ++next) {
            left.emplace(numbers[next], surveyId);
            settled.insert(numbers[next]);
        }
        return failure;
    }

    // Held here, since a lost connection is dropped while the batch's transaction still refers to it.
    const std::shared_ptr<CADOConnection> connection = m_connection;
    std::vector<int32_t> toMark;
    const size_t first = next;
    int32_t failed = 0;
    CString error;
    bool committed = false;
    try {
        // One commit, and so one flush of the database, for the interviews that finished together. Each is written
        // in a transaction of its own inside it, which takes back that interview alone when it fails.
        CTransaction batch(*connection);
        while (next < numbers.size() && toMark.size() < kMostInOneCommit && !failed) {
            const int32_t number = numbers[next++];
            switch (Write(survey, *store, number, error)) {
            case Outcome::Done: settled.insert(number); break;
            case Outcome::Written: toMark.push_back(number); break;
            default: failed = number; break;
            }
        }
        if (!toMark.empty())
            batch.Commit();
        committed = true;
    } catch (const CException& exception) {
        error = exception.GetErrorMessage();
    }
    if (failed || !committed) {
        if (IsLost(error))
            return Outcome::NoAccess;
        // A transaction that could not even begin stands for a failure of the first interview, which moves on.
        if (next == first)
            failed = numbers[next++];
        // A commit that fails takes back every interview of the batch: they are tried again, like the one that failed.
        std::vector<int32_t> refused = committed ? std::vector<int32_t>() : std::exchange(toMark, {});
        if (failed)
            refused.push_back(failed);
        for (const int32_t number : refused) {
            left.emplace(number, surveyId);
            settled.insert(number);
            if (m_reportedInterviews.insert(number).second)
                Log(u"Interview " + NumberText(number) + u" of " + survey.GetSurveyName() + u" cannot be stored: " +
                    error);
        }
    }
    for (const int32_t number : toMark) {
        settled.insert(number);
        if (!m_files.MarkStored(survey, number, error)) {
            // The database holds it, and the next attempt only makes the mark.
            Log(u"Interview " + NumberText(number) + u" is stored, but cannot be marked so: " + error);
            left.emplace(number, surveyId);
            continue;
        }
        m_reportedInterviews.erase(number);
    }
    return failed || !committed ? Outcome::Failed : Outcome::Done;
}

HostSurvey* ResultDatabase::SurveyOf(int32_t surveyId) const
{
    for (const auto& survey : m_catalog.All()) {
        if (survey->GetHostId() == surveyId)
            return survey.get();
    }
    return nullptr;
}

ResultDatabase::Outcome ResultDatabase::Write(HostSurvey& survey, CDBStructureSingle& store, int32_t number,
                                              CString& error)
{
    if (m_files.IsStored(survey, number))
        return Outcome::Done;
    HostInterview interview(survey, number);
    if (!m_files.Read(interview, survey, number, error)) {
        Log(u"Interview " + NumberText(number) + u" cannot be stored: " + error);
        return Outcome::Done;
    }
    // A routing that ends the interview without saving it keeps it out of the results.
    if (!interview.IsCompleted() || interview.GetCompletionState() == ForcedCompletionState::NoSave)
        return Outcome::Done;

    bool written = false;
    try {
        // One transaction for the semi-open texts and the interview, so that the check below finds all or nothing.
        CTransaction transaction(*m_connection);
        if (IsHeld(store, number)) {
            written = true;
        } else {
            int32_t key = number;
            std::vector<std::unique_ptr<CSemiOpen>> semiOpens;
            written = store.WriteMasque(survey, interview, key, 0, 0, !interview.IsForcedIncomplete(), true, semiOpens,
                                        nullptr);
            error = store.GetLastError();
        }
        if (written)
            transaction.Commit();
    } catch (const CException& exception) {
        written = false;
        error = exception.GetErrorMessage();
    }
    return written ? Outcome::Written : Outcome::Failed;
}

bool ResultDatabase::IsHeld(const CDBStructureSingle& store, int32_t number) const
{
    // With the number bound, the statement is the same for every interview, and is compiled once.
    const CString sql = Formatted(u"SELECT [%s] FROM [%s] WHERE [%s]=?", CDBStructureSingle::GetInterviewKey(),
                                  store.GetInterviewTableName(), CDBStructureSingle::GetInterviewKey());
    return !m_connection->Execute(sql, {number}).rows.empty();
}

CDBStructureSingle* ResultDatabase::StoreOf(HostSurvey& survey, Outcome& failure)
{
    if (!Connect()) {
        failure = Outcome::NoAccess;
        return nullptr;
    }
    std::unique_ptr<CDBStructureSingle>& store = m_stores[survey.GetHostId()];
    if (store)
        return store.get();

    auto verified = std::make_unique<CDBStructureSingle>(m_connection, survey.GetHostId());
    CString error;
    try {
        if (verified->VerifyResponseStructure(survey)) {
            store = std::move(verified);
            return store.get();
        }
        error = verified->GetLastError();
    } catch (const CException& exception) {
        error = exception.GetErrorMessage();
    }
    m_stores.erase(survey.GetHostId());
    failure = IsLost(error) ? Outcome::NoAccess : Outcome::Failed;
    if (failure == Outcome::Failed && m_reportedSurveys.insert(survey.GetHostId()).second)
        Log(u"The tables of " + survey.GetSurveyName() + u" cannot be made ready: " + error);
    return nullptr;
}

bool ResultDatabase::Connect()
{
    if (m_connection)
        return true;
    auto connection = std::make_shared<CADOConnection>();
    try {
        std::error_code code;
        if (m_createsFile && !std::filesystem::exists(DefaultDatabaseFile(m_settings), code))
            connection->Create(m_connectionText);
        else
            connection->Open(m_connectionText);
        // Removed at each commit, SQLite's journal would cost a file's creation and removal in the data folder for
        // every commit; kept and emptied, it costs neither, and the database file is the same.
        if (connection->GetEngine() == DatabaseEngine::Sqlite)
            connection->ExecuteNative(u"PRAGMA journal_mode=TRUNCATE");
    } catch (const CException& exception) {
        if (!m_reportedNoAccess)
            Log(u"The results database cannot be reached, and the finished interviews wait in their files: " +
                exception.GetErrorMessage());
        m_reportedNoAccess = true;
        return false;
    }
    if (m_reportedNoAccess)
        Log(u"The results database is reached again.");
    m_reportedNoAccess = false;
    m_connection = std::move(connection);
    return true;
}

bool ResultDatabase::IsLost(const CString& failure)
{
    try {
        m_connection->Execute(u"SELECT 1");
        return false;
    } catch (const CException&) {
    }
    // It is opened again at the next attempt.
    m_stores.clear();
    m_connection.reset();
    if (!m_reportedNoAccess)
        Log(u"The results database is lost, and the finished interviews wait in their files: " + failure);
    m_reportedNoAccess = true;
    return true;
}

void ResultDatabase::Log(const CString& text) const
{
    m_log.LogError(u"ResultDatabase", u"%s", {CConnectionText(m_connectionText).HidePasswordsIn(text)});
}

}  // namespace velto::host
