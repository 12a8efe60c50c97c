/*
 * Reads the response captions of one question, in the languages that have rows, and describes how
 * the table changes at 5.05. FilterQuestion() narrows by question, which Index1 suits; a row is
 * then told apart by response and language.
 */
#include "storage/questionnaire-file/tbl_response_caption_odbc.h"

namespace velto {
namespace {

/// The long caption moves out of the column that held it.
constexpr std::u16string_view kMoveLongCaption = uR"([ShortCaption],[ShortCaption]="")";

}  // namespace

const FileTable& CTblResponseCaptionOdbc::Table()
{
    using enum ColumnType;
    using Record = CTblResponseCaptionOdbc;
    // kMoveLongCaption completes an assignment to LongCaption and adds a second one: a row with
    // ShortCaption "Yes" ends up with LongCaption "Yes" and an empty ShortCaption.
    static const Column<Record> kColumns[] = {
        {u"CodeModalite", &Record::m_CodeModalite, Long},
        {u"CodeQuestion", &Record::m_CodeQuestion, Long},
        {u"LanguageId", &Record::m_LanguageId, Long},
        {u"ShortCaption", &Record::m_ShortCaption, Memo},
        {u"LongCaption", &Record::m_LongCaption, Memo, 0, {.since = 505, .upgradeValue = kMoveLongCaption}},
    };
    static const FileTable table = {
        u"CTblResponseCaptionOdbc",
        u"ODBC;DSN=dsnLanguage",
        TableLayout(u"ResponseCaption", kColumns, {{u"Index1", {u"CodeQuestion"}}, {u"Index2", {u"CodeModalite"}}}),
    };
    return table;
}

void CTblResponseCaptionOdbc::FilterQuestion(int32_t questionId)
{
    m_strFilter = Formatted(u"[CodeQuestion] = %d", questionId);
    Requery();
}

}  // namespace velto
