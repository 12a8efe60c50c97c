#pragma once

#include "storage/db_structure_ado.h"
#include "storage/single/answer_keys.h"

namespace velto {

/// The store that keeps all interviews of one survey in two tables: one row for each interview, and one for each value
/// of an answer. Chosen answers can be kept encrypted, under keys that the host gives and that are stored nowhere.
///
/// Call VerifyResponseStructure before the first write. Several stores, each with its own connection, may write the
/// interviews of one survey at once.
class CDBStructureSingle : public CDBStructureAdo {
public:
    /// A closed store.
    CDBStructureSingle(const CString& connectionString, int32_t surveyId);
    /// An open store on the caller's connection.
    CDBStructureSingle(ConnectionPtr connection, int32_t surveyId);

    bool IsSqlServerSingle() const override { return true; }

    // ---- The tables ----

    CString GetInterviewTableName() const { return Formatted(u"Velto%04ldInterview", m_surveyId); }
    CString GetDataTableName() const { return Formatted(u"Velto%04ldData", m_surveyId); }
    static CString GetInterviewKey() { return u"InterviewID"; }
    /// The key of an enclosing loop's iteration, the outermost at index 0: a response id, or a counter loop's count.
    static CString GetLoopFieldName(int index) { return Formatted(u"LoopID%d", index + 1); }
    static CString GetQuestionFieldName() { return u"QuestionID"; }
    static CString GetOrderFieldName() { return u"DataOrder"; }
    static CString GetDurationFieldName() { return u"Duration"; }
    static CString GetAnonymizationTypeFieldName() { return u"AnonymizationType"; }
    static CString GetClosedDataFieldName() { return u"ClosedData"; }
    static CString GetNumericDataFieldName() { return u"NumericData"; }
    static CString GetOpenDataFieldName() { return u"OpenData"; }
    static CString GetEncryptedDataFieldName() { return u"EncryptedData"; }

    /// Creates the tables, or adds the columns that the questionnaire needs. Throws CDatabaseError on a closed store.
    bool VerifyResponseStructure(CQuestionnaire& questionnaire) override;
    bool CreateMainResponseTableFields(CVeltoTableDef& table) override;
    /// Makes the questions forget their classic response tables.
    bool ReadDataStructure(CQuestionnaire& questionnaire) override;

    // ---- Writing and reading an interview ----

    /// Replaces the stored interview wholly or not at all; a key that is not stored yet is kept. Fails rather than
    /// lose an answer for want of an encryption key, or one stored under another key than this store's. All answers
    /// and durations are written, whatever the arguments say.
    bool WriteMasque(const CQuestionnaire& questionnaire, CMasqueSaisie& interview, int32_t& key, int32_t callId,
                     int32_t interviewerCode, bool completed, bool writeDurations,
                     std::vector<std::unique_ptr<CSemiOpen>>& newSemiOpens, const CDWordArray* tables) override;
    bool WriteMasque(CQuestionnaire& questionnaire, CMasqueSaisie& interview, int32_t& key, int32_t callId,
                     int32_t interviewerCode, bool completed, bool writeDurations, const CDWordArray* tables) override;
    /// False, without a last error, when there is no such interview. A value whose key is missing reads as unanswered;
    /// one that this store's key does not decrypt, or whose key this store was given and cannot open, fails the read.
    bool ReadMasque(CMasqueSaisie& interview, int32_t key, bool createFlag) override;

    // ---- Administration ----

    using CDBStructureVirtual::WriteSeed;
    bool WriteSeed(const CQuestionnaire& questionnaire, int32_t seed, int32_t& key) override;
    bool WriteResult(const CQuestionnaire& questionnaire, int32_t key, int result, int subResult,
                     int callCount) override;
    bool SetInterviewCompleted(int32_t key, bool completed) override;
    bool DeleteInterview(int32_t key, const CQuestionnaire& questionnaire) override;
    bool DeleteAllInterviews(const CQuestionnaire& questionnaire) override;
    bool RunQueryAndReturnFirstField(const CString& sql, std::vector<int32_t>& values) override;

    bool GetInterviewIds(std::vector<int32_t>& keys, std::vector<int32_t>& callIds,
                         std::vector<int32_t>& interviewerCodes, std::vector<bool>& completed) override;
    bool GetInterviewDetails(std::vector<int32_t>& keys, std::vector<int32_t>& callIds,
                             std::vector<int32_t>& interviewerCodes, std::vector<bool>& completed,
                             std::vector<COleDateTime>& starts, std::vector<COleDateTime>& ends) override;
    bool GetInterviewGuids(std::vector<int32_t>& keys, std::vector<bool>& completed, std::vector<COleDateTime>& starts,
                           std::vector<COleDateTime>& ends, std::vector<CString>& guids) override;

    bool CheckAndUpdateQuotaCategoryFieldSize(int categories) override;
    bool ResetQuotaCategories() override;
    /// The expression sees the question's data row as B. In it "%s" stands for the data table and "%%" for "%".
    bool UpdateQuotaCategories(int32_t questionId, int16_t table, const CString& preamble,
                               const CString& expression) override;

    // ---- Encryption. A row that cannot be converted leaves every row of the conversion as it was: false. ----

    /// A null key leaves the present one.
    void SetEncryptionKeys(const std::shared_ptr<CEncryptionKey>& dataKey,
                           const std::shared_ptr<CEncryptionKey>& anonymityKey);
    std::shared_ptr<CEncryption> GetEncryption(bool anonymity) const { return m_keys.Of(anonymity); }
    /// Anonymised questions are encrypted even without `encryptAll`; the excepted ones never are.
    void SetEncryptionSettings(bool encryptAll, const std::set<int32_t>& exceptedQuestions);
    /// The same, and converts the stored rows to match.
    bool UpdateEncryptionSettings(const CQuestionnaire& questionnaire, bool encryptAll,
                                  const std::set<int32_t>& exceptedQuestions);
    bool IsQuestionDataEncrypted(const CQuestion& question) const { return m_keys.Protects(question); }

    virtual bool EncryptQuestionData(const CQuestion& question);
    /// Converts the questions for which IsQuestionDataEncrypted holds.
    virtual bool EncryptQuestionData(const CQuestionnaire& questionnaire);
    virtual bool DecryptQuestionData(const CQuestion& question);
    /// Puts the stored rows of the anonymised questions under the anonymity key.
    virtual bool MarkAnonymizedQuestions(const CQuestionnaire& questionnaire);

protected:
    /// These two insert an interview's row and open the record set on it.
    int32_t AddNewRecord(CVeltoRecordset& interviews, int32_t seed) override;
    bool AddNewRecordWithInterviewId(CVeltoRecordset& interviews, int32_t key, int32_t seed);
    bool WriteBackgroundData(CVeltoRecordset& interviews, int32_t interviewerCode, int32_t callId, bool completed,
                             const CMasqueSaisie& interview) override;

    bool CreateInterviewTable();
    bool CreateDataTable(int loopDepth);
    bool VerifyDataTable(int loopDepth, const CQuestionnaire& questionnaire);
    /// Throws CDatabaseError.
    void CreateIndex(CADOTable& table, int loopDepth);
    static int GetNumberOfImbricatedLoops(const CQuestionnaire& questionnaire);

private:
    /// Opens on one interview's row, or on none for a key below 1.
    void OpenInterviewRow(CVeltoRecordset& interviews, int32_t key) const;
    /// Throws when the stored interview has encrypted values that this store could not have read, or that the read
    /// which filled `interview` could not open for want of their key.
    void RequireKeysOfStoredAnswers(const CMasqueSaisie& interview, int32_t key) const;
    /// Only sets the mark, on the rows that also meet the condition when there is one.
    void MarkRows(const CString& questionIds, const CString& condition) const;
    /// The ids of the anonymised questions, for an IN list.
    static CString AnonymousIds(const CQuestionnaire& questionnaire);
    /// Calls `convert` for every question, whatever the earlier calls gave.
    bool ConvertEach(const CQuestionnaire& questionnaire, const std::function<bool(const CQuestion&)>& convert);

    AnswerKeys m_keys;
    int m_loopDepth = -1;  ///< The number of loop columns that a read asks for; -1 until it is known.
};

}  // namespace velto
