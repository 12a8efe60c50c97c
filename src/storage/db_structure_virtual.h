#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/guid.h"
#include "platform/collections.h"
#include "platform/database/work_mark.h"
#include "platform/ole_variant.h"
#include "storage/column_type.h"
#include "storage/store_operation.h"
#include "storage/velto_recordset.h"
#include "storage/velto_table_def.h"

namespace velto {

class CDOMElement;
class CFiltre;
class CInternetTheme;
class CLanguage;
class CMasqueSaisie;
class CMedia;
class CMediaDOMElement;
class CMediaResource;
class CModalite;
class CQuestion;
class CQuestionClass;
class CQuestionnaire;
class CRevision;
class CSemiOpen;
class CSurveyTag;
class CVersion;
enum class AdditionalOptionTypes : int32_t;

/// What a store's path names. Hosts pass the numbers.
enum class DataBaseType : int32_t {
    QuestionnaireFile = 1,
    OdbcDataSource = 2,
    AdoConnection = 3,  ///< Any database, by its connection string.
    Portal = 4,         ///< The portal database, by its connection string.
};

/// A store: a database that holds a questionnaire, its interviews ("masques"), or both. It serves one caller at a time.
///
/// An operation that fails gives false, as a rule with a text in GetLastError. An operation that writes does all of its
/// work or none of it: a failure leaves the database as the operation found it, also inside a transaction of the
/// caller's, which then goes on with its own work kept. Only the record sets and table definitions, OpenCatalog and the
/// transactions throw CDatabaseError instead.
class CDBStructureVirtual {
public:
    using Recordsets = std::vector<std::unique_ptr<CVeltoRecordset>>;
    using TableDefPtr = std::unique_ptr<CVeltoTableDef>;
    using Questionnaires = std::vector<std::unique_ptr<CQuestionnaire>>;
    using QuestionnairesById = std::map<int32_t, std::shared_ptr<CQuestionnaire>>;
    using Resources = std::vector<std::shared_ptr<CMediaResource>>;

    /// A store that is not open yet; null for an unknown type.
    static std::unique_ptr<CDBStructureVirtual> Factory(DataBaseType type, const CString& path);
    virtual ~CDBStructureVirtual();

    const CString& GetPath() const { return m_path; }
    void SetPath(const CString& path) { m_path = path; }
    const CString& GetLastError() const { return m_lastError; }
    void SetLastError(const CString& error) { m_lastError = error; }
    bool IsOpen() const { return m_isOpen; }

    /// AttemptOperation with this store's last error.
    template <class Work>
    bool Attempt(const StoreOperation& operation, Work&& work)
    {
        return AttemptOperation(operation, m_lastError, work);
    }
    /// The same for work that writes: it is kept only when it gives true, and its rows reach the disk with one flush.
    /// Every operation that writes runs through here, and those that it calls nest in its transaction.
    template <class Work>
    bool AttemptWriting(const StoreOperation& operation, Work&& work)
    {
        // Only the outermost operation can tell the host's work from its own.
        const CWorkMark hosts = m_writingDepth == 0 ? MarkWork() : CWorkMark();
        ++m_writingDepth;
        const bool done = Attempt(operation, [&] {
            const std::unique_ptr<CTransaction> all = BeginWriting();
            const bool kept = Attempt(operation, work);
            if (all && kept)
                all->Commit();
            return kept;
        });
        --m_writingDepth;
        if (!done && hosts.IsUndone())
            ReportLostTransaction(operation);
        return done;
    }

    // ---- The database ----

    /// Marks the work done so far on the store's connection, for the objects in memory that the work changes; empty
    /// from a store that has none.
    virtual CWorkMark MarkWork() const { return {}; }

    virtual bool Open(bool readOnly) = 0;
    /// Gives access to the table definitions.
    virtual void OpenCatalog() {}
    /// Makes an empty questionnaire file in place of any that exists, and opens it.
    virtual bool CreateDatabase(int unused) = 0;
    /// Upgrades the file, wholly or not at all, and the questionnaire's version with it.
    virtual bool MoveToMostRecentVersion(CQuestionnaire& questionnaire) = 0;
    /// Notes that the questionnaire has changed now, so that the response tables may no longer match it.
    virtual bool WriteUpdateQuestionnaire() = 0;
    /// Notes whether the response tables match the questionnaire.
    virtual bool WriteUpdateStructure(bool upToDate) = 0;

    virtual bool IsAccessDB() const { return false; }
    virtual bool IsSqlServerSingle() const { return false; }
    /// Whether the path is that of a questionnaire file, and not the name of a server or a data source.
    virtual bool IsQuestionnaireFile() const { return false; }
    /// Whether a save of a questionnaire writes its media files into the folder of the store's database file.
    virtual bool KeepsMediaFilesBesideItsFile() const { return false; }

    /// Gives the depth of the new transaction; -1 from a store that has none.
    virtual int32_t BeginTrans() { return -1; }
    virtual bool CommitTrans() { return false; }
    virtual bool RollbackTrans() { return false; }
    /// Runs the caller's SQL as it is, and appends those values of the first column that are whole numbers.
    virtual bool RunQueryAndReturnFirstField(const CString& /*sql*/, std::vector<int32_t>& /*values*/) { return false; }

    // ---- Reading a questionnaire. CQuestionnaire::Read knows the order. ----

    /// The properties, which hold the file version on which every other read depends.
    virtual bool LirePropriete(CQuestionnaire& questionnaire) = 0;
    virtual bool ReadLanguages(CQuestionnaire& questionnaire) = 0;
    virtual bool ReadVersions(CQuestionnaire& questionnaire) = 0;
    virtual bool ReadQuestionClasses(CQuestionnaire& questionnaire) = 0;
    virtual bool ReadRevisions(CQuestionnaire& questionnaire) = 0;
    virtual bool ReadResources(CQuestionnaire& questionnaire) = 0;
    /// A store that keeps no routing modules reads none.
    virtual bool ReadRoutingModules(CQuestionnaire& /*questionnaire*/) { return true; }
    virtual bool ReadTags(CQuestionnaire& questionnaire) = 0;
    virtual bool LireQuestions(CQuestionnaire& questionnaire, bool captions) = 0;
    /// The responses.
    virtual bool LireModalites(CQuestionnaire& questionnaire, bool captions) = 0;
    /// The semi-open answers.
    virtual bool LireModalitesSemiOuvertes(CQuestionnaire& questionnaire) = 0;
    /// The routings.
    virtual bool LireFiltres(CQuestionnaire& questionnaire) = 0;
    virtual bool ReadErrorMessages(CQuestionnaire& questionnaire) = 0;
    virtual bool ReadGenerationSettings(CQuestionnaire& questionnaire) = 0;
    /// The screens, and their elements.
    virtual bool LireEcrans(CQuestionnaire& questionnaire) = 0;
    virtual bool LireControles(CQuestionnaire& questionnaire) = 0;
    virtual bool ReadInternetSettings(CQuestionnaire& questionnaire) = 0;

    /// A miss leaves the index at the number of classes.
    bool FindQuestionClassById(const CQuestionnaire& questionnaire, int32_t id, int& index) const;

    // ---- Saving a questionnaire. CQuestionnaire::SaveToZevFormat knows the order. ----

    /// The questions and responses, and the lists that they refer to.
    virtual bool DoSaveQuestionnaire(CQuestionnaire* questionnaire) = 0;
    virtual bool SaveCaptionsOnly(CQuestionnaire* questionnaire) = 0;
    virtual bool DoSaveFilters(CQuestionnaire* questionnaire) = 0;
    virtual bool DeleteAllFiltersNotInThisQuestionnaire(CQuestionnaire& questionnaire) = 0;
    /// The screens.
    virtual bool SauverEcrans(CQuestionnaire& questionnaire) = 0;
    virtual bool DeleteAllScreensNotInThisQuestionnaire(CQuestionnaire& questionnaire) = 0;
    virtual bool SaveErrorMessages(CQuestionnaire& questionnaire) = 0;
    virtual bool SaveInternetSettings(CQuestionnaire& questionnaire) = 0;
    virtual bool SaveLanguages(CQuestionnaire& questionnaire) = 0;
    virtual bool SaveVersions(CQuestionnaire& questionnaire) = 0;
    virtual bool SaveTags(CQuestionnaire& questionnaire) = 0;
    virtual bool SaveAllRevisions(CQuestionnaire& questionnaire) = 0;
    virtual bool SaveLastRevision(CQuestionnaire& questionnaire) = 0;
    virtual bool SaveQuestionnaireVersion(CQuestionnaire& questionnaire) = 0;
    /// Gives each new answer the id of its row.
    virtual bool SaveSemiOpenResponses(const std::vector<CSemiOpen*>& semiOpens,
                                       const CQuestionnaire& questionnaire) = 0;

    // ---- Interviews ----

    /// Saves an interview under `key`; one below 1 is replaced by a new key. `tables`, which may be null, limits the
    /// update of a stored interview to those response tables, counted from 0. Hands back the new semi-open answers.
    virtual bool WriteMasque(const CQuestionnaire& questionnaire, CMasqueSaisie& interview, int32_t& key,
                             int32_t callId, int32_t interviewerCode, bool completed, bool writeDurations,
                             std::vector<std::unique_ptr<CSemiOpen>>& newSemiOpens, const CDWordArray* tables);
    /// This form adds the new semi-open answers to the questionnaire, and replaces any key that is not stored.
    virtual bool WriteMasque(CQuestionnaire& questionnaire, CMasqueSaisie& interview, int32_t& key, int32_t callId,
                             int32_t interviewerCode, bool completed, bool writeDurations, const CDWordArray* tables);
    /// Reserves the record of a new interview and gives its key. The key is the caller's only once that record is
    /// kept: a rollback of the host's transaction around the call takes the record back, and the database may then
    /// give the key to another interview. The form with an undoable key reads as before once such a rollback took the
    /// record back; the key of the plain form is one that IsKeyTakenBack names from then on.
    virtual bool WriteSeed(const CQuestionnaire& questionnaire, int32_t seed, int32_t& key);
    bool WriteSeed(const CQuestionnaire& questionnaire, int32_t seed, CUndoable<int32_t>& key);
    /// Whether the key is one that the form of WriteSeed with a plain integer, or an interview write that numbered a
    /// new record, gave in work that a rollback took back since. Its caller still holds it, so the store reads, marks
    /// and deletes no interview by it, a write given it makes a new record as for no key, and the store gives it to no
    /// other interview; that caller passing it back to WriteSeed, or writing the same interview again, retries, and is
    /// given a key as on its first attempt.
    bool IsKeyTakenBack(int32_t key) const;
    /// `createFlag` is passed on to CMasqueSaisie::Creer.
    virtual bool ReadMasque(CMasqueSaisie& interview, int32_t key, bool createFlag);
    virtual bool WriteResult(const CQuestionnaire& questionnaire, int32_t key, int result, int subResult,
                             int callCount) = 0;
    virtual bool SetInterviewCompleted(int32_t key, bool completed) = 0;
    virtual bool DeleteInterview(int32_t key, const CQuestionnaire& questionnaire) = 0;
    virtual bool DeleteAllInterviews(const CQuestionnaire& questionnaire) = 0;

    /// Whether the main response table holds a row. Also false after an error.
    virtual bool IsDataInFile() = 0;
    /// As IsDataInFile, but without a value after an error; a missing table is one.
    virtual std::optional<bool> LookForData() { return std::nullopt; }

    /// Parallel lists, with one item for each stored interview.
    virtual bool GetInterviewIds(std::vector<int32_t>& keys, std::vector<int32_t>& callIds,
                                 std::vector<int32_t>& interviewerCodes, std::vector<bool>& completed) = 0;
    virtual bool GetInterviewDetails(std::vector<int32_t>& keys, std::vector<int32_t>& callIds,
                                     std::vector<int32_t>& interviewerCodes, std::vector<bool>& completed,
                                     std::vector<COleDateTime>& starts, std::vector<COleDateTime>& ends) = 0;
    virtual bool GetInterviewGuids(std::vector<int32_t>& keys, std::vector<bool>& completed,
                                   std::vector<COleDateTime>& starts, std::vector<COleDateTime>& ends,
                                   std::vector<CString>& guids) = 0;

    // ---- The quota categories of the stored interviews ----

    /// Widens their column when it cannot hold that many.
    virtual bool CheckAndUpdateQuotaCategoryFieldSize(int categories) = 0;
    virtual bool ResetQuotaCategories() = 0;
    /// Appends the bytes that the caller's SQL expression gives for each interview, from the response table `table`.
    virtual bool UpdateQuotaCategories(int32_t questionId, int16_t table, const CString& preamble,
                                       const CString& expression) = 0;
    /// The next power of two, at most 800.
    static int CalculateNewQuotaCategoryFieldSize(int categories);

    // ---- The structure of the response tables, which are numbered from 1 ----

    /// Brings the tables in line with the questionnaire, without losing an interview. Opens the store.
    virtual bool VerifyResponseStructure(CQuestionnaire& questionnaire);
    /// The same, but every question keeps the tables that it names.
    bool VerifyGhostResponseStructure(const CQuestionnaire& questionnaire);
    bool DeleteAndRecreateResponseStructure(CQuestionnaire& questionnaire, bool keepTableNumbers);
    virtual bool DeleteResponseStructure(int tableCount) = 0;
    /// These two store and read in which tables each question's answers lie.
    virtual bool SaveQuestionsStructure(const CQuestionnaire& questionnaire) = 0;
    virtual bool ReadDataStructure(CQuestionnaire& /*questionnaire*/) { return true; }
    /// These three create their table when it is missing.
    virtual bool VerifyDataStructureTable() = 0;
    virtual bool VerifySemiOpenTable(int32_t fileVersion) = 0;
    virtual bool VerifyAgentTable() = 0;

    /// Counts up to the first table that is missing. Throws CDatabaseError.
    int16_t GetResponseTableCount();
    /// The number of a table's keys after the first; -1 when it cannot be opened.
    int GetResponseTableLevel(int table, std::map<int, int>& cache);
    /// The tables' levels and their field names in both layouts, by table number - 1.
    static void GetFieldsInQuestionnaire(const CQuestionnaire& questionnaire, int& tableCount, CDWordArray& levels,
                                         std::vector<CStringArray>& zevFields, std::vector<CStringArray>& sqlFields);

    // ---- Names, in the layout of a questionnaire file ("ZEV") or of a server ----

    virtual CString GetResponseTableName(int table) const { return GetZEVResponseTableName(table); }
    virtual CString GetKeyName(int index) const { return GetZEVKeyName(index); }
    virtual CString GetFieldName(int32_t questionId, int index) const { return GetZEVFieldName(questionId, index); }
    static CString GetZEVResponseTableName(int table);
    static CString GetZEVKeyName(int index);
    static CString GetZEVFieldName(int32_t questionId, int index);
    static CString GetSQLKeyName(int index);
    static CString GetSQLFieldName(int32_t questionId, int index);

    // ---- Table definitions. They need OpenCatalog. ----

    virtual bool IsExistingTable(const CString& table) = 0;
    /// `type`, which may be null, receives the column's ReportedColumnType.
    virtual bool IsExistingField(CVeltoTableDef& table, const CString& field, ColumnType* type) = 0;
    /// Opens a table that exists.
    virtual TableDefPtr NewVeltoTableDef(const CString& table) = 0;
    /// Creates a response table with `level` keys. A failure gives null and a last error.
    virtual TableDefPtr CreateVeltoTableDef(const CString& table, int level, bool autoIncrementFirstKey) = 0;
    /// Opens or creates a response table.
    TableDefPtr GetVeltoTableDef(int table, int level);
    /// A failure gives false and a last error.
    virtual bool TryCreateField(CVeltoTableDef& table, const CString& field, ColumnType type, int32_t size,
                                bool autoIncrement) = 0;
    virtual bool CreateMainResponseTableFields(CVeltoTableDef& table);

    // ---- Record sets on the response tables ----

    /// One for each table from 1 to `count`. None is open.
    virtual Recordsets NewVeltoRecordsets(int count) = 0;
    virtual CVeltoRecordset& GetVeltoRecordset(int index, const Recordsets& recordsets) = 0;
    /// One for the rows of an interview, or for all when the key is below 1. It is not open.
    virtual std::unique_ptr<CVeltoRecordset> OpenVeltoRecordset(int table, int32_t key) = 0;
    /// Opens on the interview's row, or on none when the key is below 1.
    virtual void OpenMainVeltoRecordset(CVeltoRecordset& /*mainTable*/, int32_t /*key*/) {}
    /// Opens those of the tables 2 to `count` on the interview's rows.
    virtual void OpenOtherVeltoRecordsets(int /*count*/, const Recordsets& /*recordsets*/, int32_t /*key*/) {}
    /// Opens on no row, ready for adding.
    virtual void RemoveFilter(CVeltoRecordset& /*recordset*/) {}
    /// Opens on the rows whose first keys are these, unless it is open on just those and not being edited.
    virtual bool FindRecord(CVeltoRecordset& recordset, const CDWordArray& keys, bool readOnly) = 0;
    /// Adds an interview's row, under a new key when `key` is below 1, and leaves it being edited. Gives its key.
    virtual int32_t AddNewRecord(CVeltoRecordset& mainTable, int32_t key);
    /// Makes the key of the row that was just added readable.
    virtual void RepositionToGetNewKey(CVeltoRecordset& mainTable) = 0;
    /// The key of an interview's row that `add` adds and the database numbers. The database may number a row with a key
    /// that IsKeyTakenBack names, as SQLite does once a rollback took its row back; `remove` then deletes that row once
    /// another is added, so that no other interview gets the key. Throws CDatabaseError.
    int32_t NewKey(const std::function<int32_t()>& add, const std::function<void(int32_t)>& remove) const;
    /// Deletes the row of response table 1 that holds the key, and no other. Throws CDatabaseError.
    virtual void DeleteMainRow(int32_t key);
    /// Writes the fixed fields into the row that is being edited. A failure gives false and a last error.
    virtual bool WriteBackgroundData(CVeltoRecordset& mainTable, int32_t interviewerCode, int32_t callId,
                                     bool completed, const CMasqueSaisie& interview);

    virtual void WriteStringIntoVariant(COleVariant& value, const CString& text) { value = text; }
    virtual void WriteByteArrayIntoVariant(COleVariant& value, const CByteArray& bytes) { value = bytes; }
    /// A value of any other type gives no bytes.
    virtual void ReadByteArrayFromVariant(const COleVariant& value, CByteArray& bytes);
    virtual CString GetGUIDAsString(const CGuid& guid) { return guid.ToString(); }
    virtual CGuid GetGUIDFromString(const CString& text) { return CGuid(text); }

    // ---- Only the portal store has these; any other gives false and no text ----

    virtual bool CheckSurveyExist(int32_t /*id*/, bool /*byPortalId*/) { return false; }
    virtual bool CheckSurveysExist(std::map<int32_t, bool>&, bool /*byPortalId*/) { return false; }
    virtual bool ReadSurveysInformation(QuestionnairesById&, bool /*byPortalId*/) { return false; }
    virtual bool ReadAllSurveysInformation(QuestionnairesById&, bool /*byPortalId*/) { return false; }
    virtual bool ReadSurveyTemplatesInformation(QuestionnairesById&) { return false; }
    virtual bool ReadAllSurveyTemplatesInformation(QuestionnairesById&) { return false; }
    virtual bool ReadQuestionsTemplatesInformation(QuestionnairesById&) { return false; }
    virtual bool ReadAllQuestionsTemplatesInformation(QuestionnairesById&) { return false; }
    virtual bool ReadAllSurveyTemplates(Questionnaires&) { return false; }
    virtual bool ReadAllQuestionsTemplates(Questionnaires&) { return false; }
    virtual bool ReadAllLanguages(std::vector<std::unique_ptr<CLanguage>>&) { return false; }
    virtual bool ReadAllRoutingModules(Resources&) { return false; }
    virtual bool ReadAllControls(Resources&) { return false; }
    virtual bool ReadAllPageTemplates(Resources&) { return false; }
    virtual bool ReadAllThemes(std::vector<std::unique_ptr<CInternetTheme>>&) { return false; }
    virtual bool ReadSurvey(CQuestionnaire&) { return false; }
    virtual bool ReadRoutingModule(CMediaResource&) { return false; }
    virtual bool ReadControl(CMediaResource&) { return false; }
    virtual bool ReadPageTemplate(CMediaResource&) { return false; }
    virtual bool ReadTheme(CInternetTheme&) { return false; }
    virtual bool ReadAllGlobalErrorMessages(std::map<int32_t, std::map<int32_t, CString>>&) { return false; }

    /// The last number of each save is the id of the user who saves.
    virtual bool SaveSurvey(CQuestionnaire&, int32_t) { return false; }
    virtual bool SaveLanguage(CLanguage&, int32_t) { return false; }
    virtual bool SaveQuestion(CQuestion&, int32_t) { return false; }
    virtual bool SaveQuestions(const std::vector<CQuestion*>&, int32_t) { return false; }
    virtual bool SaveAllQuestionsLocation(CQuestionnaire&, int32_t) { return false; }
    virtual bool SaveQuestionLocation(CQuestion&, int32_t) { return false; }
    virtual bool SaveModalite(CModalite&, int32_t) { return false; }
    virtual bool SaveModalities(const std::vector<CModalite*>&, int32_t) { return false; }
    virtual bool SaveModaliteLocation(CModalite&, int32_t) { return false; }
    virtual bool SaveAllModalityLocations(CQuestion&, int32_t) { return false; }
    virtual bool SaveVersion(CQuestionnaire&, CVersion&, int32_t) { return false; }
    virtual bool SaveFiltre(CFiltre&, int32_t) { return false; }
    virtual bool SaveFiltres(const std::vector<CFiltre*>&, int32_t) { return false; }
    virtual bool SaveAllFiltresLocation(CQuestionnaire&, int32_t) { return false; }
    virtual bool SaveDOMElement(CQuestionnaire&, CDOMElement&, int32_t) { return false; }
    virtual bool SaveDOMElements(CQuestionnaire&, const std::vector<CDOMElement*>&, int32_t) { return false; }
    virtual bool SaveMedia(CQuestionnaire&, CMedia&, int32_t) { return false; }
    virtual bool SaveMediaDOMElement(CQuestionnaire&, CMediaDOMElement&, int32_t) { return false; }
    virtual bool SaveQuestionClass(CQuestionnaire&, CQuestionClass&, int32_t) { return false; }
    virtual bool SaveMediaResource(CQuestionnaire&, CMediaResource&, int32_t) { return false; }
    virtual bool SaveRoutingModule(CMediaResource&, int32_t) { return false; }
    virtual bool SaveControl(CMediaResource&, int32_t) { return false; }
    virtual bool SavePageTemplate(CMediaResource&, int32_t) { return false; }
    virtual bool SaveTheme(CInternetTheme&, int32_t) { return false; }
    virtual bool SaveRevision(CQuestionnaire&, CRevision&, int32_t) { return false; }
    virtual bool SaveTag(CQuestionnaire&, CSurveyTag*, int32_t) { return false; }
    virtual bool SaveTags(CQuestionnaire&, const std::vector<CSurveyTag*>&, int32_t) { return false; }
    virtual bool SaveTags(CQuestionnaire&, int32_t) { return false; }
    virtual bool SaveAdditionalOption(CQuestionnaire&, AdditionalOptionTypes, const CString&) { return false; }
    virtual bool HardDeleteSurvey(CQuestionnaire&) { return false; }

protected:
    explicit CDBStructureVirtual(CString path) : m_path(std::move(path)) {}
    CDBStructureVirtual(const CDBStructureVirtual&) = default;
    CDBStructureVirtual& operator=(const CDBStructureVirtual&) = default;

    /// The transaction of AttemptWriting; null from a store that has none.
    virtual std::unique_ptr<CTransaction> BeginWriting() { return nullptr; }

    /// Runs `reserve`, the work of the form of WriteSeed with a plain integer, which adds the record and gives its key,
    /// in AttemptWriting, and notes the key for as long as a rollback may take the record back.
    bool ReserveInterview(const StoreOperation& operation, int32_t& key, const std::function<int32_t()>& reserve);
    /// Notes a key that the database numbered for a caller who holds it as a plain integer, in the work that `work`
    /// marks, for as long as a rollback may take its record back; the note of `retried`, the taken-back key of the
    /// caller's first attempt, goes.
    void NoteGivenKey(int32_t key, const CWorkMark& work, int32_t retried);
    /// Throws CDatabaseError for a key that IsKeyTakenBack names, which an operation that reads or changes the record
    /// of an interview must not take as standing.
    void RefuseTakenBackKey(int32_t key) const;

    /// Stores the interview's new semi-open answers, gives its entries their ids, and appends copies of them.
    bool SaveMasqueSemiOpen(CMasqueSaisie& interview, std::vector<std::unique_ptr<CSemiOpen>>& newSemiOpens);
    /// Runs the work of an interview write in AttemptWriting. A failure also leaves the key, the list of new semi-open
    /// answers and the codes of the interview's semi-open answers as they were.
    bool WriteWhole(CMasqueSaisie& interview, int32_t& key, std::vector<std::unique_ptr<CSemiOpen>>& newSemiOpens,
                    const StoreOperation& operation, const std::function<bool()>& work);
    bool CreateResponseStructure(CQuestionnaire& questionnaire, bool keepTableNumbers);
    /// The questionnaire's own count, which is taken from the database when it has none. Throws CDatabaseError.
    int16_t ResponseTableCountOf(const CQuestionnaire& questionnaire);

    bool m_isReadOnly = false;
    bool m_isOpen = false;
    CString m_path;
    CString m_lastError;

private:
    /// Adds to the failure of an operation that the database rolled back the host's transaction around it, as SQLite
    /// does on a full disk or an I/O error.
    void ReportLostTransaction(const StoreOperation& operation);

    int m_writingDepth = 0;  ///< How many operations that write are running, one inside the other.
    struct PlainKey {
        int32_t key;
        CWorkMark work;
    };
    /// Given as plain integers, by WriteSeed or by an interview write that numbered a new record, and not known to be
    /// kept.
    std::vector<PlainKey> m_plainKeys;
    int32_t m_keyOfRetry = 0;  ///< The taken-back key that the WriteSeed or interview write under way may give again.

private:
    struct InterviewSave;

    // These throw CDatabaseError.

    bool WriteInterviewRows(const CQuestionnaire& questionnaire, CMasqueSaisie& interview, int32_t& key,
                            const InterviewSave& save);
    /// Gives the position at which the interview stood, which has to wait for the answers.
    CString ReadBackgroundData(CVeltoRecordset& mainTable, CMasqueSaisie& interview);
    /// For tables that hold interviews.
    bool MendResponseStructure(CQuestionnaire& questionnaire, int16_t tableCount);
};

}  // namespace velto
