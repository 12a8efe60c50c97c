/*
 * Carries out the single steps of a pass: opening or creating tables and adding fields to them.
 * SwitchTable and StartTable set the current table in a Place, and the Make methods then add an
 * element's fields to the table they are given. Definitions are kept in m_tables and reached
 * through Table(), so that each step sees the changes of those before it.
 */
#include "storage/response_structure.h"

#include "model/question.h"

namespace velto {
namespace {

constexpr int kLongestFieldName = 128;

CString RetiredName(const CString& field)
{
    // The time lets the same field be retired again later under another name.
    return Formatted(u"Old %s %s", field, COleDateTime::GetCurrentTime().Format(u"%Y-%m-%d_%H%M%S"))
        .Left(kLongestFieldName);
}

}  // namespace

CVeltoTableDef& CResponseStructure::Table(int table)
{
    // A table not met before gets a null entry here, which is filled at once.
    CDBStructureVirtual::TableDefPtr& definition = m_tables[table];
    if (!definition)
        definition = m_store.NewVeltoTableDef(m_store.GetResponseTableName(table));
    return Opened(definition);
}

bool CResponseStructure::Adopt(int table, CDBStructureVirtual::TableDefPtr definition)
{
    // A null is not stored, since SwitchTable takes an entry in the map as a table that is ready.
    if (!definition)
        return false;
    m_tables[table] = std::move(definition);
    return true;
}

bool CResponseStructure::CreateMainTable()
{
    return Adopt(kMainTable, m_store.CreateVeltoTableDef(m_store.GetResponseTableName(kMainTable), 1, true)) &&
           m_store.CreateMainResponseTableFields(Table(kMainTable));
}

bool CResponseStructure::SwitchTable(int table, Place& place)
{
    place.table = static_cast<int16_t>(table);
    // Raised along with the switch, so that StartTable does not hand out a number that is in use.
    m_lastTable = std::max(m_lastTable, place.table);
    return m_tables.contains(table) || Adopt(table, m_store.GetVeltoTableDef(table, place.level));
}

bool CResponseStructure::StartTable(Place& place)
{
    place.table = ++m_lastTable;
    return Adopt(place.table,
                 m_store.CreateVeltoTableDef(m_store.GetResponseTableName(place.table), place.level, false));
}

bool CResponseStructure::HasField(int table, const CQuestion& element, int field)
{
    return m_store.IsExistingField(Table(table), m_store.GetFieldName(element.GetCodeQuestion(), field), nullptr);
}

bool CResponseStructure::MakeField(int table, const CQuestion& element, int field, ColumnType type, IfPresent ifPresent)
{
    const CString name = m_store.GetFieldName(element.GetCodeQuestion(), field);
    ColumnType presentType = ColumnType::Other;
    // With Fail no search is made, and a field of the same name is left for the creation to run
    // into.
    if (ifPresent != IfPresent::Fail && m_store.IsExistingField(Table(table), name, &presentType)) {
        // Keep accepts a field of any type, ReplaceOtherType just one of the wanted type.
        // Otherwise the old field is renamed, which frees its name for the new one.
        if (ifPresent == IfPresent::Keep || (ifPresent == IfPresent::ReplaceOtherType && presentType == type))
            return true;
        Table(table).RenameField(name, RetiredName(name));
    }
    m_changed = true;
    return m_store.TryCreateField(Table(table), name, type, 0, false);
}

bool CResponseStructure::MakeTimeField(int table, const CQuestion& element, IfPresent ifPresent)
{
    return MakeField(table, element, kTimeField, ColumnType::Long, ifPresent);
}

bool CResponseStructure::MakeValueFields(int table, const CQuestion& element, IfPresent ifPresent)
{
    const ValueFields values = ValueFieldsOf(element).value_or(ValueFields{});
    for (int field = 1; field <= values.count; ++field) {
        if (!MakeField(table, element, field, values.type, ifPresent))
            return false;
    }
    return true;
}

}  // namespace velto
