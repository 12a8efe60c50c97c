#include <algorithm>

#include "foundation/static_tools.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "storage/answer_fields.h"
#include "storage/db_structure_virtual.h"

namespace velto {
namespace {

/// What NULL reads as in a number field. It is not the empty number, which is an answer.
constexpr double kNoNumber = -888888.88;

/// Fills the entries of a newly created interview from the response tables. The routings run as the answers come in,
/// which skips again what was skipped. Failures throw CDatabaseError.
class AnswerReader {
public:
    /// `mainTable` stands on the interview's row.
    AnswerReader(CDBStructureVirtual& store, CMasqueSaisie& interview, std::unique_ptr<CVeltoRecordset> mainTable)
        : m_store(store),
          m_interview(interview),
          m_durations(interview.GetQuestionnaire()->GetVersion() >= kFirstVersionWithTimes)
    {
        m_recordsets[kMainTable] = std::move(mainTable);
    }

    void Read(int32_t key)
    {
        Level interview = {.keys = {static_cast<uint32_t>(key)}, .located = {{kMainTable, true}}};
        ReadSubQuestionnaire(0, m_interview.GetNbreReponse() - 1, interview);
    }

private:
    /// The rows of the interview itself, or of one loop iteration.
    struct Level {
        CDWordArray keys;
        std::map<int, bool> located = {};  ///< Whether a table that was searched has such a row.
    };

    /// The table standing on the level's row; null when it has none.
    CVeltoRecordset* LocateRecordsetForQuestion(int table, Level& level);
    /// The same for the element's own table, from which its time is read.
    CVeltoRecordset* ReadTime(const CQuestion& element, int position, Level& level);
    CString FieldName(const CQuestion& element, int field) const
    {
        return m_store.GetFieldName(element.GetCodeQuestion(), field);
    }
    std::vector<int32_t> ReadSlots(const CQuestion& element, Level& level);

    void ReadSubQuestionnaire(int first, int last, Level& level);
    void ReadQuestion(const CQuestion& question, int position, Level& level);
    std::optional<CString> ReadValue(const CQuestion& question, int position, CVeltoRecordset& row);
    void ReadLoop(const CQuestion& loop, const std::vector<int>& iterations, Level& level);
    void ReadChosenItems(const CQuestion& loop, const std::vector<int>& iterations, Level& level);
    void ReadCountedIterations(const CQuestion& loop, const std::vector<int>& iterations, Level& level);
    void ReadBody(int position, int32_t keyValue, const Level& parent);

    std::vector<int> IterationsAt(int position) const;
    int32_t ItemOf(int position) const { return m_interview.GetReponse(position).GetReponseAModalite(); }
    /// Gives the entry, marked as holding an answer that may be asked again. The tables cannot tell whether a
    /// committed page gave the value, so that no link may pass it before a page gives it again.
    CReponse& Answered(int position)
    {
        CReponse& entry = *m_interview.GetAdrReponse(position);
        entry.SetTypeReponse(EntryState::AskAgain);
        entry.SetFromUncommittedPage(true);
        return entry;
    }
    void StoreLoopAnswer(const CQuestion& loop, int position, const std::vector<int32_t>& codes)
    {
        Answered(position).SetReponseAModalite(codes, m_changed);
        m_interview.StockerBoucle(loop, position);
    }
    void RunRoutings(int position, bool execute)
    {
        m_interview.IntegrerFiltre(position, execute, RoutingTiming::After, true, nullptr, nullptr);
    }

    CDBStructureVirtual& m_store;
    CMasqueSaisie& m_interview;
    bool m_durations;
    bool m_changed = false;  ///< Raised by the entries' setters, and of no interest here.
    std::map<int, std::unique_ptr<CVeltoRecordset>> m_recordsets;
};

CVeltoRecordset* AnswerReader::LocateRecordsetForQuestion(int table, Level& level)
{
    std::unique_ptr<CVeltoRecordset>& rows = m_recordsets[table];
    if (!rows)
        rows = m_store.OpenVeltoRecordset(table, static_cast<int32_t>(level.keys.front()));
    auto located = level.located.find(table);
    if (located == level.located.end())
        located = level.located.emplace(table, m_store.FindRecord(Opened(rows), level.keys, true)).first;
    return located->second ? rows.get() : nullptr;
}

CVeltoRecordset* AnswerReader::ReadTime(const CQuestion& element, int position, Level& level)
{
    CVeltoRecordset* row =
        IsPlaced(element) ? LocateRecordsetForQuestion(element.GetNroTableReponse(), level) : nullptr;
    if (row && m_durations)
        m_interview.GetAdrReponse(position)->SetDuration(row->GetFieldValueLong(FieldName(element, kTimeField), 0));
    return row;
}

std::vector<int32_t> AnswerReader::ReadSlots(const CQuestion& element, Level& level)
{
    std::vector<int32_t> codes;
    const FieldTables slots(element);
    for (int slot = 1; slot <= element.GetNbMaxReponse(); ++slot) {
        // A table that was added for more slots has no row for the interviews stored before.
        CVeltoRecordset* row = LocateRecordsetForQuestion(slots.TableOf(slot), level);
        const int32_t code = row ? row->GetFieldValueLong(FieldName(element, slot), kNoResponseCode) : kNoResponseCode;
        if (code != kNoResponseCode)
            codes.push_back(code);
    }
    return codes;
}

void AnswerReader::ReadSubQuestionnaire(int first, int last, Level& level)
{
    for (int position = first; position <= last; ++position) {
        const CQuestion* element = m_interview.GetQuestionParNroReponse(position);
        if (!element)
            continue;
        if (element->IsChapter()) {
            if (element->EstArret())
                ReadTime(*element, position, level);
            RunRoutings(position, false);
        } else if (element->IsQuestion()) {
            ReadQuestion(*element, position, level);
        } else if (element->IsLoop()) {
            const std::vector<int> iterations = IterationsAt(position);
            ReadLoop(*element, iterations, level);
            position = m_interview.GetSubTreeEnd(iterations.back());
        }
    }
}

void AnswerReader::ReadQuestion(const CQuestion& question, int position, Level& level)
{
    if (!question.IsSaved() || m_interview.GetReponse(position).GetTypeReponse() == EntryState::Skipped) {
        RunRoutings(position, true);
        return;
    }
    CVeltoRecordset* row = HasUnusedFields(question) ? nullptr : ReadTime(question, position, level);
    if (!row)
        return;

    if (AnswerFormOf(question) == AnswerForm::Codes) {
        const std::vector<int32_t> codes = ReadSlots(question, level);
        if (codes.empty())
            return;
        Answered(position).SetReponseAModalite(codes, m_changed);
    } else {
        const std::optional<CString> text = ReadValue(question, position, *row);
        if (!text)
            return;
        Answered(position).SetReponse(*text, m_changed);
    }
    RunRoutings(position, true);
}

std::optional<CString> AnswerReader::ReadValue(const CQuestion& question, int position, CVeltoRecordset& row)
{
    if (AnswerFormOf(question) == AnswerForm::Text) {
        // Only the time tells an empty answer from a question that was not asked.
        const CString text = row.GetFieldValueString(FieldName(question, 1));
        if (text.IsEmpty() && m_interview.GetReponse(position).GetDuration() <= 0)
            return std::nullopt;
        return text;
    }
    const double number = row.GetFieldValueDouble(FieldName(question, 1), kNoNumber);
    if (number == kNoNumber)
        return std::nullopt;
    return number == kEmptyNumber ? CString() : CStaticTools::FormatDoubleAsEnglish(u"%.15g", number);
}

std::vector<int> AnswerReader::IterationsAt(int position) const
{
    std::vector<int> iterations = {position};
    for (int next = 0; m_interview.DonnerPositionItemBoucle(iterations.back(), 1, next);)
        iterations.push_back(next);
    return iterations;
}

void AnswerReader::ReadLoop(const CQuestion& loop, const std::vector<int>& iterations, Level& level)
{
    m_interview.CheckIterationSkip(iterations.front(), nullptr);
    if (!IsPlaced(loop))
        return;
    if (loop.Is(LoopType::Table)) {
        // The writer keeps the loop's time with its first iteration, as for the other loops.
        ReadTime(loop, iterations.front(), level);
        for (const int iteration : iterations) {
            RunRoutings(iteration, false);
            ReadBody(iteration, ItemOf(iteration), level);
        }
    } else if (HasItemSlots(loop)) {
        ReadChosenItems(loop, iterations, level);
    } else if (loop.Is(LoopType::Counter)) {
        ReadCountedIterations(loop, iterations, level);
    }
}

void AnswerReader::ReadChosenItems(const CQuestion& loop, const std::vector<int>& iterations, Level& level)
{
    if (!ReadTime(loop, iterations.front(), level))
        return;
    std::vector<int32_t> items = ReadSlots(loop, level);
    std::erase_if(items, [&](int32_t code) {
        const CModalite* item = nullptr;
        return !loop.FindModaliteById(code, item);
    });

    const bool choosesOneByOne = loop.Is(LoopType::Iteration);
    if (!choosesOneByOne)
        StoreLoopAnswer(loop, iterations.front(), items);
    for (size_t index = 0; index < items.size(); ++index) {
        if (choosesOneByOne)
            StoreLoopAnswer(loop, At(iterations, index), {items[index]});
        ReadBody(At(iterations, index), items[index], level);
    }
    if (choosesOneByOne && CountOf(items) < loop.GetNbMaxReponse()) {
        const int firstUnused = At(iterations, items.size());
        m_interview.GetAdrReponse(firstUnused)->SetReponse({}, m_changed);
        m_interview.StockerBoucle(loop, firstUnused);
    }
}

void AnswerReader::ReadCountedIterations(const CQuestion& loop, const std::vector<int>& iterations, Level& level)
{
    CVeltoRecordset* row = ReadTime(loop, iterations.front(), level);
    const int32_t stored = row ? row->GetFieldValueLong(FieldName(loop, 1), 0) : 0;
    const int32_t count = std::min<int32_t>(stored, loop.GetNbMaxReponse());
    StoreLoopAnswer(loop, iterations.front(), {count});
    for (int32_t ordinal = 1; ordinal <= count; ++ordinal)
        ReadBody(At(iterations, ordinal - 1), ordinal, level);
}

void AnswerReader::ReadBody(int position, int32_t keyValue, const Level& parent)
{
    Level body = {.keys = parent.keys};
    body.keys.push_back(static_cast<uint32_t>(keyValue));
    ReadSubQuestionnaire(position + 1, m_interview.GetSubTreeEnd(position), body);
}

}  // namespace

bool CDBStructureVirtual::ReadMasque(CMasqueSaisie& interview, int32_t key, bool createFlag)
{
    return Attempt({u"CDBStructureVirtual::ReadMasque"}, [&] {
        RefuseTakenBackKey(key);
        if (ResponseTableCountOf(*interview.GetQuestionnaire()) == 0)
            return false;
        std::unique_ptr<CVeltoRecordset> mainTable = OpenVeltoRecordset(kMainTable, key);
        if (!mainTable)
            return false;
        OpenMainVeltoRecordset(*mainTable, key);
        if (!FindRecord(*mainTable, {static_cast<uint32_t>(key)}, true))
            return false;

        // The seed gives the entries the order in which they were written.
        const int32_t seed = mainTable->GetFieldValueLong(u"Seed", 0);
        if (interview.IsCreated())
            interview.CreateNew(seed, key, createFlag);
        else
            interview.Creer(seed, key, createFlag);
        // The queries of the routings ran when the answers were given.
        interview.SetExecQuery(false);

        const CString lastSeen = ReadBackgroundData(*mainTable, interview);
        AnswerReader(*this, interview, std::move(mainTable)).Read(key);
        if (!lastSeen.IsEmpty())
            interview.SetCurrentPositionFromString(lastSeen);
        return true;
    });
}

}  // namespace velto
