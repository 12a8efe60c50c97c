/*
 * Names, checks, creates and drops the tables that hold the responses of a survey, by way of an
 * ADO catalog. The names follow one of two schemes, chosen by whether m_surveyId is kNoSurvey, and
 * creation and deletion ask the same name methods, so both sides must stay on one scheme. A new
 * table is built in memory, with its keys, its order column and its index, and enters the catalog
 * as the last step. The methods that change the database run inside AttemptWriting and return its
 * result as a bool, while the lookups ask the catalog or the table directly.
 */
#include "storage/db_structure_ado.h"

namespace velto {
namespace {

// Gives the ADO table behind the abstract definition. The cast yields null for a definition of
// another class, and Opened gets that pointer before anything is read through it. The result
// refers to the shared table, so a change made here shows in every copy of the definition.
CADOTable& TableOf(CVeltoTableDef& definition)
{
    auto* own = dynamic_cast<CVeltoTableDefADO*>(&definition);
    return Opened(own).GetADOTableDef();
}

}  // namespace

// Survey 12 with table 1 gives "VELResponse12_1".
CString CDBStructureAdo::GetTableName(int32_t surveyId, int table)
{
    return Formatted(u"VELResponse%d_%d", surveyId, table);
}

CString CDBStructureAdo::GetResponseTableName(int table) const
{
    return m_surveyId == kNoSurvey ? GetZEVResponseTableName(table) : GetTableName(m_surveyId, table);
}

CString CDBStructureAdo::GetKeyName(int index) const
{
    return m_surveyId == kNoSurvey ? GetZEVKeyName(index) : GetSQLKeyName(index);
}

CString CDBStructureAdo::GetFieldName(int32_t questionId, int index) const
{
    return m_surveyId == kNoSurvey ? GetZEVFieldName(questionId, index) : GetSQLFieldName(questionId, index);
}

CString CDBStructureAdo::GetDataStructureTableName() const
{
    return Formatted(u"VELDataStructure%d", m_surveyId);
}

bool CDBStructureAdo::IsExistingTable(const CString& table)
{
    return Catalog().HasTable(table);
}

// `type` may be null, and it is written only when the field is found; otherwise the caller's
// variable keeps its old value.
bool CDBStructureAdo::IsExistingField(CVeltoTableDef& table, const CString& field, ColumnType* type)
{
    const ColumnDefinition* column = TableOf(table).FindColumn(field);
    if (column && type)
        *type = ReportedColumnType(column->type);
    return column != nullptr;
}

// Tells three cases apart: a match returns true, a column of another type or size returns false
// with `differs` set, and a missing column returns false with `differs` cleared. Size counts for
// VarWChar alone: a text column of 50 checked against 255 differs, but an Integer matches whatever
// size is passed.
bool CDBStructureAdo::IsFieldVerified(const CADOTable& table, const CString& field, DataType type, int16_t size,
                                      bool& differs)
{
    const ColumnDefinition* column = table.FindColumn(field);
    const bool matches = column && column->type == type && (type != DataType::VarWChar || column->size == size);
    differs = column && !matches;
    return matches;
}

CDBStructureAdo::TableDefPtr CDBStructureAdo::NewVeltoTableDef(const CString& table)
{
    auto definition = std::make_unique<CVeltoTableDefADO>();
    definition->Open(m_catalog, table);
    return definition;
}

// Returns null when the table could not be written, so the caller must test the result before
// using it.
CDBStructureAdo::TableDefPtr CDBStructureAdo::CreateVeltoTableDef(const CString& table, int level,
                                                                  bool autoIncrementFirstKey)
{
    auto definition = std::make_unique<CVeltoTableDefADO>();
    definition->Create(m_catalog, table);
    if (!InitialiseResponseTable(*definition, level, autoIncrementFirstKey))
        return nullptr;
    return definition;
}

// `level` is the number of key columns. Level 1 gives one key and no order column; level 2 gives
// two keys, then Ordre, with a primary key over both keys.
bool CDBStructureAdo::InitialiseResponseTable(CVeltoTableDefADO& table, int level, bool autoIncrementFirstKey)
{
    return AttemptWriting({u"CDBStructureAdo::InitialiseResponseTable"}, [&] {
        CADOTable& created = table.GetADOTableDef();
        // Outside Access the index name carries the table's name, as in "PK_VELResponse12_1", so
        // that the keys of two tables do not share one name.
        IndexDefinition primaryKey = {.name = m_isAccess ? CString(u"PrimaryKey") : u"PK_" + created.GetName(),
                                      .columns = {},
                                      .primaryKey = true,
                                      .unique = true,
                                      .clustered = !m_isAccess};
        for (int key = 1; key <= level; ++key) {
            CreateField(created, GetKeyName(key), DataType::Integer, 0, key == 1 && autoIncrementFirstKey, m_catalog,
                        false);
            primaryKey.columns.push_back(GetKeyName(key));
        }
        if (level > 1)
            CreateField(created, u"Ordre", DataType::Integer, 0, false, m_catalog, false);
        // The index names the key columns, so it follows them, and the catalog then receives a
        // complete table.
        created.AppendIndex(primaryKey);
        Catalog().AppendTable(created);
    });
}

bool CDBStructureAdo::TryCreateField(CVeltoTableDef& table, const CString& field, ColumnType type, int32_t size,
                                     bool autoIncrement)
{
    return AttemptWriting({u"CDBStructureAdo::TryCreateField"}, [&] {
        CreateField(TableOf(table), field, ToDataType(type, m_isAccess), size, autoIncrement, m_catalog, m_isAccess);
    });
}

void CDBStructureAdo::CreateField(CADOTable& table, const CString& field, DataType type, int32_t size,
                                  bool autoIncrement, const CatalogPtr& /*catalog*/, bool isAccess)
{
    table.AppendColumn(StoreColumn(field, type, size, autoIncrement, isAccess));
}

// Runs from the highest table number down to 1 and skips names that the catalog does not have, so
// a partly created structure can be removed and a second call finds nothing to do. A count of 0
// deletes nothing.
bool CDBStructureAdo::DeleteResponseStructure(int tableCount)
{
    return AttemptWriting({u"CDBStructureAdo::DeleteResponseStructure"}, [&] {
        for (int table = tableCount; table >= 1; --table) {
            if (const CString name = GetResponseTableName(table); Catalog().HasTable(name))
                Catalog().DeleteTable(name);
        }
    });
}

}  // namespace velto
