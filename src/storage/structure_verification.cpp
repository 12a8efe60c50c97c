/*
 * Brings the response tables into line with the questionnaire: they are made anew when they hold
 * no data and mended in place when they do. Mending walks through the elements as creation does,
 * keeps those whose table is usable on their level and places the others anew. Changes of
 * placement set m_changed, which decides whether the structure of the questions is saved again. A
 * loop body without a usable table goes back to the creation code.
 */
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "storage/response_structure.h"

namespace velto {

bool CDBStructureVirtual::VerifyResponseStructure(CQuestionnaire& questionnaire)
{
    if (!m_isOpen && !Open(false))
        return false;
    return AttemptWriting({u"CDBStructureVirtual::VerifyResponseStructure"}, [&] {
        OpenCatalog();
        const int16_t count = ResponseTableCountOf(questionnaire);
        // No response table is recorded, so there is nothing to compare or delete.
        if (count == 0)
            return CreateResponseStructure(questionnaire, false);

        // A table that cannot be read is not known to be empty.
        const std::optional<bool> hasData = IsExistingTable(GetResponseTableName(kMainTable)) ? LookForData() : false;
        // Three outcomes are kept apart: an unknown state stops here, data leads to mending, and
        // only an empty or missing main table lets the tables be deleted.
        if (!hasData.has_value())
            return false;
        if (*hasData)
            return MendResponseStructure(questionnaire, count);
        return DeleteResponseStructure(count) && CreateResponseStructure(questionnaire, false);
    });
}

bool CDBStructureVirtual::MendResponseStructure(CQuestionnaire& questionnaire, int16_t tableCount)
{
    CResponseStructure structure(*this, questionnaire, tableCount);
    CResponseStructure::Place place = {.level = 1, .table = tableCount};
    // New fields of level 1 go to its last table, so the search runs backwards. With 5 tables, of
    // which 4 and 5 belong to level 2 and 3 to level 1, it stops at 3. If no table has the level,
    // mending fails.
    while (place.table >= kMainTable && !structure.HasLevel(place.table, place.level))
        --place.table;
    if (place.table < kMainTable)
        return false;

    const bool mended = AttemptWriting({u"CDBStructureVirtual::VerifyResponseSubStructure"}, [&] {
        return structure.VerifyResponseSubStructure(0, questionnaire.GetNbreQuestion() - 1, place) &&
               (!structure.HasChanged() || SaveQuestionsStructure(questionnaire)) &&
               VerifySemiOpenTable(questionnaire.GetVersion());
    });
    if (!mended)
        return false;
    // These marks come after the attempt, so a failed mending leaves them as they were.
    WriteUpdateStructure(true);
    questionnaire.SetResponseTableCount(structure.GetLastTable(), MarkWork());
    questionnaire.SetDataEntryStructureUpdated(true, MarkWork());
    return true;
}

bool CResponseStructure::VerifyResponseSubStructure(int first, int last, Place& place)
{
    for (int index = first; index <= last; ++index) {
        CQuestion& element = *m_questionnaire.GetAdrQuestion(index);
        if (!element.IsSaved())
            continue;
        if (ValueFieldsOf(element)) {
            // A table number alone is not enough: the table must also suit the present level, for
            // instance after a question has moved into a loop.
            const bool hasTable = IsUsable(element.GetNroTableReponse(), place.level);
            if (!(hasTable ? VerifyFields(element, place) : PlaceAnew(element, place)))
                return false;
        }
        if (element.IsLoop()) {
            if (!VerifyBody(index, place.level + 1))
                return false;
            index += m_questionnaire.GetSubQuestionCount(index);
        }
    }
    return true;
}

// Existing fields are checked in the element's own table; place serves only the slots that have no
// field yet.
bool CResponseStructure::VerifyFields(CQuestion& element, Place& place)
{
    if (HasUnusedFields(element))
        return true;
    const int table = element.GetNroTableReponse();
    if (!MakeTimeField(table, element, IfPresent::Keep))
        return false;
    return AnswerFormOf(element) == AnswerForm::Codes ? VerifySlots(element, place)
                                                      : MakeValueFields(table, element, IfPresent::ReplaceOtherType);
}

bool CResponseStructure::VerifySlots(CQuestion& question, Place& place)
{
    FieldTables slots(question);
    // Has to come before the loop, because AppendSlot adds to the last table of the list and needs
    // a usable one there.
    DropUnusableTables(slots, place.level);
    for (int slot = 1; slot <= question.GetNbMaxReponse(); ++slot) {
        const int table = slots.TableOf(slot);
        const bool verified = HasField(table, question, slot)
                                  ? MakeField(table, question, slot, ColumnType::Long, IfPresent::ReplaceOtherType)
                                  : AppendSlot(question, slot, slots, place, IfPresent::Keep);
        if (!verified)
            return false;
    }
    RelocateSlots(question, slots);
    return true;
}

// The slots of a table that is gone, or lies on another level, fall to the table before it.
void CResponseStructure::DropUnusableTables(FieldTables& slots, int level)
{
    // Position 0 is kept, since the caller has already checked the main table. Going from the back
    // leaves the positions still to be visited unchanged by a removal.
    for (int position = CountOf(slots.tables) - 1; position > 0; --position) {
        if (HasLevel(slots.tables[position], level))
            continue;
        RemoveAt(slots.tables, position);
        // Indexes at or after the removed position move down by one. With tables 3, 5 and 6,
        // dropping 5 at position 1 turns index 1 into 0, which is table 3, and index 2 into 1,
        // which is still table 6.
        for (int& index : slots.indexes)
            index -= index >= position ? 1 : 0;
        m_changed = true;
    }
}

bool CResponseStructure::AppendSlot(const CQuestion& question, int slot, FieldTables& slots, Place& place,
                                    IfPresent ifPresent)
{
    // The question's own last table is tested, not place, because the question may lie in an older
    // table. Starting a table moves place too, so later elements can go on in the new one.
    if (FieldCount(slots.tables.back()) >= kFullTable) {
        if (!StartTable(place))
            return false;
        slots.tables.push_back(place.table);
    }
    slots.indexes[slot] = CountOf(slots.tables) - 1;
    m_changed = true;
    return MakeField(slots.tables.back(), question, slot, ColumnType::Long, ifPresent);
}

// Fields of the element that the table has already hold answers from another life of it, so they are set aside.
bool CResponseStructure::PlaceAnew(CQuestion& element, Place& place)
{
    if (FieldCount(place.table) > kCrowdedTable && !StartTable(place))
        return false;
    // Relocation comes before the fields, because PlaceSlots builds its list of tables from the
    // placement of the question.
    Relocate(element, [&](CQuestion::Placement& placement) { placement.table = place.table; });
    m_changed = true;
    if (!MakeTimeField(place.table, element, element.Is(LoopType::Counter) ? IfPresent::Fail : IfPresent::Keep))
        return false;
    return AnswerFormOf(element) == AnswerForm::Codes ? PlaceSlots(element, place)
                                                      : MakeValueFields(place.table, element, IfPresent::Replace);
}

bool CResponseStructure::PlaceSlots(CQuestion& question, Place& place)
{
    // Must precede the FieldTables below, or the list would begin with the additional tables of
    // the old placement.
    Relocate(question, [](CQuestion::Placement& placement) { placement.additionalTables.Empty(); });
    FieldTables slots(question);
    for (int slot = 1; slot <= question.GetNbMaxReponse(); ++slot) {
        if (!AppendSlot(question, slot, slots, place, IfPresent::Replace))
            return false;
    }
    // The placement receives the final distribution only when all the slots have been made.
    RelocateSlots(question, slots);
    return true;
}

bool CResponseStructure::VerifyBody(int loopIndex, int bodyLevel)
{
    CQuestion& loop = *m_questionnaire.GetAdrQuestion(loopIndex);
    Place body = {.level = bodyLevel, .table = loop.GetNroTableReponseBoucle()};
    if (!IsUsable(body.table, body.level)) {
        m_changed = true;
        // With no level source and no kept numbers, the body gets a new table of its own.
        return CreateBody(loopIndex, bodyLevel, nullptr, false);
    }
    if (!VerifyResponseSubStructure(loopIndex + 1, loopIndex + m_questionnaire.GetSubQuestionCount(loopIndex), body))
        return false;
    // The body may have grown into a new table during verification, and the loop has to name the
    // one it reached, because the next run starts from that number.
    Relocate(loop, [&](CQuestion::Placement& placement) { placement.loopTable = body.table; });
    return true;
}

}  // namespace velto
