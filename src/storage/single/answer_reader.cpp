/*
 * Loads the rows of one interview into a sorted map, decrypting where needed, and then walks the
 * interview's entries by position to restore each from the map. The walk goes forward because the
 * routings run behind one answer can change the entries after it. Loops recurse into their
 * iterations, and the keys of the open iterations form part of each lookup. Entries are addressed
 * by position and fetched again after each routing.
 */
#include "storage/single/answer_reader.h"

#include <cmath>

#include "foundation/static_tools.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "platform/numbers.h"
#include "questionnaire/questionnaire.h"
#include "storage/answer_fields.h"
#include "storage/single/db_structure_single.h"

namespace velto {
namespace {

using Store = CDBStructureSingle;

/// Not the empty number, which is a stored answer.
constexpr double kNoNumber = -888888.88;

// The member order is the sort order, so the rows of one question in one iteration lie side by
// side, by rising order: {12, {3}, 1}, {12, {3}, 2}, {12, {4}, 1}. TakeResponses scans such a run.
struct CDataIndex {
    int32_t questionId;
    std::vector<int32_t> loopKeys;
    int32_t order;

    // The check takes the zero that a defaulted comparison compares its result with for a null pointer.
    auto operator<=>(const CDataIndex&) const = default;  // NOLINT(modernize-use-nullptr)
};

// The defaults mean that the row held no such value. A decrypted row fills just one of the three
// values.
struct CDataRecord {
    double duration = 0;
    int32_t closedValue = kNoResponseCode;
    CString openText;
    double numericValue = kNoNumber;
};

using StoredAnswers = std::map<CDataIndex, CDataRecord>;

/// The fields behind the question id and the loop keys.
enum DataField { Order, Duration, Anonymization, Encrypted, Closed, Open, Numeric };

// `first` is the column of DataOrder, to which the DataField offsets are added. With two loop
// columns it is 3, so the encrypted value is in column 6.
CDataRecord ReadRecord(const CRowset& rows, int first, const AnswerKeys& keys, int32_t interviewId, int32_t questionId,
                       CMasqueSaisie::ValuesUnreadForWantOfKey& unread)
{
    CDataRecord record{.duration = Store::GetFieldValueDouble(rows, first + Duration, 0)};
    const COleVariant& encrypted = rows.GetValue(first + Encrypted);
    // The clear columns are read only when there is no encrypted value.
    if (encrypted.IsNullOrEmpty()) {
        record.closedValue = Store::GetFieldValueLong(rows, first + Closed, kNoResponseCode);
        record.openText = Store::GetFieldValueString(rows, first + Open);
        record.numericValue = Store::GetFieldValueDouble(rows, first + Numeric, kNoNumber);
        return record;
    }
    CByteArray bytes;
    CStaticTools::VariantToByteArray(encrypted, bytes);
    const bool anonymous = Store::GetFieldValueLong(rows, first + Anonymization, 0) != 0;
    if (const auto value =
            keys.Open(bytes, anonymous, interviewId, Formatted(u"an answer to question %ld", questionId))) {
        if (const auto* id = std::get_if<int32_t>(&*value))
            record.closedValue = *id;
        else if (const auto* number = std::get_if<double>(&*value))
            record.numericValue = *number;
        else
            record.openText = std::get<CString>(*value);
    } else {
        // Open throws for a key that fails, so this branch means that the key was not given. The
        // record is kept with its duration, and a counter loop still counts it.
        unread.questions.emplace(questionId, anonymous);
    }
    return record;
}

StoredAnswers ReadRows(CADOConnection& connection, const CString& dataTable, int loopDepth, int32_t interviewId,
                       const AnswerKeys& keys, CMasqueSaisie::ValuesUnreadForWantOfKey& unread)
{
    // Each name brings its own leading comma, so that the list fits behind QuestionID in both
    // places and vanishes at depth 0.
    CString loops;
    for (int loop = 0; loop < loopDepth; ++loop)
        loops.AppendFormat(u",[%s]", Store::GetLoopFieldName(loop));
    CRowset rows(connection.Execute(Formatted(
        u"SELECT [QuestionID]%s,[DataOrder],[Duration],[AnonymizationType],[EncryptedData],[ClosedData],[OpenData],"
        u"[NumericData] FROM [%s] WHERE [%s]=%ld ORDER BY QuestionID%s,DataOrder",
        loops, dataTable, Store::GetInterviewKey(), interviewId, loops)));

    StoredAnswers answers;
    for (; !rows.IsEOF(); rows.MoveNext()) {
        CDataIndex index{Store::GetFieldValueLong(rows, 0, 0), {}, Store::GetFieldValueLong(rows, loopDepth + 1, 0)};
        for (int field = 1; field <= loopDepth; ++field) {
            // Missing keys are left out rather than stored, so that a row from one loop deep in a
            // table with two loop columns gets one key, as m_loopKeys has at that point of the
            // walk.
            if (const int32_t key = Store::GetFieldValueLong(rows, field, kNoResponseCode); key != kNoResponseCode)
                index.loopKeys.push_back(key);
        }
        const int32_t questionId = index.questionId;
        // The end hint suits the sorted rows and only saves time. Of two rows with the same index,
        // the later one read wins.
        answers.insert_or_assign(answers.end(), std::move(index),
                                 ReadRecord(rows, loopDepth + 1, keys, interviewId, questionId, unread));
    }
    return answers;
}

// Holds references to the map and the interview, which must both outlive it. m_loopKeys changes
// only in ReadIteration, so each lookup during the walk is made for the iteration being read.
class AnswerReader {
public:
    AnswerReader(const StoredAnswers& answers, CMasqueSaisie& interview) : m_answers(answers), m_interview(interview) {}

    void ReadSubQuestionnaire(int first, int last)
    {
        // The step is left to the body, because a loop moves past all its iterations at once while
        // other entries advance by one.
        for (int position = first; position <= last;) {
            // The writer stores nothing of an entry that stands for no item.
            if (Entry(position).GetNroQuestion() == -1) {
                ++position;
                continue;
            }
            const CQuestion& item = m_interview.GetQuestionnaire()->GetQuestion(Entry(position).GetNroQuestion());
            if (item.IsLoop()) {
                position = ReadLoop(item, position);
                continue;
            }
            if (item.IsChapter())
                ReadChapter(item, position);
            else if (item.IsQuestion())
                ReadQuestion(item, position);
            ++position;
        }
    }

private:
    /// A routing may move the entries, so a reference to one does not outlive the next routing.
    CReponse& Entry(int position) const { return *m_interview.GetAdrReponse(position); }

    const CDataRecord* Find(const CQuestion& item, int32_t order) const
    {
        const auto found = m_answers.find({item.GetCodeQuestion(), m_loopKeys, order});
        return found == m_answers.end() ? nullptr : &found->second;
    }

    /// The item's first record, which gives the entry its duration.
    const CDataRecord* TakeFirst(const CQuestion& item, int position) const
    {
        // Orders start at 1. Without such a record the entry keeps the duration it has.
        const CDataRecord* record = Find(item, 1);
        if (record)
            Entry(position).SetDuration(std::trunc(record->duration));
        return record;
    }

    std::vector<int32_t> TakeResponses(const CQuestion& item, int position) const
    {
        TakeFirst(item, position);
        std::vector<int32_t> ids;
        const CDataIndex last{item.GetCodeQuestion(), m_loopKeys, item.GetNbMaxReponse()};
        // For a question with at most 3 responses in iteration 4, this runs from {12, {4}, 1} to
        // {12, {4}, 3}: a row of order 4 is ignored, and a gap in the orders does no harm.
        for (auto row = m_answers.lower_bound({item.GetCodeQuestion(), m_loopKeys, 1});
             row != m_answers.end() && row->first <= last; ++row) {
            if (row->second.closedValue != kNoResponseCode)
                ids.push_back(row->second.closedValue);
        }
        return ids;
    }

    // Texts and numbers arrive as CString; a single code or a list of codes takes the other
    // setter. Callers run the routings or store the loop afterwards, since those work on the
    // restored value.
    template <class Value>
    void Restore(int position, const Value& value) const
    {
        bool changed = false;
        if constexpr (std::is_same_v<Value, CString>)
            Entry(position).SetReponse(value, changed);
        else
            Entry(position).SetReponseAModalite(value, changed);
        Entry(position).SetTypeReponse(EntryState::AskAgain);
        // The table cannot tell whether a committed page gave the value, so that no link may pass it before a page
        // gives it again.
        Entry(position).SetFromUncommittedPage(true);
    }

    void RunRoutings(int position, bool execute = false) const
    {
        m_interview.IntegrerFiltre(position, execute, RoutingTiming::After, true, nullptr, nullptr);
    }

    void ReadChapter(const CQuestion& chapter, int position) const
    {
        // Only a chapter that stops takes a duration, but the routings run behind every chapter.
        if (chapter.EstArret())
            TakeFirst(chapter, position);
        RunRoutings(position);
    }

    void ReadQuestion(const CQuestion& question, int position) const
    {
        // The Skipped state can come from a routing run earlier in the walk. Such a question takes
        // no stored value, yet its own routings still run; a saved question without a stored value
        // returns from its reader without running them.
        if (!question.IsSaved() || Entry(position).GetTypeReponse() == EntryState::Skipped) {
            RunRoutings(position);
            return;
        }
        switch (AnswerFormOf(question)) {
        case AnswerForm::Codes: ReadClosed(question, position); break;
        case AnswerForm::Number: ReadNumber(question, position); break;
        case AnswerForm::Text: ReadText(question, position); break;
        case AnswerForm::None: break;
        }
    }

    void ReadClosed(const CQuestion& question, int position) const
    {
        // The writer stores kDontKnowCode for a question left without codes, so an empty list is
        // not an empty answer: no readable code was stored.
        if (const std::vector<int32_t> ids = TakeResponses(question, position); !ids.empty()) {
            Restore(position, ids);
            RunRoutings(position);
        }
    }

    void ReadNumber(const CQuestion& question, int position) const
    {
        const CDataRecord* record = TakeFirst(question, position);
        // The exact comparison works because kNoNumber is only ever assigned as it is, never
        // calculated.
        if (!record || record->numericValue == kNoNumber)
            return;
        const double number = record->numericValue;
        // The stored empty number turns back into an empty text. Fifteen significant digits drop
        // the padding and the binary noise: 2.50000000 gives "2.5", and 0.1 gives "0.1".
        Restore(position, number == kEmptyNumber ? CString() : CStaticTools::FormatDoubleAsEnglish(u"%.15g", number));
        RunRoutings(position, true);
    }

    void ReadText(const CQuestion& question, int position) const
    {
        const CDataRecord* record = TakeFirst(question, position);
        // An empty text counts as an answer only if time was spent on it: with a duration of 4 the
        // entry is restored with the text it already has, with 0 the row is passed over.
        if (!record || (record->openText.IsEmpty() && record->duration <= 0))
            return;
        Restore(position, record->openText.IsEmpty() ? CString(Entry(position).GetReponse()) : record->openText);
        RunRoutings(position);
    }

    /// Gives the position behind the loop's last iteration.
    int ReadLoop(const CQuestion& loop, int position)
    {
        m_interview.CheckIterationSkip(position, nullptr);
        // The head entry plus its sub-entries: with 5 of them, iterations start 6 positions apart.
        const int stride = Entry(position).GetNbSousReponse() + 1;
        switch (loop.GetLoopType()) {
        case LoopType::Table: return ReadTableLoop(position);
        case LoopType::Iteration:
        case LoopType::Preliminary: ReadChoiceLoop(loop, position, stride); break;
        case LoopType::Counter: ReadCounterLoop(loop, position, stride); break;
        default: break;
        }
        // Room is counted for the maximum, not for the iterations restored: from position 10 with
        // a stride of 6 and a maximum of 4 the walk goes on at 34. A maximum of 0 still takes up
        // one iteration.
        return position + stride * std::max<int>(loop.GetNbMaxReponse(), 1);
    }

    // `position` is the head entry of the iteration; with 5 sub-entries a head at 10 covers 11 to
    // 15. The key is on the stack just while these are read, so that nested loops add theirs
    // behind it.
    void ReadIteration(int position, int32_t key)
    {
        m_loopKeys.push_back(key);
        ReadSubQuestionnaire(position + 1, position + Entry(position).GetNbSousReponse());
        m_loopKeys.pop_back();
    }

    int ReadTableLoop(int first)
    {
        // Both are copied as numbers, because the routings below may move the entries.
        const int loop = Entry(first).GetNroQuestion();
        const int parent = Entry(first).GetReponseSource();
        int position = first;
        // The iterations are the adjacent heads with the same question and the same source. The
        // source keeps the run from going on into the same loop under another parent.
        while (position < m_interview.GetNbreReponse() && Entry(position).GetNroQuestion() == loop &&
               Entry(position).GetReponseSource() == parent) {
            RunRoutings(position);
            // A table loop needs no row of its own: the key comes from the interview's entry.
            ReadIteration(position, Entry(position).GetReponseAModalite());
            position += Entry(position).GetNbSousReponse() + 1;
        }
        return position;
    }

    void ReadChoiceLoop(const CQuestion& loop, int first, int stride)
    {
        std::vector<int32_t> items = TakeResponses(loop, first);
        // Codes that the loop's question does not know are dropped, so the iterations behind them
        // are not read and the later ones move up.
        std::erase_if(items, [&](int32_t id) {
            const CModalite* response = nullptr;
            return !loop.FindModaliteById(id, response);
        });
        const bool asksEachTime = loop.Is(LoopType::Iteration);
        // A preliminary loop has its whole list in the first entry and is stored once, before any
        // iteration is read. An iteration loop restores and stores one code at each head instead.
        if (!asksEachTime) {
            Restore(first, items);
            m_interview.StockerBoucle(loop, first);
        }

        int position = first;
        for (const int32_t item : items) {
            if (asksEachTime) {
                Restore(position, item);
                m_interview.StockerBoucle(loop, position);
            }
            ReadIteration(position, Entry(position).GetReponseAModalite());
            position += stride;
        }
        // With 2 items of at most 4, a first position of 10 and a stride of 6, the head at 22 gets
        // an empty response. When all iterations are used, `position` is already behind the loop
        // and must not be touched.
        if (asksEachTime && CountOf(items) < loop.GetNbMaxReponse()) {
            bool changed = false;
            Entry(position).SetReponse({}, changed);
            m_interview.StockerBoucle(loop, position);
        }
    }

    void ReadCounterLoop(const CQuestion& loop, int first, int stride)
    {
        if (!TakeFirst(loop, first))
            Entry(first).SetDuration(0);
        const int32_t most = loop.GetNbMaxReponse();
        int32_t count = 0;
        // The rows must follow each other from 1: with orders 1, 2 and 4 the count stops at 2.
        for (int32_t order = 1; order <= most && Find(loop, order); ++order) {
            // A count that cannot be decrypted is still the number of its row.
            const double stored = Find(loop, order)->numericValue;
            // Each row replaces the count, so the last one decides. Adding 0.5 before truncating
            // rounds, so that 2.9999 gives 3, and the maximum caps the result.
            count = stored == kNoNumber ? order : std::min(TruncateTo<int32_t>(stored + 0.5), most);
        }
        // With no rows this restores a count of 0, and no iteration is read.
        Restore(first, count);
        m_interview.StockerBoucle(loop, first);
        // Keys count from 1 while positions count from 0, which matches the keys that the writer
        // gives to counter iterations.
        for (int32_t iteration = 0; iteration < count; ++iteration)
            ReadIteration(first + iteration * stride, iteration + 1);
    }

    const StoredAnswers& m_answers;
    CMasqueSaisie& m_interview;
    std::vector<int32_t> m_loopKeys;  ///< Outermost first.
};

}  // namespace

void ReadStoredAnswers(CADOConnection& connection, const CString& dataTable, int loopDepth, int32_t interviewId,
                       const AnswerKeys& keys, CMasqueSaisie& interview,
                       CMasqueSaisie::ValuesUnreadForWantOfKey& unread)
{
    // All rows are read before the interview is touched, so an error from the database or a key
    // leaves its entries unchanged, though `unread` may already have been filled.
    const StoredAnswers answers = ReadRows(connection, dataTable, loopDepth, interviewId, keys, unread);
    // The walk starts without loop keys, which matches the rows stored outside any loop. An
    // interview without entries gives a last position of -1, and nothing is read.
    AnswerReader(answers, interview).ReadSubQuestionnaire(0, interview.GetNbreReponse() - 1);
}

}  // namespace velto
