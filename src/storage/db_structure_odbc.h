/*
 * Offers an ODBC data source through the common store interface, so that callers can read a
 * questionnaire without knowing what kind of store lies behind it. Open sets m_isOpen, on which
 * the reads depend, and these work on the one connection in m_database. The other overrides give
 * fixed answers and never touch the connection: some let a read continue, some go through Refuse
 * and leave a text in the last error, and the rest give false, null or an empty list and leave the
 * last error alone.
 */
#pragma once

#include "platform/database/ado_connection.h"
#include "storage/db_structure_virtual.h"

namespace velto {

/// The read-only store, on an ODBC data source whose tables are those of a questionnaire file. It reads the core of a
/// questionnaire, without its resources, versions, tags and later settings. It saves nothing and holds no interviews.
class CDBStructureOdbc : public CDBStructureVirtual {
public:
    /// The name goes into the connection string as it is, so a user and a password may follow it.
    explicit CDBStructureOdbc(const CString& dataSourceName) : CDBStructureVirtual(dataSourceName) {}
    // The base lets derived classes copy themselves; this one closes that, so that each store
    // object keeps a connection of its own.
    CDBStructureOdbc(const CDBStructureOdbc&) = delete;
    CDBStructureOdbc& operator=(const CDBStructureOdbc&) = delete;

    bool Open(bool readOnly) override;

    // ---- Reading. A store that is not open gives false and no text. ----

    bool LirePropriete(CQuestionnaire& questionnaire) override;
    bool ReadLanguages(CQuestionnaire& questionnaire) override;
    bool LireQuestions(CQuestionnaire& questionnaire, bool captions) override;
    bool LireModalites(CQuestionnaire& questionnaire, bool captions) override;
    bool LireFiltres(CQuestionnaire& questionnaire) override;
    bool ReadErrorMessages(CQuestionnaire& questionnaire) override;
    bool ReadGenerationSettings(CQuestionnaire& questionnaire) override;
    bool LireEcrans(CQuestionnaire& questionnaire) override;
    bool LireControles(CQuestionnaire& questionnaire) override;
    bool ReadInternetSettings(CQuestionnaire& questionnaire) override;

    // ---- Passed over, so that the read goes on ----

    bool ReadVersions(CQuestionnaire&) override { return true; }
    // Gives true with the questionnaire untouched, even before Open.
    bool ReadQuestionClasses(CQuestionnaire&) override { return true; }
    bool ReadRevisions(CQuestionnaire&) override { return true; }
    bool ReadTags(CQuestionnaire&) override { return true; }
    // Reads nothing either, but answers with m_isOpen, so a closed store gives false here just as
    // it does for the real reads.
    bool ReadResources(CQuestionnaire&) override { return m_isOpen; }
    bool LireModalitesSemiOuvertes(CQuestionnaire&) override { return m_isOpen; }

    // ---- Refused as not supported ----

    using CDBStructureVirtual::SaveTags;
    // Each name is spelled out by hand and ends up in the error text, so it has to change along
    // with its method.
    bool WriteUpdateQuestionnaire() override { return Refuse(u"WriteUpdateQuestionnaire"); }
    bool DoSaveQuestionnaire(CQuestionnaire*) override { return Refuse(u"DoSaveQuestionnaire"); }
    bool SaveCaptionsOnly(CQuestionnaire*) override { return Refuse(u"SaveCaptionsOnly"); }
    bool DoSaveFilters(CQuestionnaire*) override { return Refuse(u"DoSaveFilters"); }
    bool DeleteAllFiltersNotInThisQuestionnaire(CQuestionnaire&) override
    {
        return Refuse(u"DeleteAllFiltersNotInThisQuestionnaire");
    }
    bool SauverEcrans(CQuestionnaire&) override { return Refuse(u"SauverEcrans"); }
    bool DeleteAllScreensNotInThisQuestionnaire(CQuestionnaire&) override
    {
        return Refuse(u"DeleteAllScreensNotInThisQuestionnaire");
    }
    bool SaveErrorMessages(CQuestionnaire&) override { return Refuse(u"SaveErrorMessages"); }
    bool SaveInternetSettings(CQuestionnaire&) override { return Refuse(u"SaveInternetSettings"); }
    bool SaveLanguages(CQuestionnaire&) override { return Refuse(u"SaveLanguages"); }
    bool SaveVersions(CQuestionnaire&) override { return Refuse(u"SaveVersions"); }
    // Overrides the form with one parameter. The using-declaration at the top of this group keeps
    // the base's forms with a user id visible, which this one would otherwise hide; those give
    // false without a text.
    bool SaveTags(CQuestionnaire&) override { return Refuse(u"SaveTags"); }
    bool SaveAllRevisions(CQuestionnaire&) override { return Refuse(u"SaveAllRevisions"); }
    // The base has a body for this one, as it has for WriteMasque, WriteSeed and ReadMasque. The
    // overrides keep those bodies from running on this store.
    bool VerifyResponseStructure(CQuestionnaire&) override { return Refuse(u"VerifyResponseStructure"); }
    bool VerifyDataStructureTable() override { return Refuse(u"VerifyDataStructureTable"); }
    bool ResetQuotaCategories() override { return Refuse(u"ResetQuotaCategories"); }
    bool UpdateQuotaCategories(int32_t, int16_t, const CString&, const CString&) override
    {
        return Refuse(u"UpdateQuotaCategories");
    }
    bool CheckAndUpdateQuotaCategoryFieldSize(int) override { return Refuse(u"CheckAndUpdateQuotaCategoryFieldSize"); }
    // Leaves the caller's key and list of new semi-open answers as they were.
    bool WriteMasque(const CQuestionnaire&, CMasqueSaisie&, int32_t&, int32_t, int32_t, bool, bool,
                     std::vector<std::unique_ptr<CSemiOpen>>&, const CDWordArray*) override
    {
        return Refuse(u"WriteMasque");
    }
    bool WriteMasque(CQuestionnaire&, CMasqueSaisie&, int32_t&, int32_t, int32_t, bool, bool,
                     const CDWordArray*) override
    {
        return Refuse(u"WriteMasque");
    }
    using CDBStructureVirtual::WriteSeed;
    // Does not write the key. The using-declaration above keeps the base's form with
    // CUndoable<int32_t> callable through this class.
    bool WriteSeed(const CQuestionnaire&, int32_t, int32_t&) override { return Refuse(u"WriteSeed"); }
    bool ReadMasque(CMasqueSaisie&, int32_t, bool) override { return Refuse(u"ReadMasque"); }

    // ---- Refused without a text ----

    bool CreateDatabase(int) override { return false; }
    // As with its neighbours, a text in GetLastError after this false comes from an earlier
    // failure.
    bool MoveToMostRecentVersion(CQuestionnaire&) override { return false; }
    bool WriteUpdateStructure(bool) override { return false; }
    bool SaveLastRevision(CQuestionnaire&) override { return false; }
    bool SaveQuestionnaireVersion(CQuestionnaire&) override { return false; }
    bool SaveSemiOpenResponses(const std::vector<CSemiOpen*>&, const CQuestionnaire&) override { return false; }
    // LookForData is not overridden and gives no value, so a caller can still tell "no rows" from
    // "cannot say" by asking that one.
    bool IsDataInFile() override { return false; }
    // The lists are neither filled nor cleared, so after false their contents say nothing about
    // the store.
    bool GetInterviewIds(std::vector<int32_t>&, std::vector<int32_t>&, std::vector<int32_t>&,
                         std::vector<bool>&) override
    {
        return false;
    }
    bool GetInterviewDetails(std::vector<int32_t>&, std::vector<int32_t>&, std::vector<int32_t>&, std::vector<bool>&,
                             std::vector<COleDateTime>&, std::vector<COleDateTime>&) override
    {
        return false;
    }
    bool GetInterviewGuids(std::vector<int32_t>&, std::vector<bool>&, std::vector<COleDateTime>&,
                           std::vector<COleDateTime>&, std::vector<CString>&) override
    {
        return false;
    }
    bool WriteResult(const CQuestionnaire&, int32_t, int, int, int) override { return false; }
    bool SetInterviewCompleted(int32_t, bool) override { return false; }
    bool DeleteInterview(int32_t, const CQuestionnaire&) override { return false; }
    bool DeleteAllInterviews(const CQuestionnaire&) override { return false; }
    bool DeleteResponseStructure(int) override { return false; }
    bool SaveQuestionsStructure(const CQuestionnaire&) override { return false; }
    bool VerifySemiOpenTable(int32_t) override { return false; }
    bool VerifyAgentTable() override { return false; }
    bool IsExistingTable(const CString&) override { return false; }
    // The type is not written, so the caller's variable keeps its old value.
    bool IsExistingField(CVeltoTableDef&, const CString&, ColumnType*) override { return false; }
    bool TryCreateField(CVeltoTableDef&, const CString&, ColumnType, int32_t, bool) override { return false; }
    bool FindRecord(CVeltoRecordset&, const CDWordArray&, bool) override { return false; }
    TableDefPtr NewVeltoTableDef(const CString&) override { return nullptr; }
    TableDefPtr CreateVeltoTableDef(const CString&, int, bool) override { return nullptr; }
    // Empty whatever the count, so a caller must not index it by table number.
    Recordsets NewVeltoRecordsets(int) override { return {}; }
    std::unique_ptr<CVeltoRecordset> OpenVeltoRecordset(int, int32_t) override { return nullptr; }
    // Needs a list that holds a record set at the index; the one from NewVeltoRecordsets has none,
    // not even at 0. The reference is good only while the list still owns that record set.
    CVeltoRecordset& GetVeltoRecordset(int index, const Recordsets& recordsets) override
    {
        return *At(recordsets, index);
    }
    // The base's AddNewRecord calls this between saving a row and reading its key. It is pure
    // there and needs a body, though this store adds no rows.
    void RepositionToGetNewKey(CVeltoRecordset&) override {}

private:
    // The body is in the .cpp file, so the template can be used only there; an inline call from
    // this header may fail to link.
    template <class Work>
    bool AttemptReading(StoreOperation operation, Work&& work);
    // Its result is false every time, so an override can refuse in a single return statement.
    bool Refuse(std::u16string_view operation);

    // The reads pass its address to their row objects, which are locals and so end before it does.
    CDatabase m_database;
};

}  // namespace velto
