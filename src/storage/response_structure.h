#pragma once

#include "model/question.h"
#include "storage/answer_fields.h"
#include "storage/db_structure_virtual.h"

namespace velto {

/// One pass over the response tables of a store that creates them, or mends them, to fit a questionnaire. It puts back
/// nothing itself when it fails: it then gives false with the store's last error, or throws CDatabaseError, and the
/// rollback of the store's operation takes back the tables together with the places that it gave the elements.
///
/// A table of level L has L keys: one for the interview, and one for each loop around its elements.
class CResponseStructure {
public:
    /// Where a walk over the elements of one level stands.
    struct Place {
        int level;
        int16_t table;  ///< The one that is being filled.
    };

    /// `lastTable` is the highest table number in use.
    CResponseStructure(CDBStructureVirtual& store, const CQuestionnaire& questionnaire, int16_t lastTable)
        : m_store(store), m_questionnaire(questionnaire), m_lastTable(lastTable)
    {}

    int16_t GetLastTable() const { return m_lastTable; }
    /// Whether a field was added or replaced, or an element was given another table.
    bool HasChanged() const { return m_changed; }
    bool HasLevel(int table, int level) { return m_store.GetResponseTableLevel(table, m_levels) + 1 == level; }
    bool CreateMainTable();

    // The three walks, each over the elements from index `first` to `last`.

    /// Creates all their fields. The elements are told their tables, unless they are to keep those that they name.
    bool CreateResponseSubStructure(int first, int last, Place& place, bool keepTableNumbers);
    /// Keeps what is right, and finds tables for the rest.
    bool VerifyResponseSubStructure(int first, int last, Place& place);
    /// Completes the tables that the elements name, and changes no element.
    bool VerifyGhostResponseSubStructure(int first, int last, int level);

private:
    /// A table with more fields takes no further element.
    static constexpr int kCrowdedTable = 80;
    /// About the most fields of a table. Stored surveys rely on each comparison with it being as it is.
    static constexpr int kFullTable = 127;

    /// What to do about a field that is there already. One that is replaced is renamed, and keeps its data.
    enum class IfPresent { Fail, Keep, ReplaceOtherType, Replace };

    CVeltoTableDef& Table(int table);
    int FieldCount(int table) { return Table(table).GetFieldCount(); }
    bool IsUsable(int table, int level)
    {
        return table >= kMainTable && table <= m_lastTable && HasLevel(table, level);
    }
    bool Adopt(int table, CDBStructureVirtual::TableDefPtr definition);
    /// Both make a table the current one: the first opens or creates it, the second creates the next one.
    bool SwitchTable(int table, Place& place);
    bool StartTable(Place& place);

    bool HasField(int table, const CQuestion& element, int field);
    bool MakeField(int table, const CQuestion& element, int field, ColumnType type, IfPresent ifPresent);
    bool MakeTimeField(int table, const CQuestion& element, IfPresent ifPresent);
    bool MakeValueFields(int table, const CQuestion& element, IfPresent ifPresent);

    bool NeedsNewTable(const CQuestion& element, const Place& place);
    bool CreateFields(CQuestion& element, Place& place);
    bool CreateSlots(CQuestion& question, Place& place);
    bool CreateFieldsAsPlaced(const CQuestion& element, Place& place);
    const CQuestion* FindLevelSource(int loopIndex, int bodyLevel);
    bool CreateBody(int loopIndex, int bodyLevel, const CQuestion* levelSource, bool keepTableNumbers);

    bool VerifyFields(CQuestion& element, Place& place);
    bool VerifySlots(CQuestion& question, Place& place);
    void DropUnusableTables(FieldTables& slots, int level);
    bool PlaceAnew(CQuestion& element, Place& place);
    bool PlaceSlots(CQuestion& question, Place& place);
    bool AppendSlot(const CQuestion& question, int slot, FieldTables& slots, Place& place, IfPresent ifPresent);
    bool VerifyBody(int loopIndex, int bodyLevel);

    /// Changes where the element's answers lie, in the work of the store's operation, so that a rollback that takes
    /// the tables back takes the placement back with them.
    template <class Change>
    void Relocate(CQuestion& element, Change change)
    {
        CQuestion::Placement placement = element.GetPlacement();
        change(placement);
        element.SetPlacement(std::move(placement), m_store.MarkWork());
    }
    void RelocateSlots(CQuestion& question, const FieldTables& slots)
    {
        Relocate(question, [&](CQuestion::Placement& placement) {
            placement.additionalTables = CQuestion::AdditionalTablesOf(slots.tables, slots.indexes);
        });
    }

    /// Opens or creates the table. A number below 1 names none, and is passed over.
    bool GetGhostTable(int table, int level);
    bool VerifyGhostFields(const CQuestion& element, int level);

    CDBStructureVirtual& m_store;
    const CQuestionnaire& m_questionnaire;
    int16_t m_lastTable;
    bool m_changed = false;
    /// A definition does not see what was done through another, so each table has just one.
    std::map<int, CDBStructureVirtual::TableDefPtr> m_tables;
    std::map<int, int> m_levels;
};

}  // namespace velto
