/*
 * Lays out the response tables of a questionnaire and creates their fields, walking through the
 * elements in order. A Place, passed by reference, carries the current table and nesting level, so
 * an element continues where the one before it stopped. A loop body gets its own Place one level
 * deeper and is handled by recursion, after which the outer Place goes on in its own table. With
 * keepTableNumbers the recorded numbers decide where fields go; otherwise the choice depends on
 * how full the tables are and is written back to the elements.
 */
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "storage/response_structure.h"

namespace velto {

bool CDBStructureVirtual::DeleteAndRecreateResponseStructure(CQuestionnaire& questionnaire, bool keepTableNumbers)
{
    // One attempt surrounds both steps, and nothing is created if the deletion fails.
    return AttemptWriting({u"CDBStructureVirtual::DeleteAndRecreateResponseStructure"}, [&] {
        return DeleteResponseStructure(GetResponseTableCount()) &&
               CreateResponseStructure(questionnaire, keepTableNumbers);
    });
}

bool CDBStructureVirtual::CreateResponseStructure(CQuestionnaire& questionnaire, bool keepTableNumbers)
{
    // Declared outside the attempt because its last table number is still needed afterwards.
    CResponseStructure structure(*this, questionnaire, kMainTable);
    const bool created = AttemptWriting({u"CDBStructureVirtual::CreateResponseStructure"}, [&] {
        CResponseStructure::Place place = {.level = 1, .table = kMainTable};
        return structure.CreateMainTable() &&
               structure.CreateResponseSubStructure(0, questionnaire.GetNbreQuestion() - 1, place, keepTableNumbers) &&
               VerifyDataStructureTable() && SaveQuestionsStructure(questionnaire) &&
               VerifySemiOpenTable(questionnaire.GetVersion()) && VerifyAgentTable();
    });
    if (!created)
        return false;

    // A server has no properties row to take the mark.
    WriteUpdateStructure(true);
    // With kept numbers the layout is the one already recorded, so only a new layout updates the
    // questionnaire.
    if (!keepTableNumbers) {
        questionnaire.SetResponseTableCount(structure.GetLastTable(), MarkWork());
        questionnaire.SetDataEntryStructureUpdated(true, MarkWork());
    }
    return true;
}

bool CResponseStructure::CreateResponseSubStructure(int first, int last, Place& place, bool keepTableNumbers)
{
    for (int index = first; index <= last; ++index) {
        CQuestion& element = *m_questionnaire.GetAdrQuestion(index);
        // A saved loop passes even without value fields, because its body still needs a table.
        if (!element.IsSaved() || (!element.IsLoop() && !ValueFieldsOf(element)))
            continue;
        if (!(keepTableNumbers ? CreateFieldsAsPlaced(element, place) : CreateFields(element, place)))
            return false;
        if (element.IsLoop()) {
            if (!CreateBody(index, place.level + 1, FindLevelSource(index, place.level + 1), keepTableNumbers))
                return false;
            // CreateBody has dealt with the sub-questions, so they are skipped. For a loop at
            // index 3 with 4 of them, index becomes 7 and the next turn takes 8.
            index += m_questionnaire.GetSubQuestionCount(index);
        }
    }
    return true;
}

bool CResponseStructure::NeedsNewTable(const CQuestion& element, const Place& place)
{
    const int fields = FieldCount(place.table);
    const bool isCrowded = fields > kCrowdedTable;
    // The 1 is for the time field that CreateFields makes beside the value fields; a loop without
    // values counts 0 for them.
    if (element.IsLoop())
        return isCrowded || fields + 1 + ValueFieldsOf(element).value_or(ValueFields{}).count >= kFullTable;
    if (!element.IsQuestion())
        return isCrowded;

    // A new table is no help to a question that would not fit there either, nor better than one with only its keys.
    const int slots = element.GetNbMaxReponse();
    // A table with only its keys has level + 1 fields, so 3 on level 2. In such a table the
    // question stays, however many slots it has.
    return (isCrowded || (fields + slots >= kFullTable && slots < kFullTable)) && fields != place.level + 1;
}

bool CResponseStructure::CreateFields(CQuestion& element, Place& place)
{
    if (NeedsNewTable(element, place) && !StartTable(place))
        return false;
    if (!ValueFieldsOf(element))
        return true;

    // An earlier split is cleared here because CreateSlots writes additionalTables only when the
    // slots spill over; otherwise the old text would remain.
    Relocate(element, [&](CQuestion::Placement& placement) {
        placement.table = place.table;
        if (element.IsQuestion())
            placement.additionalTables.Empty();
    });
    if (!MakeTimeField(place.table, element, IfPresent::Fail))
        return false;
    return AnswerFormOf(element) == AnswerForm::Codes ? CreateSlots(element, place)
                                                      : MakeValueFields(place.table, element, IfPresent::Fail);
}

// Makes one field per slot and records a split as ranges of the form table:first,last. If ten
// slots begin in table 3, and it is found full at slot 5 so that table 4 is started, the text
// becomes "3:1,4;4:5,10".
bool CResponseStructure::CreateSlots(CQuestion& question, Place& place)
{
    CString fullTables;
    int firstSlot = 1;
    for (int slot = 1; slot <= question.GetNbMaxReponse(); ++slot) {
        if (FieldCount(place.table) > kFullTable) {
            fullTables.AppendFormat(u"%d:%d,%d;", place.table, firstSlot, slot - 1);
            firstSlot = slot;
            if (!StartTable(place))
                return false;
        }
        if (!MakeField(place.table, question, slot, ColumnType::Long, IfPresent::Fail))
            return false;
    }
    // Without a split the text stays empty, and the table number of the placement alone locates
    // the slots.
    if (!fullTables.IsEmpty()) {
        Relocate(question, [&](CQuestion::Placement& placement) {
            placement.additionalTables =
                fullTables + Formatted(u"%d:%d,%d", place.table, firstSlot, question.GetNbMaxReponse());
        });
    }
    return true;
}

// Follows the placement the element already has, so nothing is relocated. Each field may lie in
// another table, which is why the table is switched field by field and place moves along.
bool CResponseStructure::CreateFieldsAsPlaced(const CQuestion& element, Place& place)
{
    const std::optional<ValueFields> values = ValueFieldsOf(element);
    if (!values)
        return true;
    const FieldTables tables(element);
    for (int field = kTimeField; field <= values->count; ++field) {
        const ColumnType type = field == kTimeField ? ColumnType::Long : values->type;
        if (!SwitchTable(tables.TableOf(field), place) ||
            !MakeField(place.table, element, field, type, IfPresent::Fail))
            return false;
    }
    return true;
}

// Only an earlier loop, nested as deep, has rows that the linked one can share.
const CQuestion* CResponseStructure::FindLevelSource(int loopIndex, int bodyLevel)
{
    const CQuestion& loop = m_questionnaire.GetQuestion(loopIndex);
    int index = 0;
    if (!loop.IsLevelLink() || !m_questionnaire.FindQuestionById(loop.GetCodeQuestionSource(), index))
        return nullptr;
    const CQuestion& source = m_questionnaire.GetQuestion(index);
    // The source has to come first in the walk, or its tables would not exist yet when the linked
    // loop asks for them.
    const bool hasRows = index < loopIndex && source.IsLoop() && source.IsSaved();
    return hasRows && HasLevel(source.GetNroTableReponseBoucle(), bodyLevel) ? &source : nullptr;
}

bool CResponseStructure::CreateBody(int loopIndex, int bodyLevel, const CQuestion* levelSource, bool keepTableNumbers)
{
    CQuestion& loop = *m_questionnaire.GetAdrQuestion(loopIndex);
    Place body = {.level = bodyLevel, .table = 0};
    // A level source takes precedence even when numbers are kept: the body then continues in the
    // table where the source's body ended, and no table is started for it here.
    if (levelSource) {
        body.table = levelSource->GetNroTableReponseBoucle();
        Relocate(loop, [&](CQuestion::Placement& placement) {
            placement.referenceTable = levelSource->GetNroTableReponseReference();
        });
    } else if (keepTableNumbers) {
        if (!SwitchTable(loop.GetNroTableReponseBoucle(), body))
            return false;
    } else {
        if (!StartTable(body))
            return false;
        Relocate(loop, [&](CQuestion::Placement& placement) { placement.referenceTable = body.table; });
    }

    const int last = loopIndex + m_questionnaire.GetSubQuestionCount(loopIndex);
    if (!CreateResponseSubStructure(loopIndex + 1, last, body, keepTableNumbers))
        return false;
    // Set after the recursion because the body may have moved on. If it starts in table 5 and
    // spills into table 6, referenceTable stays 5 while loopTable becomes 6.
    Relocate(loop, [&](CQuestion::Placement& placement) { placement.loopTable = body.table; });
    return true;
}

}  // namespace velto
