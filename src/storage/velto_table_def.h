#pragma once

#include "platform/database/ado_catalog.h"

namespace velto {

/// The definition of one table. Failures throw CDatabaseError.
class CVeltoTableDef {
public:
    virtual ~CVeltoTableDef() = default;

    virtual int GetFieldCount() = 0;
    virtual void DeleteField(const CString& field) = 0;
    virtual void RenameField(const CString& oldName, const CString& newName) = 0;
};

/// Copies share one table.
class CVeltoTableDefADO : public CVeltoTableDef {
public:
    /// A new table, which the caller gives its columns and appends to the catalog.
    void Create(const CatalogPtr& /*catalog*/, const CString& name) { m_table = std::make_shared<CADOTable>(name); }
    void Open(const CatalogPtr& catalog, const CString& name)
    {
        m_table = std::make_shared<CADOTable>(Opened(catalog).GetTable(name));
    }
    CADOTable& GetADOTableDef() const { return Opened(m_table); }

    int GetFieldCount() override { return CountOf(GetADOTableDef().GetColumns()); }
    void DeleteField(const CString& field) override { GetADOTableDef().DeleteColumn(field); }
    void RenameField(const CString& oldName, const CString& newName) override
    {
        GetADOTableDef().RenameColumn(oldName, newName);
    }

private:
    std::shared_ptr<CADOTable> m_table;
};

}  // namespace velto
