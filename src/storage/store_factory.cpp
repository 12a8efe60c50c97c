/*
 * Chooses the store class for a type of database and hands the new object to the caller.
 */
#include "storage/db_structure_ado.h"
#include "storage/db_structure_odbc.h"
#include "storage/portal/db_structure_portal.h"

namespace velto {

std::unique_ptr<CDBStructureVirtual> CDBStructureVirtual::Factory(DataBaseType type, const CString& path)
{
    switch (type) {
    // Only here is a connection string built from the path; the other types pass it on unchanged.
    case DataBaseType::QuestionnaireFile:
        return std::make_unique<CDBStructureAdo>(CDBStructureAdo::GetZevConnectionString(path));
    case DataBaseType::OdbcDataSource: return std::make_unique<CDBStructureOdbc>(path);
    case DataBaseType::AdoConnection: return std::make_unique<CDBStructureAdo>(path);
    case DataBaseType::Portal: return std::make_unique<CDBStructurePortal>(path);
    // Callers must expect null for other types.
    default: return nullptr;
    }
}

}  // namespace velto
