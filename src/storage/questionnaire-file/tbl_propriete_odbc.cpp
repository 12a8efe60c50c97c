/*
 * Keeps the file's properties row and turns its version text into numbers and back.
 * AddPropriete1() looks for row 1 and, if there is none, writes it with the current time and the
 * newest file version; GetFileVersion() splits such a text again.
 */
#include "storage/questionnaire-file/tbl_propriete_odbc.h"

#include <algorithm>

#include "foundation/static_tools.h"
#include "questionnaire/questionnaire.h"
#include "storage/db_structure_ado.h"

namespace velto {

const FileTable& CTblProprieteOdbc::Table()
{
    using enum ColumnType;
    using Record = CTblProprieteOdbc;
    // No column has a since, as this row holds the file's version and so must be readable before
    // that is known.
    static const Column<Record> kColumns[] = {
        {u"Cle", &Record::m_Cle, Long},
        {u"DateCreation", &Record::m_DateCreation, Date},
        {u"DateModifStructure", &Record::m_DateModifStructure, Date},
        {u"DateModifSaisie", &Record::m_DateModifSaisie, Date},
        {u"Description", &Record::m_Description, Memo},
        {u"EstReponseMaj", &Record::m_EstReponseMaj, Integer},
        {u"EstTurboMaj", &Record::m_EstTurboMaj, Integer},
        {u"CheminTurbo", &Record::m_CheminTurbo, Memo},
        {u"Version", &Record::m_Version, Text, 20},
    };
    static const FileTable table = {
        u"CTblProprieteOdbc",
        u"ODBC;DSN=Fichier Velto",
        TableLayout(u"Propriete", kColumns, {PrimaryKey({u"Cle"})}),
    };
    return table;
}

bool CTblProprieteOdbc::AddPropriete1(CDBStructureAdo* store)
{
    return store->Attempt({u"CTblProprieteOdbc::AddPropriete1"}, [store] {
        CTblProprieteOdbc properties;
        properties.m_strFilter = u"[Cle]=1";
        // A row that is there is left untouched, with its old dates and version.
        if (properties.OpenFirstRow(store->GetConnection()))
            return;
        properties.ADOAddNew();
        properties.m_Cle = 1;
        properties.m_DateCreation = COleDateTime::GetCurrentTime();
        properties.m_DateModifStructure = properties.m_DateCreation;
        properties.SetNewestFileVersion();
        properties.ADOUpdate();
    });
}

bool CTblProprieteOdbc::GetFileVersion(int& major, int& minor) const
{
    CDWordArray numbers;
    CStaticTools::LireChaineSeparateurLong(m_Version, u'.', numbers);
    // "5.6" gives 5 and 6; "5" gives one number and "5.0.6" three, and both are refused.
    if (numbers.size() != 2)
        return false;
    // The bounds keep major * 100 + minor from overflowing.
    constexpr int32_t kLimit = 1'000'000;
    // The cast can turn a large unsigned number negative, 4294967295 into -1, so the lower bound
    // counts too. The largest sum is 1000000 * 100 + 1000000 = 101000000, which fits an int.
    major = std::clamp(static_cast<int32_t>(numbers[0]), -kLimit, kLimit);
    minor = std::clamp(static_cast<int32_t>(numbers[1]), -kLimit, kLimit);
    return true;
}

void CTblProprieteOdbc::SetFileVersion(int major, int minor)
{
    // The minor number is a whole number, not a decimal part: 5.10 stands for 510 and comes after
    // 5.9, which is 509.
    m_Version = Formatted(u"%d.%d", major, minor);
}

void CTblProprieteOdbc::SetNewestFileVersion()
{
    int major = 0;
    int minor = 0;
    CQuestionnaire::GetNewestFileVersion(major, minor);
    SetFileVersion(major, minor);
}

}  // namespace velto
