#pragma once

#include "storage/table_record.h"

namespace velto {

class CDBStructureAdo;

/// One table of a questionnaire file. A failure gives false and an error text that names the record class.
struct FileTable {
    std::u16string_view recordClass;
    std::u16string_view defaultConnect;
    TableLayout layout;

    /// With all its columns, whatever the file's version. The store's catalog must be open.
    bool Create(CDBStructureAdo& store) const;
    /// Creates the table when it is missing. Throws CDatabaseError when the catalog cannot be read.
    bool Verify(CDBStructureAdo& store) const;
    /// Adds the columns that came with that version, unless they exist, and gives them their values.
    bool Upgrade(CDBStructureAdo& store, int version, CString& error) const;
};

/// The base of the questionnaire file's record classes, each of which describes its table in a static `Table()`.
///
/// A record is built for a file version, major * 100 + minor, and exchanges the columns that this version has; the
/// member of any other keeps its initial value. Members are named after their columns. Only the read-only store gives
/// a record a database.
template <class Record>
class CFileRecord : public CTableRecord {
public:
    static CString GetTableName() { return Record::Table().layout.GetName(); }
    static bool CreateTable(CDBStructureAdo* store) { return Record::Table().Create(*store); }
    static bool VerifyTable(CDBStructureAdo* store) { return Record::Table().Verify(*store); }

    /// A step in which the table gained no column changes nothing.
    static bool MoveTo501(CDBStructureAdo* store, CString& error) { return MoveTo(501, store, error); }
    static bool MoveTo502(CDBStructureAdo* store, CString& error) { return MoveTo(502, store, error); }
    static bool MoveTo503(CDBStructureAdo* store, CString& error) { return MoveTo(503, store, error); }
    static bool MoveTo504(CDBStructureAdo* store, CString& error) { return MoveTo(504, store, error); }
    static bool MoveTo505(CDBStructureAdo* store, CString& error) { return MoveTo(505, store, error); }
    static bool MoveTo506(CDBStructureAdo* store, CString& error) { return MoveTo(506, store, error); }

    CString GetDefaultConnect() override { return Record::Table().defaultConnect; }

    /// ADOAddNew with every member back at its initial value, so that the new row takes nothing from an earlier one.
    void AddBlankRow()
    {
        if constexpr (std::is_constructible_v<Record, int>) {
            Record blank(GetVersion());
            CopyMembers(blank);
        } else {
            Record blank;
            CopyMembers(blank);
        }
        ADOAddNew();
    }

protected:
    CFileRecord(int version, CDatabase* database) : CTableRecord(Record::Table().layout, version, database) {}

private:
    static bool MoveTo(int version, CDBStructureAdo* store, CString& error)
    {
        return Record::Table().Upgrade(*store, version, error);
    }
};

}  // namespace velto
