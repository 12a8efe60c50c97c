#include "storage/single/answer_writer.h"

#include <cmath>
#include <unordered_map>

#include "foundation/static_tools.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "platform/database/sql_lexer.h"
#include "questionnaire/questionnaire.h"
#include "storage/answer_fields.h"
#include "storage/single/db_structure_single.h"

namespace velto {
namespace {

using Store = CDBStructureSingle;

/// The columns and the values of one row, side by side, as SQL and as values to bind in the place of `?`.
struct RowText {
    void AddSqlFieldValue(const CString& column, const AnswerValue& value)
    {
        if (const auto* id = std::get_if<int32_t>(&value)) {
            Add(column, Formatted(u"%ld", *id), u"?", *id);
        } else if (const auto* number = std::get_if<double>(&value)) {
            // An infinite number, or none, has no text that an engine reads back as a number: SQLite reads it as 0
            // once it is bound, and a statement that holds it names a column that does not exist.
            if (!std::isfinite(*number)) {
                throw CDatabaseError(CDatabaseError::Code::Failed,
                                     Formatted(u"The column %s cannot hold a number that is not finite.", column));
            }
            // The engine reads the number from the same text either way, so that it stores the same double.
            const CString text = CStaticTools::FormatDoubleAsEnglish(u"%0.8f", *number);
            Add(column, text, u"CAST(? AS REAL)", text);
        } else {
            Add(column, SqlText(std::get<CString>(value)), u"?", std::get<CString>(value));
        }
    }
    void Add(const CString& column, const CString& sql, std::u16string_view placeholder, COleVariant value)
    {
        AppendSqlItem(columns, column);
        AppendSqlItem(values, sql);
        AppendSqlItem(placeholders, placeholder);
        parameters.push_back(std::move(value));
    }

    CString columns;
    CString values;
    CString placeholders;
    Row parameters;
};

/// Gathers rows with the same columns into one statement, and statements into batches; or else, for rows that are
/// bound, into one statement of one row for each list of columns, with the rows in the order of the statements.
class InsertBatches {
public:
    InsertBatches(CString table, bool isBound) : m_table(std::move(table)), m_isBound(isBound) {}

    void AddQuery(RowText&& row)
    {
        Statement& statement = m_pending[row.columns];
        if (statement.rows == kMostRows)
            AddToBatch(std::exchange(statement, {}), u";\r\n");
        if (statement.rows++ == 0)
            statement.text = m_isBound ? CreateBoundQuery(row) : CreateInsertQuery(row);
        if (m_isBound)
            statement.bound.push_back(std::move(row.parameters));
        else if (statement.rows > 1)
            AddValuesToInsertQuery(statement.text, row.values);
    }

    CStringArray Finish()
    {
        FinishPending();
        m_batches.back() += u"SET NOCOUNT OFF;";
        return std::move(m_batches);
    }

    std::vector<AnswerInsert> FinishBound()
    {
        FinishPending();
        return std::move(m_inserts);
    }

private:
    static constexpr int kMostRows = 949;
    static constexpr int kFullBatchLength = 65535;

    struct Statement {
        CString text;
        int rows = 0;
        std::vector<Row> bound;
    };

    void FinishPending()
    {
        for (auto& [columns, statement] : m_pending)
            AddToBatch(std::move(statement), u";\n");
    }

    CString CreateInsertQuery(const RowText& row) const
    {
        return Formatted(u"INSERT INTO %s (%s) VALUES (%s)", m_table, row.columns, row.values);
    }
    CString CreateBoundQuery(const RowText& row) const
    {
        return Formatted(u"INSERT INTO %s (%s) VALUES (%s)", m_table, row.columns, row.placeholders);
    }

    /// In place: a statement grows to hundreds of rows.
    static void AddValuesToInsertQuery(CString& statement, const CString& values)
    {
        statement.AppendFormat(u",(%s)", values);
    }

    /// The full statements in the order in which the batches would hold them.
    void AddToBatch(Statement&& statement, std::u16string_view end)
    {
        if (m_isBound) {
            m_inserts.push_back({std::move(statement.text), std::move(statement.bound)});
            return;
        }
        m_batches.back() += statement.text + end;
        if (m_batches.back().GetLength() > kFullBatchLength)
            m_batches.emplace_back();
    }

    CString m_table;
    bool m_isBound;
    std::map<CString, Statement> m_pending;  ///< By column list.
    CStringArray m_batches{u"SET NOCOUNT ON;\n"};
    std::vector<AnswerInsert> m_inserts;
};

class AnswerWriter {
public:
    AnswerWriter(InsertBatches& batches, int32_t interviewId, const CMasqueSaisie& interview,
                 const std::set<int32_t>& invisibleRoutings, const AnswerKeys& keys)
        : m_batches(batches),
          m_interviewId(interviewId),
          m_interview(interview),
          m_invisibleRoutings(invisibleRoutings),
          m_keys(keys)
    {}

    void InsertSubQuestionnaire(int first, int last)
    {
        std::unordered_map<int, int32_t> iterationsOfLoop;
        for (int position = first; position <= last; ++position) {
            const CReponse& entry = m_interview.GetReponse(position);
            if (entry.GetNroQuestion() == -1)
                continue;
            // A chapter gets no row, even one that stops to show its own page: the table holds the values of
            // answers, and such a row held none. The reader still takes the time of a chapter's row written before.
            const CQuestion& item = m_interview.GetQuestionnaire()->GetQuestion(entry.GetNroQuestion());
            if (item.IsQuestion() && item.IsSaved() && entry.GetTypeReponse() >= EntryState::Structure) {
                InsertAnswer(item, entry);
            } else if (item.IsLoop()) {
                if (const auto key = InsertIteration(item, entry, iterationsOfLoop[entry.GetNroQuestion()])) {
                    m_loopKeys.push_back(*key);
                    InsertSubQuestionnaire(position + 1, position + entry.GetNbSousReponse());
                    m_loopKeys.pop_back();
                }
                position += entry.GetNbSousReponse();
            }
        }
    }

private:
    using Duration = std::optional<double>;

    void InsertAnswer(const CQuestion& question, const CReponse& entry)
    {
        switch (AnswerFormOf(question)) {
        case AnswerForm::Codes: InsertResponses(question, entry); break;
        case AnswerForm::Number: {
            double number = 0;
            const bool isNumber = CStaticTools::EstDouble(entry.GetReponse(), number, true);
            InsertValue(question, 1, entry.GetDuration(), isNumber ? number : kEmptyNumber);
            break;
        }
        case AnswerForm::Text: InsertValue(question, 1, entry.GetDuration(), entry.GetReponse()); break;
        case AnswerForm::None: break;
        }
    }

    void InsertResponses(const CQuestion& question, const CReponse& entry)
    {
        std::vector<int32_t> ids;
        entry.GetReponseAModalite(ids);
        if (ids.empty())
            ids.push_back(kDontKnowCode);
        for (int i = 0; i < CountOf(ids); ++i)
            InsertValue(question, i + 1, i == 0 ? Duration(entry.GetDuration()) : std::nullopt, ids[i]);
    }

    /// Gives the key of the iteration, unless it is not stored.
    std::optional<int32_t> InsertIteration(const CQuestion& loop, const CReponse& entry, int32_t& count)
    {
        if (!IsLoopSubSurveySaved(entry))
            return std::nullopt;
        // An iteration loop asks before each iteration, a table loop never, and the others once.
        const bool wasAsked = loop.Is(LoopType::Iteration) || (count == 0 && !loop.Is(LoopType::Table));
        Duration duration;
        if (wasAsked)
            duration = entry.GetDuration();

        if (int32_t unused; loop.Is(LoopType::Counter) && CStaticTools::EstLong(entry.GetReponse(), unused)) {
            RowText row = StartRow(loop, ++count, duration);
            row.AddSqlFieldValue(Store::GetNumericDataFieldName(), count);
            m_batches.AddQuery(std::move(row));
            return count;
        }
        std::vector<int32_t> ids;
        entry.GetReponseAModalite(ids);
        if (!loop.EstAModalite() || ids.empty() || ids.front() == kNoResponseCode)
            return std::nullopt;
        if (duration && *duration < 0)
            duration.reset();
        InsertValue(loop, ++count, duration, ids.front());
        return ids.front();
    }

    bool IsLoopSubSurveySaved(const CReponse& entry) const
    {
        return !entry.IsSkippedByRouting() || m_invisibleRoutings.contains(entry.GetFiltreID());
    }

    void AddSqlIDsFieldValue(RowText& row, int32_t questionId) const
    {
        row.AddSqlFieldValue(Store::GetInterviewKey(), m_interviewId);
        for (int loop = 0; loop < CountOf(m_loopKeys); ++loop)
            row.AddSqlFieldValue(Store::GetLoopFieldName(loop), m_loopKeys[loop]);
        row.AddSqlFieldValue(Store::GetQuestionFieldName(), questionId);
    }

    RowText StartRow(const CQuestion& item, int32_t order, Duration duration) const
    {
        RowText row;
        AddSqlIDsFieldValue(row, item.GetCodeQuestion());
        row.AddSqlFieldValue(Store::GetOrderFieldName(), order);
        if (duration)
            row.AddSqlFieldValue(Store::GetDurationFieldName(), *duration);
        return row;
    }

    void InsertValue(const CQuestion& item, int32_t order, Duration duration, const AnswerValue& value)
    {
        RowText row = StartRow(item, order, duration);
        row.AddSqlFieldValue(Store::GetAnonymizationTypeFieldName(), int32_t{IsAnonymous(item)});
        const bool tellsNothing = value == AnswerValue(kDontKnowCode) || value == AnswerValue(CString());
        if (m_keys.Protects(item) && !tellsNothing)
            AddEncrypted(row, item, value);
        else
            row.AddSqlFieldValue(ClearColumnOf(value), value);
        m_batches.AddQuery(std::move(row));
    }

    void AddEncrypted(RowText& row, const CQuestion& item, const AnswerValue& value) const
    {
        const auto bytes = m_keys.Encrypt(value, IsAnonymous(item), AnswerKeys::IdTag::Int);
        CString digits;
        if (!bytes || !CEncryption::ByteArrayToHexString(*bytes, digits)) {
            throw CDatabaseError(CDatabaseError::Code::Failed,
                                 Formatted(u"The answer to question %ld cannot be encrypted with the %s key.",
                                           item.GetCodeQuestion(), KeyName(IsAnonymous(item))));
        }
        row.Add(Store::GetEncryptedDataFieldName(), u"0x" + digits, u"?", COleVariant(*bytes));
    }

    InsertBatches& m_batches;
    int32_t m_interviewId;
    const CMasqueSaisie& m_interview;
    const std::set<int32_t>& m_invisibleRoutings;
    const AnswerKeys& m_keys;
    std::vector<int32_t> m_loopKeys;  ///< Outermost first.
};

}  // namespace

CStringArray MakeAnswerBatches(const CString& dataTable, int32_t interviewId, const CMasqueSaisie& interview,
                               const std::set<int32_t>& invisibleRoutings, const AnswerKeys& keys)
{
    InsertBatches batches(dataTable, false);
    AnswerWriter(batches, interviewId, interview, invisibleRoutings, keys)
        .InsertSubQuestionnaire(0, interview.GetNbreReponse() - 1);
    return batches.Finish();
}

std::vector<AnswerInsert> MakeAnswerInserts(const CString& dataTable, int32_t interviewId,
                                            const CMasqueSaisie& interview, const std::set<int32_t>& invisibleRoutings,
                                            const AnswerKeys& keys)
{
    InsertBatches batches(dataTable, true);
    AnswerWriter(batches, interviewId, interview, invisibleRoutings, keys)
        .InsertSubQuestionnaire(0, interview.GetNbreReponse() - 1);
    return batches.FinishBound();
}

}  // namespace velto
