#pragma once

#include <set>

#include "model/recordset_to_update.h"
#include "storage/db_structure_virtual.h"

namespace velto {

class CReponse;

/// Writes the answers of one interview into the response tables: one row in each table for the interview, or for each
/// iteration of the loop whose body lies there.
class CAnswerWriter {
public:
    struct Options {
        bool durations = false;
        const CDWordArray* tables = nullptr;  ///< Only these, counted from 0; null for all.
    };

    /// `recordsets` are open, one for each table. The main row is being edited, and is left to the caller to write.
    CAnswerWriter(CDBStructureVirtual& store, const CDBStructureVirtual::Recordsets& recordsets,
                  CMasqueSaisie& interview, const Options& options);

    /// `isNew` says that the interview has no other row yet. A failure gives false and the store's last error.
    bool Write(int32_t key, bool isNew);
    /// Deletes the interview's rows that Write has not written. Throws CDatabaseError.
    void DeleteUnusedRecords(int32_t key);

private:
    /// The rows of the interview itself, or of one loop iteration, while they are written.
    struct Level {
        CDWordArray keys;
        int order = 0;
        bool newRows = false;
        std::set<int> editedTables = {};
        std::map<int, int> iterationCounts = {};  ///< By the index of the loop.
    };

    CVeltoRecordset& Rows(int table) { return m_store.GetVeltoRecordset(table - 1, m_recordsets); }
    bool IsSelected(int table) const { return !m_tables || m_tables->contains(table); }
    bool HasSelectedTable(int elementIndex) const;
    /// Gives the table standing on the level's row, which is being edited.
    CVeltoRecordset& PrepareTable(int table, Level& level);
    void SetField(int table, Level& level, const CQuestion& element, int field, const COleVariant& value);
    void WriteTime(const CQuestion& element, int32_t seconds, Level& level);

    void SaveSubQuestionnaire(int first, int last, Level& level);
    void WriteQuestion(const CQuestion& question, const CReponse& entry, Level& level);
    void WriteSlots(const CQuestion& question, const CReponse& entry, Level& level);
    void WriteItemIteration(const CQuestion& loop, int position, Level& level);
    void WriteCountedIteration(const CQuestion& loop, int position, Level& level);
    void WriteBody(const CQuestion& loop, int position, int32_t keyValue, int order, const Level& parent);
    bool IsLoopSubSurveySaved(const CQuestion& loop, int position, int32_t& code);
    void ClearUnusedItemSlots(Level& level);
    void DeleteUnusedRows(int table, int32_t key);

    CDBStructureVirtual& m_store;
    const CDBStructureVirtual::Recordsets& m_recordsets;
    CMasqueSaisie& m_interview;
    const CQuestionnaire& m_questionnaire;
    bool m_durations;
    std::optional<std::set<int>> m_tables;  ///< Counted from 1.
    std::set<int32_t> m_invisibleRoutings;
    std::map<int, CRecordsetToUpdate> m_writtenRows;
    const CQuestion* m_element = nullptr;  ///< The one being written, for the error text.
};

}  // namespace velto
