#pragma once

#include "storage/db_structure_virtual.h"

namespace velto {

class CEcran;
class CElement;
class CTblEcranOdbc;
class CTblElementOdbc;
class CTblModaliteOdbc;
class CTblQuestionOdbc;

/// The store on a database connection: a questionnaire file, or a server that holds the response tables of a survey.
///
/// The survey id chooses the names of the response tables and their fields, and the Access flag the column types and
/// whether each question's placement in them lies in its questionnaire row or in the data-structure table; the SQL
/// dialect is the connection's own. Copies share the connection, and closing one closes it for all.
class CDBStructureAdo : public CDBStructureVirtual {
public:
    /// The survey id of the questionnaire-file layout.
    static constexpr int32_t kNoSurvey = -1;

    /// A closed store with the questionnaire-file layout. Its path is the string's data source.
    explicit CDBStructureAdo(const CString& connectionString);
    /// An open store on the caller's connection, which it never closes.
    CDBStructureAdo(ConnectionPtr connection, int32_t surveyId, bool isAccess);
    CDBStructureAdo(const CDBStructureAdo&) = default;
    CDBStructureAdo& operator=(const CDBStructureAdo&) = default;
    ~CDBStructureAdo() override;

    // ---- The connection ----

    static CString GetZevConnectionString(const CString& path);
    /// Always for reading and writing. Connects anew, unless the connection is the caller's or is in a transaction.
    bool Open(bool readOnly) override;
    void Close();
    void OpenCatalog() override;

    /// Null until opened.
    const ConnectionPtr& GetConnection() const { return m_connection; }
    const CatalogPtr& GetCatalog() const { return m_catalog; }
    int32_t GetSurveyId() const { return m_surveyId; }
    void SetSurveyId(int32_t id) { m_surveyId = id; }
    bool IsAccessDB() const override { return m_isAccess; }
    void SetAccessDB(bool isAccess) { m_isAccess = isAccess; }
    bool IsQuestionnaireFile() const override;
    /// A store whose connection text opens a file: a questionnaire file or an SQLite database.
    bool KeepsMediaFilesBesideItsFile() const override;

    int32_t BeginTrans() override;
    bool CommitTrans() override;
    bool RollbackTrans() override;
    bool RunQueryAndReturnFirstField(const CString& sql, std::vector<int32_t>& values) override;

    // ---- The questionnaire file as a whole ----

    bool CreateDatabase(int unused) override;
    bool MoveToMostRecentVersion(CQuestionnaire& questionnaire) override;
    bool WriteUpdateQuestionnaire() override;
    bool WriteUpdateStructure(bool upToDate) override;

    // ---- Reading a questionnaire ----

    bool LirePropriete(CQuestionnaire& questionnaire) override;
    bool ReadLanguages(CQuestionnaire& questionnaire) override;
    bool ReadVersions(CQuestionnaire& questionnaire) override;
    bool ReadQuestionClasses(CQuestionnaire& questionnaire) override;
    bool ReadRevisions(CQuestionnaire& questionnaire) override;
    bool ReadResources(CQuestionnaire& questionnaire) override;
    bool ReadTags(CQuestionnaire& questionnaire) override;
    bool LireQuestions(CQuestionnaire& questionnaire, bool captions) override;
    bool LireModalites(CQuestionnaire& questionnaire, bool captions) override;
    bool LireModalitesSemiOuvertes(CQuestionnaire& questionnaire) override;
    bool LireFiltres(CQuestionnaire& questionnaire) override;
    bool ReadErrorMessages(CQuestionnaire& questionnaire) override;
    bool ReadGenerationSettings(CQuestionnaire& questionnaire) override;
    bool LireEcrans(CQuestionnaire& questionnaire) override;
    bool LireControles(CQuestionnaire& questionnaire) override;
    bool ReadInternetSettings(CQuestionnaire& questionnaire) override;

    // ---- Saving a questionnaire ----

    bool DoSaveQuestionnaire(CQuestionnaire* questionnaire) override;
    bool SaveCaptionsOnly(CQuestionnaire* questionnaire) override;
    /// These two rewrite their table, and throw CDatabaseError.
    void SaveQuestionCaptions(const CQuestionnaire* questionnaire);
    void SaveResponseCaptions(const CQuestionnaire* questionnaire);
    bool DoSaveFilters(CQuestionnaire* questionnaire) override;
    bool DeleteAllFiltersNotInThisQuestionnaire(CQuestionnaire& questionnaire) override;
    bool SauverEcrans(CQuestionnaire& questionnaire) override;
    bool DeleteAllScreensNotInThisQuestionnaire(CQuestionnaire& questionnaire) override;
    bool SaveErrorMessages(CQuestionnaire& questionnaire) override;
    bool SaveInternetSettings(CQuestionnaire& questionnaire) override;
    bool SaveLanguages(CQuestionnaire& questionnaire) override;
    bool SaveVersions(CQuestionnaire& questionnaire) override;
    bool SaveQuestionClasses(CQuestionnaire& questionnaire);
    using CDBStructureVirtual::SaveTags;
    bool SaveTags(CQuestionnaire& questionnaire) override;
    bool SaveAllRevisions(CQuestionnaire& questionnaire) override;
    bool SaveLastRevision(CQuestionnaire& questionnaire) override;
    bool SaveQuestionnaireVersion(CQuestionnaire& questionnaire) override;
    bool SaveSemiOpenResponses(const std::vector<CSemiOpen*>& semiOpens, const CQuestionnaire& questionnaire) override;

    // ---- Interviews ----

    bool IsDataInFile() override { return LookForData().value_or(false); }
    std::optional<bool> LookForData() override;
    bool GetInterviewIds(std::vector<int32_t>& keys, std::vector<int32_t>& callIds,
                         std::vector<int32_t>& interviewerCodes, std::vector<bool>& completed) override;
    bool GetInterviewDetails(std::vector<int32_t>& keys, std::vector<int32_t>& callIds,
                             std::vector<int32_t>& interviewerCodes, std::vector<bool>& completed,
                             std::vector<COleDateTime>& starts, std::vector<COleDateTime>& ends) override;
    bool GetInterviewGuids(std::vector<int32_t>& keys, std::vector<bool>& completed, std::vector<COleDateTime>& starts,
                           std::vector<COleDateTime>& ends, std::vector<CString>& guids) override;
    /// The answers of a stored interview to some questions outside loops, each at the index of its shortcut.
    bool ReadInterviewResponses(const CQuestionnaire& questionnaire, int32_t key, const CStringArray& shortcuts,
                                CStringArray& answers);
    bool WriteResult(const CQuestionnaire& questionnaire, int32_t key, int result, int subResult,
                     int callCount) override;
    bool SetInterviewCompleted(int32_t key, bool completed) override;
    bool DeleteInterview(int32_t key, const CQuestionnaire& questionnaire) override;
    bool DeleteAllInterviews(const CQuestionnaire& questionnaire) override;

    bool CheckAndUpdateQuotaCategoryFieldSize(int categories) override;
    bool ResetQuotaCategories() override;
    bool UpdateQuotaCategories(int32_t questionId, int16_t table, const CString& preamble,
                               const CString& expression) override;

    // ---- Interviewers ----

    bool AddZEVAgent(int32_t code, const CString& lastName, const CString& firstName);
    /// Leaves an interviewer who exists as they are.
    bool CreateAgent(int32_t code, const CString& lastName, const CString& firstName);
    /// Appends to the lists.
    bool GetZEVAgentList(CDWordArray& codes, CStringArray& firstNames, CStringArray& lastNames);

    // ---- The structure of the response tables ----

    bool DeleteResponseStructure(int tableCount) override;
    bool SaveQuestionsStructure(const CQuestionnaire& questionnaire) override;
    bool ReadDataStructure(CQuestionnaire& questionnaire) override;
    bool VerifyDataStructureTable() override;
    bool VerifySemiOpenTable(int32_t fileVersion) override;
    bool VerifyAgentTable() override;

    CString GetResponseTableName(int table) const override;
    CString GetKeyName(int index) const override;
    CString GetFieldName(int32_t questionId, int index) const override;
    /// The name of a response table on a server.
    static CString GetTableName(int32_t surveyId, int table);
    CString GetDataStructureTableName() const;

    // ---- Table definitions ----

    bool IsExistingTable(const CString& table) override;
    bool IsExistingField(CVeltoTableDef& table, const CString& field, ColumnType* type) override;
    TableDefPtr NewVeltoTableDef(const CString& table) override;
    TableDefPtr CreateVeltoTableDef(const CString& table, int level, bool autoIncrementFirstKey) override;
    bool TryCreateField(CVeltoTableDef& table, const CString& field, ColumnType type, int32_t size,
                        bool autoIncrement) override;
    /// Adds a StoreColumn. Throws CDatabaseError.
    static void CreateField(CADOTable& table, const CString& field, DataType type, int32_t size, bool autoIncrement,
                            const CatalogPtr& catalog, bool isAccess);

    // ---- Record sets on the response tables ----

    Recordsets NewVeltoRecordsets(int count) override;
    CVeltoRecordset& GetVeltoRecordset(int index, const Recordsets& recordsets) override;
    std::unique_ptr<CVeltoRecordset> OpenVeltoRecordset(int table, int32_t key) override;
    void OpenMainVeltoRecordset(CVeltoRecordset& mainTable, int32_t key) override;
    void OpenOtherVeltoRecordsets(int count, const Recordsets& recordsets, int32_t key) override;
    void RemoveFilter(CVeltoRecordset& recordset) override;
    bool FindRecord(CVeltoRecordset& recordset, const CDWordArray& keys, bool readOnly) override;
    int32_t AddNewRecord(CVeltoRecordset& mainTable, int32_t key) override;
    void RepositionToGetNewKey(CVeltoRecordset& mainTable) override;
    void DeleteMainRow(int32_t key) override;

    // ---- One value of the current row. A value of another type gives the fallback, or else 0, false or no text. ----
    // A missing column or row throws CDatabaseError.

    static bool GetFieldValueAsBool(const CRowset& rows, std::u16string_view field);
    static int32_t GetFieldValueAsLong(const CRowset& rows, std::u16string_view field);
    static int32_t GetFieldValueAsLongOrNULL(const CRowset& rows, std::u16string_view field, int32_t valueForNull);
    static CString GetFieldValueAsString(const CRowset& rows, std::u16string_view field);

    static bool GetFieldValueBool(const CRowset& rows, int index, bool fallback);
    /// NULL gives a date whose status is null.
    static COleDateTime GetFieldValueDateTime(const CRowset& rows, int index);
    /// A true Boolean is 255.
    static double GetFieldValueDouble(const CRowset& rows, int index, double fallback);
    static int32_t GetFieldValueLong(const CRowset& rows, int index, int32_t fallback);
    static CString GetFieldValueString(const CRowset& rows, int index);

    static bool GetFieldValueBool(CVeltoRecordsetADO& recordset, const CString& field, bool fallback);
    static double GetFieldValueDouble(CVeltoRecordsetADO& recordset, const CString& field, double fallback);
    static int32_t GetFieldValueLong(CVeltoRecordsetADO& recordset, const CString& field, int32_t fallback);
    /// This one gives a value of any type as text.
    static void GetFieldValueString(CVeltoRecordsetADO& recordset, const CString& field, CString& text);

protected:
    /// These two throw CDatabaseError when there is none.
    CADOConnection& Connection() const { return Opened(m_connection); }
    const CADOCatalog& Catalog() const { return Opened(m_catalog); }
    std::unique_ptr<CTransaction> BeginWriting() override;
    CWorkMark MarkWork() const override { return m_connection ? m_connection->MarkWork() : CWorkMark(); }

    /// Gives a new table its keys and creates it. A failure gives false and a last error.
    bool InitialiseResponseTable(CVeltoTableDefADO& table, int level, bool autoIncrementFirstKey);
    /// Whether the table has the column with that type and, for a text, that size. `differs` says that it has it
    /// otherwise.
    static bool IsFieldVerified(const CADOTable& table, const CString& field, DataType type, int16_t size,
                                bool& differs);
    /// The work of five operations, on any table of interviews. They throw CDatabaseError.
    void UpdateCompleted(const CString& table, const CString& keyName, int32_t key, bool completed);
    void UpdateResult(const CString& table, const CString& keyName, int32_t key, int result, int subResult,
                      int callCount);
    void AppendFirstFields(const CString& sql, std::vector<int32_t>& values);
    bool WidenQuotaCategories(const CString& table, int categories);
    void EmptyQuotaCategories(const CString& table);
    bool SaveQuestionsStructureToZEV(const CQuestionnaire& questionnaire);
    bool SaveQuestionsStructureToSQL(const CQuestionnaire& questionnaire);

    // The steps of saving a questionnaire. Those without a result fill a record's members.

    void SaveQuestionInTbl(const CQuestionnaire& questionnaire, int index, CQuestion& question,
                           CTblQuestionOdbc& record, bool isNewRow);
    void SaveModaliteInTbl(const CQuestionnaire& questionnaire, int index, CModalite& response,
                           CTblModaliteOdbc& record, bool isNewRow);
    void SaveScreenInTbl(const CQuestionnaire& questionnaire, const CEcran& screen, CTblEcranOdbc& record);
    void SaveElementInTbl(const CQuestionnaire& questionnaire, const CElement& element, CTblElementOdbc& record);
    bool DoSaveResources(CQuestionnaire& questionnaire);
    bool SaveGenerationSettings(CQuestionnaire& questionnaire);
    bool DoSaveScreens(CQuestionnaire& questionnaire);
    bool FindEcran(int32_t id, CQuestionnaire& questionnaire, CEcran*& screen);

    ConnectionPtr m_connection;
    CatalogPtr m_catalog;
    int32_t m_surveyId = kNoSurvey;
    bool m_isAccess = true;
    CString m_connectionString;  ///< Empty when the connection is the caller's.
};

}  // namespace velto
