/*
 * Reads and creates the tables of semi-open answers, which come in an old and a new format with
 * different table and column names. The constructor picks the layout, and GetDefaultSQL() the
 * table name, from the same format flag, while both formats fill the same members.
 */
#include "storage/questionnaire-file/tbl_semi_open_odbc.h"

#include "platform/database/sql_lexer.h"
#include "storage/db_structure_ado.h"

namespace velto {
namespace {

constexpr int kReservedRows = 10;
constexpr int32_t kNoQuestion = -1;

// Only the three names passed in differ between the formats. They are string views, so pass
// literals or other text that outlives the layout.
TableLayout LayoutWith(std::u16string_view id, std::u16string_view questionId, std::u16string_view caption)
{
    using enum ColumnType;
    using Record = CTblSemiOpenOdbc;
    const Column<Record> columns[] = {
        {id, &Record::m_SemiOpenID, Long, 0, {.autoNumber = true}},
        {questionId, &Record::m_QuestionID, Long},
        {caption, &Record::m_Caption, Text, Record::kLongestCaption},
        {u"DateCreation", &Record::m_DateCreation, Date},
        {u"Confirmed", &Record::m_Confirmed, Integer},
        {u"CodeInto", &Record::m_CodeInto, Long},
        {u"AgentId", &Record::m_AgentId, Long, 0, {.since = 403}},
        {u"LanguageId", &Record::m_LanguageId, Long, 0, {.since = 403}},
    };
    return TableLayout({}, columns, {PrimaryKey({id}), {u"Index1", {questionId, caption}}});
}

const TableLayout& Layout(bool newFormat)
{
    static const TableLayout oldLayout = LayoutWith(u"CodeReponseSO", u"CodeQuestion", u"LibelleSO");
    static const TableLayout newLayout = LayoutWith(u"SemiOpenID", u"QuestionID", u"Caption");
    return newFormat ? newLayout : oldLayout;
}

}  // namespace

// The new format ignores the given version; in the old one, a file before 4.03 has no AgentId or
// LanguageId.
CTblSemiOpenOdbc::CTblSemiOpenOdbc(int version, int32_t surveyId, bool newFormat, CDatabase* database)
    : CTableRecord(Layout(newFormat), newFormat ? kAnyFileVersion : version, database),
      m_surveyId(surveyId),
      m_isNewFormat(newFormat)
{}

CString CTblSemiOpenOdbc::GetTableName(int32_t surveyId, bool newFormat)
{
    if (surveyId == CDBStructureAdo::kNoSurvey)
        return u"VEL SemiOuverte";
    // Survey 12 is Velto0012SemiOpen in the new format and VelSemiOpen12 in the old.
    return newFormat ? Formatted(u"Velto%04ldSemiOpen", surveyId) : Formatted(u"VelSemiOpen%ld", surveyId);
}

CString CTblSemiOpenOdbc::GetDefaultSQL()
{
    // The name needs quoting, as the one used without a survey has a space in it.
    return SqlName(GetTableName(m_surveyId, m_isNewFormat));
}

bool CTblSemiOpenOdbc::CreateTableADO(const ConnectionPtr& connection, const CatalogPtr& catalog, int32_t version,
                                      bool isAccess, int32_t surveyId, bool newFormat, CString& error)
{
    return AttemptOperation({u"CTblSemiOpenOdbc::CreateTableADO"}, error, [&] {
        // The table and its reserved rows share one transaction, and Commit() comes only after the
        // last row.
        CTransaction creation(Opened(connection));
        CADOTable table = Layout(newFormat).Define(isAccess, kAnyFileVersion, GetTableName(surveyId, newFormat));
        Opened(catalog).AppendTable(table);

        CTblSemiOpenOdbc reserved(version, surveyId, newFormat);
        reserved.ADOOpen(connection);
        reserved.m_QuestionID = kNoQuestion;
        reserved.m_Caption = u"DO NOT DELETE";
        // The passes write the same values, but the autonumber gives each row its own id, so ten
        // ids are used up before a real answer is added.
        for (int row = 0; row < kReservedRows; ++row) {
            reserved.ADOAddNew();
            reserved.ADOUpdate();
        }
        creation.Commit();
    });
}

}  // namespace velto
