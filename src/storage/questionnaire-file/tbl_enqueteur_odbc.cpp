/*
 * Describes the table of interviewers and creates it through ADO. Reading and creating share one
 * layout, so a column added in Table() also reaches newly created tables.
 */
#include "storage/questionnaire-file/tbl_enqueteur_odbc.h"

#include "storage/store_operation.h"

namespace velto {

const FileTable& CTblEnqueteurOdbc::Table()
{
    using enum ColumnType;
    using Record = CTblEnqueteurOdbc;
    // The name columns hold 50 characters each, and longer names do not fit.
    static const Column<Record> kColumns[] = {
        {u"CodeEnqueteur", &Record::m_CodeEnqueteur, Long, 0, {.autoNumber = true, .isKeyWritten = true}},
        {u"Nom", &Record::m_Nom, Text, 50},
        {u"Prenom", &Record::m_Prenom, Text, 50},
    };
    static const FileTable table = {
        u"CTblEnqueteurOdbc",
        u"ODBC;DSN=Fichier Velto023",
        TableLayout(u"Enqueteur", kColumns, {PrimaryKey({u"CodeEnqueteur"}), {u"Index1", {u"Nom", u"Prenom"}}}),
    };
    return table;
}

bool CTblEnqueteurOdbc::CreateTableADO(const CatalogPtr& catalog, CString& error)
{
    return AttemptOperation({u"CTblEnqueteurOdbc::CreateTableADO"}, error, [&] {
        // The definition is complete before it is appended to the catalog.
        CADOTable table = Table().layout.Define(false);
        Opened(catalog).AppendTable(table);
    });
}

}  // namespace velto
