/*
 * Describes the QuestionClasses table. QuestionClassId is an autonumber, so the database gives a
 * new class its id, and Index1 suits look-ups by caption, which may have up to 255 characters.
 */
#include "storage/questionnaire-file/tbl_question_class_odbc.h"

namespace velto {

const FileTable& CTblQuestionClassOdbc::Table()
{
    using enum ColumnType;
    using Record = CTblQuestionClassOdbc;
    static const Column<Record> kColumns[] = {
        {u"QuestionClassId", &Record::m_QuestionClassId, Long, 0, {.autoNumber = true}},
        {u"Caption", &Record::m_Caption, Text, 255},
    };
    static const FileTable table = {
        u"CTblQuestionClassOdbc",
        u"ODBC;DSN=Rien",
        TableLayout(u"QuestionClasses", kColumns, {PrimaryKey({u"QuestionClassId"}), {u"Index1", {u"Caption"}}}),
    };
    return table;
}

}  // namespace velto
