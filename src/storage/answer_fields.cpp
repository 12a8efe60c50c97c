/*
 * Decides how many value fields an element gets, of which type and in which tables. AnswerFormOf
 * sorts the questions, and ValueFieldsOf and FieldTables build on it, so moving a question type to
 * another form changes its columns too.
 */
#include "storage/answer_fields.h"

#include "model/question.h"

namespace velto {

AnswerForm AnswerFormOf(const CQuestion& element)
{
    if (!element.IsQuestion())
        return AnswerForm::None;
    switch (element.GetTypeQuestion()) {
    case QuestionType::Closed:
    case QuestionType::ClosedValues:
    case QuestionType::ClosedRanges: return AnswerForm::Codes;
    case QuestionType::Date:
    case QuestionType::Numeric: return AnswerForm::Number;
    case QuestionType::Open: return AnswerForm::Text;
    default: return AnswerForm::None;
    }
}

bool HasUnusedFields(const CQuestion& element)
{
    return element.IsQuestion() && AnswerFormOf(element) == AnswerForm::None;
}

bool HasItemSlots(const CQuestion& element)
{
    return element.Is(LoopType::Iteration) || element.Is(LoopType::Preliminary);
}

// The order matters: the bare IsQuestion test catches whatever questions are left, even those of
// form None, so Codes and Number must come first. A closed question with at most 3 answers gets 3
// Long fields.
std::optional<ValueFields> ValueFieldsOf(const CQuestion& element)
{
    const AnswerForm form = AnswerFormOf(element);
    if (form == AnswerForm::Codes || HasItemSlots(element))
        return ValueFields{element.GetNbMaxReponse(), ColumnType::Long};
    if (form == AnswerForm::Number || element.Is(LoopType::Counter))
        return ValueFields{1, ColumnType::Double};
    if (element.IsQuestion())
        return ValueFields{1, ColumnType::Memo};
    // A count of 0 means a time field alone, unlike nullopt.
    if (element.Is(LoopType::Table) || (element.IsChapter() && element.EstArret()))
        return ValueFields{};
    return std::nullopt;
}

bool IsPlaced(const CQuestion& element)
{
    return element.IsSaved() && element.GetNroTableReponse() >= kMainTable;
}

FieldTables::FieldTables(const CQuestion& element)
{
    // In the other branch `indexes` stays empty, so TableOf gives the single table for any field.
    if (AnswerFormOf(element) == AnswerForm::Codes)
        element.GetTablePerResponse(tables, indexes);
    else
        tables.push_back(element.GetNroTableReponse());
}

}  // namespace velto
