/*
 * Reads the captions of one question, a row per language, from the QuestionCaption table.
 * FilterQuestion() sets the filter before Requery() and leaves the sort alone, so tell the rows
 * apart by LanguageId, not by position.
 */
#include "storage/questionnaire-file/tbl_question_caption_odbc.h"

namespace velto {

const FileTable& CTblQuestionCaptionOdbc::Table()
{
    using enum ColumnType;
    using Record = CTblQuestionCaptionOdbc;
    static const Column<Record> kColumns[] = {
        {u"CodeQuestion", &Record::m_CodeQuestion, Long},
        {u"LanguageId", &Record::m_LanguageId, Long},
        {u"LongCaption", &Record::m_LongCaption, Memo},
        {u"ShortCaption", &Record::m_ShortCaption, Memo},
    };
    static const FileTable table = {
        u"CTblQuestionCaptionOdbc",
        u"ODBC;DSN=dsnLanguage",
        TableLayout(u"QuestionCaption", kColumns, {{u"Index1", {u"CodeQuestion"}}}),
    };
    return table;
}

void CTblQuestionCaptionOdbc::FilterQuestion(int32_t questionId)
{
    m_strFilter = Formatted(u"CodeQuestion = %d", questionId);
    Requery();
}

}  // namespace velto
