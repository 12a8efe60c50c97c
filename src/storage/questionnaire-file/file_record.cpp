#include "storage/questionnaire-file/file_record.h"

#include "storage/db_structure_ado.h"

namespace velto {

bool FileTable::Create(CDBStructureAdo& store) const
{
    const CString operation = Formatted(u"%s::CreateTable", recordClass);
    return store.Attempt({operation}, [&] {
        CADOTable table = layout.Define(store.IsAccessDB());
        Opened(store.GetCatalog()).AppendTable(table);
    });
}

bool FileTable::Verify(CDBStructureAdo& store) const
{
    store.OpenCatalog();
    return store.IsExistingTable(layout.GetName()) || Create(store);
}

bool FileTable::Upgrade(CDBStructureAdo& store, int version, CString& error) const
{
    const CString operation = Formatted(u"%s::MoveTo%d", recordClass, version);
    return AttemptOperation({operation}, error,
                            [&] { layout.Upgrade(CADOCatalog(store.GetConnection()), store.IsAccessDB(), version); });
}

}  // namespace velto
