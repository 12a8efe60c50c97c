/*
 * Writes an interview's entries to the response tables by walking them in order of position.
 * SaveSubQuestionnaire handles one level of keys, the interview or a loop iteration, and WriteBody
 * calls it again with one more key for the entries inside an iteration. PrepareTable opens a row
 * when its first field is due and notes its keys in m_writtenRows; the level updates its rows once
 * its entries are done. DeleteUnusedRecords compares the stored rows with those notes, so it must
 * follow Write on the same object.
 */
#include "storage/answer_writer.h"

#include <algorithm>

#include "foundation/static_tools.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "platform/numbers.h"
#include "questionnaire/questionnaire.h"
#include "storage/answer_fields.h"

namespace velto {
namespace {

// Relies on the order of EntryState: Skipped and whatever sorts before it count as no answer.
bool HasAnswer(const CReponse& entry)
{
    return entry.GetTypeReponse() > EntryState::Skipped;
}

int32_t TimeOf(const CReponse& entry)
{
    return TruncateTo(entry.GetDuration());
}

/// A loop keeps its time in the entry of its first iteration, which the reader gives the time back to, whether that
/// iteration has rows or not.
int32_t LoopTimeOf(const CMasqueSaisie& interview, int iteration)
{
    // Steps back one iteration at a time until none comes before, which leaves `iteration` at the
    // first one.
    for (int previous = 0; interview.DonnerPositionItemBoucle(iteration, -1, previous);)
        iteration = previous;
    return TimeOf(interview.GetReponse(iteration));
}

// No answer gives NULL. An answer that should be a number but does not parse gives kEmptyNumber,
// which keeps it apart from NULL.
COleVariant ValueOf(const CReponse& entry, AnswerForm form)
{
    if (!HasAnswer(entry))
        return COleVariant::Null();
    if (form == AnswerForm::Text)
        return entry.GetReponse();
    double number = 0;
    return CStaticTools::EstDouble(entry.GetReponse(), number, true) ? number : kEmptyNumber;
}

bool IsBodyAnswered(const CMasqueSaisie& interview, int iteration)
{
    // The iteration's own entry is left out, so an iteration without a body counts as unanswered.
    // A Hidden entry counts as answered.
    for (int position = interview.GetSubTreeEnd(iteration); position > iteration; --position) {
        const EntryState state = interview.GetReponse(position).GetTypeReponse();
        if (state == EntryState::Answered || state == EntryState::AskAgain || state == EntryState::Hidden)
            return true;
    }
    return false;
}

}  // namespace

CAnswerWriter::CAnswerWriter(CDBStructureVirtual& store, const CDBStructureVirtual::Recordsets& recordsets,
                             CMasqueSaisie& interview, const Options& options)
    : m_store(store),
      m_recordsets(recordsets),
      m_interview(interview),
      m_questionnaire(*interview.GetQuestionnaire()),
      m_durations(options.durations)
{
    m_questionnaire.GetInvisibleRoutings(m_invisibleRoutings);
    // A null list leaves m_tables unset, which selects every table, while an empty list selects
    // none. Index 0 is stored as table 1.
    if (options.tables) {
        m_tables.emplace();
        for (const uint32_t index : *options.tables)
            m_tables->insert(static_cast<int>(index + 1));
    }
}

bool CAnswerWriter::Write(int32_t key, bool isNew)
{
    // A function rather than a text, since m_element changes during the walk. It is null until the
    // first element is reached.
    const auto elementName = [this] { return m_element ? u" (" + m_element->GetShortcut() + u')' : CString(); };
    return m_store.Attempt({u"CDBStructureVirtual.SaveSubQuestionnaire", nullptr, elementName}, [&] {
        Level interview = {.keys = {static_cast<uint32_t>(key)}, .newRows = isNew};
        SaveSubQuestionnaire(0, m_interview.GetNbreReponse() - 1, interview);
    });
}

// All that has a field in a selected table must be written, or its rows there would be taken for unused.
bool CAnswerWriter::HasSelectedTable(int elementIndex) const
{
    if (!m_tables)
        return true;
    const auto isSelected = [this](int table) { return IsSelected(table); };
    const bool isLoop = m_questionnaire.GetQuestion(elementIndex).IsLoop();
    // A loop is judged with all its sub-questions: at index 10 with 3 of them, elements 10 to 13
    // are looked at.
    const int last = elementIndex + (isLoop ? m_questionnaire.GetSubQuestionCount(elementIndex) : 0);
    for (int index = elementIndex; index <= last; ++index) {
        const CQuestion& element = m_questionnaire.GetQuestion(index);
        if (std::ranges::any_of(FieldTables(element).tables, isSelected))
            return true;
        // A loop can own rows in these two tables even when none of its fields lies there.
        if (element.IsLoop() &&
            (IsSelected(element.GetNroTableReponseReference()) || IsSelected(element.GetNroTableReponseBoucle())))
            return true;
    }
    return false;
}

CVeltoRecordset& CAnswerWriter::PrepareTable(int table, Level& level)
{
    CVeltoRecordset& rows = Rows(table);
    // A row in edit is already this level's, so later fields join it. The main row comes in this
    // way too: it is never added to editedTables, and so its update stays with the caller.
    if (rows.GetEditMode() != EditMode::None)
        return rows;

    // Rows known to be new are added without a search. Key names count from 1, so keys[0] goes
    // into the field of GetKeyName(1).
    if (!level.newRows && m_store.FindRecord(rows, level.keys, false)) {
        rows.Edit();
    } else {
        rows.AddNew();
        for (int key = 0; key < CountOf(level.keys); ++key)
            rows.SetFieldValue(m_store.GetKeyName(key + 1), static_cast<int32_t>(level.keys[key]));
    }
    // A kept iteration moves up when one before it was dropped.
    if (level.keys.size() > 1)
        rows.SetFieldValue(kOrderField, level.order);
    // Without this note DeleteUnusedRows would delete the row.
    m_writtenRows[table].AddKey(level.keys);
    level.editedTables.insert(table);
    return rows;
}

void CAnswerWriter::SetField(int table, Level& level, const CQuestion& element, int field, const COleVariant& value)
{
    PrepareTable(table, level).SetFieldValue(m_store.GetFieldName(element.GetCodeQuestion(), field), value);
}

void CAnswerWriter::WriteTime(const CQuestion& element, int32_t seconds, Level& level)
{
    if (m_durations)
        SetField(element.GetNroTableReponse(), level, element, kTimeField, seconds);
}

void CAnswerWriter::SaveSubQuestionnaire(int first, int last, Level& level)
{
    for (int position = first; position <= last; ++position) {
        const CQuestion* element = m_interview.GetQuestionParNroReponse(position);
        if (!element)
            continue;
        m_element = element;
        const CReponse& entry = m_interview.GetReponse(position);
        // The order of the tests matters: a loop with item slots is written by item before its
        // type is compared with Counter.
        if (IsPlaced(*element) && HasSelectedTable(entry.GetNroQuestion())) {
            if (element->IsChapter() && element->EstArret())
                WriteTime(*element, TimeOf(entry), level);
            else if (element->IsQuestion())
                WriteQuestion(*element, entry, level);
            else if (element->Is(LoopType::Table) || HasItemSlots(*element))
                WriteItemIteration(*element, position, level);
            else if (element->Is(LoopType::Counter))
                WriteCountedIteration(*element, position, level);
        }
        // The body belongs to the iteration's own rows, whether it got them or not.
        if (element->IsLoop())
            position = m_interview.GetSubTreeEnd(position);
    }

    // Must come before the updates, as it may still open a row and add its table to editedTables.
    // New rows hold no old slots to clear.
    if (!level.newRows)
        ClearUnusedItemSlots(level);
    // Updating ends the edit, so that the next iteration can open its own row in the same tables.
    // The rows of inner levels are updated before those of the level around them.
    for (const int table : level.editedTables)
        Rows(table).Update();
}

void CAnswerWriter::WriteQuestion(const CQuestion& question, const CReponse& entry, Level& level)
{
    const AnswerForm form = AnswerFormOf(question);
    if (form == AnswerForm::None)
        return;
    // A skipped question still gets its fields written, with kSkippedTime for the time and no
    // answer, so that an earlier answer does not survive.
    WriteTime(question, entry.GetTypeReponse() == EntryState::Skipped ? kSkippedTime : TimeOf(entry), level);
    if (form == AnswerForm::Codes)
        WriteSlots(question, entry, level);
    else
        SetField(question.GetNroTableReponse(), level, question, 1, ValueOf(entry, form));
}

void CAnswerWriter::WriteSlots(const CQuestion& question, const CReponse& entry, Level& level)
{
    std::vector<int32_t> codes;
    if (HasAnswer(entry)) {
        entry.GetReponseAModalite(codes);
        // An answer without codes is stored as "don't know". With no answer at all the list stays
        // empty, and each slot gets kNoResponseCode.
        if (codes.empty())
            codes.push_back(kDontKnowCode);
    }
    const FieldTables slots(question);
    for (const int table : slots.tables)
        PrepareTable(table, level);
    // All slots are written, to overwrite a longer earlier answer: with 4 slots and the codes 7
    // and 3, slots 3 and 4 get kNoResponseCode. Codes beyond the last slot are dropped.
    for (int slot = 1; slot <= question.GetNbMaxReponse(); ++slot)
        SetField(slots.TableOf(slot), level, question, slot,
                 slot <= CountOf(codes) ? codes[slot - 1] : kNoResponseCode);
}

// Decides whether an iteration gets rows. `code` may be set even when the result is false, so
// callers use it only after true.
bool CAnswerWriter::IsLoopSubSurveySaved(const CQuestion& loop, int position, int32_t& code)
{
    std::vector<int32_t> codes;
    m_interview.GetReponse(position).GetReponseAModalite(codes);
    if (codes.empty() || codes.front() == kNoResponseCode)
        return false;
    code = codes.front();
    if (const CModalite* item = nullptr; !loop.FindModaliteById(code, item))
        return false;

    if (!m_interview.GetReponse(position).IsSkippedByRouting())
        m_interview.CheckIterationSkip(position, nullptr);
    // Read after the check above, so that a skip it has found counts. An iteration skipped by an
    // invisible routing is still saved.
    const CReponse& entry = m_interview.GetReponse(position);
    if (entry.IsSkippedByRouting() && !m_invisibleRoutings.contains(entry.GetFiltreID()))
        return false;
    // An interview that is saved in part may hold only some of its answers, so an empty body proves nothing then.
    return m_tables || !loop.Is(LoopType::Table) || IsBodyAnswered(m_interview, position);
}

void CAnswerWriter::WriteItemIteration(const CQuestion& loop, int position, Level& level)
{
    // Taken before the test below, so that a loop whose iterations are all dropped still has an
    // entry, with 0, for ClearUnusedItemSlots to find.
    int& saved = level.iterationCounts[m_interview.GetReponse(position).GetNroQuestion()];
    int32_t code = 0;
    if (!IsLoopSubSurveySaved(loop, position, code))
        return;

    PrepareTable(loop.GetNroTableReponse(), level);
    // Counts saved iterations only: if the second of three is dropped, the third gets slot 2 and
    // order 2, but keeps its own item code as key.
    if (++saved == 1)
        WriteTime(loop, LoopTimeOf(m_interview, position), level);
    if (HasItemSlots(loop))
        SetField(loop.GetNroTableReponse(), level, loop, saved, code);
    WriteBody(loop, position, code, saved, level);
}

void CAnswerWriter::WriteCountedIteration(const CQuestion& loop, int position, Level& level)
{
    const CReponse& entry = m_interview.GetReponse(position);
    // Unlike items, every iteration counts here, written or not, so the third has key 3 even when
    // the second did not take place.
    const int ordinal = ++level.iterationCounts[entry.GetNroQuestion()];
    bool takesPlace = false;
    // The first iteration carries the loop's time and its number of iterations; later ones take
    // place only if their answer is a whole number.
    if (ordinal == 1) {
        CDWordArray iterations;
        m_interview.DonnerTouteReponseBoucle(position, iterations);
        WriteTime(loop, TimeOf(entry), level);
        SetField(loop.GetNroTableReponse(), level, loop, 1, CountOf(iterations));
        takesPlace = !iterations.empty();
    } else {
        int32_t number = 0;
        takesPlace = CStaticTools::EstLong(entry.GetReponse(), number);
    }
    if (takesPlace)
        WriteBody(loop, position, ordinal, ordinal, level);
}

void CAnswerWriter::WriteBody(const CQuestion& loop, int position, int32_t keyValue, int order, const Level& parent)
{
    const int last = m_interview.GetSubTreeEnd(position);
    if (last == position)
        return;

    // A linked loop shares the rows that its source has just added.
    Level body = {.keys = parent.keys, .order = order, .newRows = parent.newRows && !loop.IsLevelLink()};
    // Each loop level adds one key: item 5 of interview 12 has the keys 12 and 5.
    body.keys.push_back(static_cast<uint32_t>(keyValue));
    const int firstTable = loop.GetNroTableReponseReference();
    const int lastTable = loop.GetNroTableReponseBoucle();
    // Opens the iteration's row even if no field of the body gets written. Noting the keys for
    // firstTable as well protects its row from deletion.
    if (lastTable >= kMainTable && (IsSelected(lastTable) || IsSelected(firstTable))) {
        PrepareTable(lastTable, body);
        m_writtenRows[firstTable].AddKey(body.keys);
    }
    SaveSubQuestionnaire(position + 1, last, body);
    // The body has left m_element on one of its own elements, so an error from here on would name
    // the wrong one.
    m_element = &loop;
}

void CAnswerWriter::ClearUnusedItemSlots(Level& level)
{
    for (const auto& [index, saved] : level.iterationCounts) {
        const CQuestion& loop = m_questionnaire.GetQuestion(index);
        if (!HasItemSlots(loop))
            continue;
        m_element = &loop;
        if (saved == 0)
            SetField(loop.GetNroTableReponse(), level, loop, kTimeField, kSkippedTime);
        // With 2 iterations saved and 5 slots, slots 3 to 5 are emptied of what an earlier save
        // left there.
        for (int slot = saved + 1; slot <= loop.GetNbMaxReponse(); ++slot)
            SetField(loop.GetNroTableReponse(), level, loop, slot, kNoResponseCode);
    }
}

void CAnswerWriter::DeleteUnusedRecords(int32_t key)
{
    // Starts after the main table, whose row is not among the notes. Tables that are not selected
    // keep their rows, since nothing was noted for them.
    for (int table = kMainTable + 1; table <= CountOf(m_recordsets); ++table) {
        if (IsSelected(table))
            DeleteUnusedRows(table, key);
    }
}

void CAnswerWriter::DeleteUnusedRows(int table, int32_t key)
{
    const CRecordsetToUpdate& written = m_writtenRows[table];
    CDWordArray keys = {static_cast<uint32_t>(key)};
    CVeltoRecordset& rows = Rows(table);
    m_store.FindRecord(rows, keys, false);
    // Only the number of keys matters here, as the values after the first are replaced for each
    // row. If nothing was written, the interview key stays alone, no row matches, and all are
    // deleted.
    if (written.GetKeyCount() > 0)
        written.GetKey(0, keys);

    for (; !rows.IsEOF(); rows.MoveNext()) {
        for (int index = 1; index < CountOf(keys); ++index)
            keys[index] = static_cast<uint32_t>(rows.GetFieldValueLong(m_store.GetKeyName(index + 1), -1));
        if (!written.HasKey(keys))
            rows.Delete();
    }
}

}  // namespace velto
