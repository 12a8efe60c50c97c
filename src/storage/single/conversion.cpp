/*
 * Rewrites stored answer rows in place: from clear to encrypted, back again, or from the data key
 * to the anonymity key. Each conversion selects its rows with a filter and hands ConvertRows a
 * converter, which makes the new content of one row out of the old. Rows that cannot be converted
 * are counted first and then raised as one error inside AttemptWriting, which undoes the rows
 * already changed. The keys and settings in m_keys decide the outcome, so they have to be set
 * before a conversion starts.
 */
#include "foundation/static_tools.h"
#include "model/question.h"
#include "platform/database/sql_lexer.h"
#include "questionnaire/questionnaire.h"
#include "storage/single/db_structure_single.h"

namespace velto {
namespace {

using Store = CDBStructureSingle;

/// The new content of a row: assignments, and the value of their one parameter if they have one.
struct Change {
    // What follows SET in the UPDATE, with at most one "?" in it.
    CString assignments;
    // Empty when the assignments hold no "?", as for a row whose columns all become NULL.
    Row parameters;
};

/// No result for a row that cannot be converted.
using Converter = std::function<std::optional<Change>(const CRowset& row, bool anonymous)>;

/// Names the row by every loop column that the table has, in a form that the table's index serves.
CString RowCondition(const CRowset& row)
{
    CStringArray columns{Store::GetInterviewKey(), Store::GetQuestionFieldName(), Store::GetOrderFieldName()};
    // Relies on the row coming from SELECT *, so that a missing field means a missing column. A
    // table with LoopID1 and LoopID2 adds both and stops at LoopID3.
    for (int loop = 0; row.FindField(Store::GetLoopFieldName(loop)) >= 0; ++loop)
        columns.push_back(Store::GetLoopFieldName(loop));

    CString condition;
    for (const CString& column : columns) {
        const COleVariant& value = row.GetValue(column);
        // A NULL has to be tested with IS NULL, because "= NULL" matches no row and the update
        // would pass the row by. A row outside any loop gives, for example, "InterviewID = 12 AND
        // QuestionID = 5 AND DataOrder = 0 AND LoopID1 IS NULL".
        const CString test = value.IsNullOrEmpty() ? CString(u" IS NULL") : Formatted(u" = %lld", value.GetInteger());
        AppendSqlItem(condition, column + test, u" AND ");
    }
    return condition;
}

/// Gives the number of rows that were left as they are.
int ConvertRows(CADOConnection& connection, const CString& table, const CString& filter, const Converter& convert)
{
    // A failure does not end the loop, so the count covers the whole selection. Rows converted
    // before or after it are already updated; the caller has to turn a count above zero into an
    // error to have them undone.
    int failures = 0;
    CRowset rows(connection.Execute(Formatted(u"SELECT * FROM [%s] WHERE %s", table, filter)));
    for (; !rows.IsEOF(); rows.MoveNext()) {
        // The row's own mark chooses the key, not the present setting of its question.
        if (const auto change = convert(rows, Store::GetFieldValueAsLong(rows, u"AnonymizationType") != 0)) {
            connection.Execute(
                Formatted(u"UPDATE [%s] SET %s WHERE %s", table, change->assignments, RowCondition(rows)),
                change->parameters);
        } else {
            ++failures;
        }
    }
    return failures;
}

// Has to be called inside AttemptWriting: the exception is what makes the conversion fail there.
void RequireNoFailure(int failures)
{
    if (failures > 0) {
        throw CDatabaseError(
            CDatabaseError::Code::Failed,
            Formatted(u"%d stored values were not converted: their key is missing or wrong.", failures));
    }
}

/// By the column that is filled, since the question may have had another type when the row was stored.
AnswerValue ClearValue(const CRowset& row)
{
    // A ClosedData equal to kDontKnowCode does not count as the answer, so the number and then the
    // text are looked at instead.
    if (const COleVariant& id = row.GetValue(u"ClosedData"); !id.IsNullOrEmpty() && id.GetInteger() != kDontKnowCode)
        return Store::GetFieldValueAsLong(row, u"ClosedData");
    if (const COleVariant& number = row.GetValue(u"NumericData"); !number.IsNullOrEmpty())
        return number.GetDouble();
    // The last resort, reached when neither of the other columns gives a value.
    return row.GetValue(u"OpenData").GetText();
}

CByteArray EncryptedBytes(const CRowset& row)
{
    CByteArray bytes;
    CStaticTools::VariantToByteArray(row.GetValue(u"EncryptedData"), bytes);
    return bytes;
}

// No result when the keys give no bytes for the value; ConvertRows then counts the row as a
// failure.
std::optional<Change> Encryption(const AnswerKeys& keys, const AnswerValue& value, bool anonymous)
{
    const auto bytes = keys.Encrypt(value, anonymous, AnswerKeys::IdTag::Long);
    if (!bytes)
        return std::nullopt;
    // The clear columns are emptied by the same statement that fills EncryptedData, so that no row
    // keeps its answer in both forms.
    return Change{u"EncryptedData=?,ClosedData=NULL,OpenData=NULL,NumericData=NULL", {*bytes}};
}

std::optional<Change> Decryption(const AnswerKeys& keys, const CByteArray& bytes, bool anonymous)
{
    const auto value = keys.Decrypt(bytes, anonymous);
    // Only bytes that are there and give no value are a failure. An empty EncryptedData holds no
    // answer, and its row is converted by setting all four columns to NULL.
    if (!value && !bytes.empty())
        return std::nullopt;
    Change change{u"EncryptedData=NULL"};
    // At most one column gets the "?", which matches the single parameter below. For the value
    // 7.5, if its column is NumericData, the text becomes
    // "EncryptedData=NULL,ClosedData=NULL,NumericData=?,OpenData=NULL" and the parameter is 7.5.
    for (const CString column : {u"ClosedData", u"NumericData", u"OpenData"})
        change.assignments += u',' + column + (value && ClearColumnOf(*value) == column ? u"=?" : u"=NULL");
    if (value)
        change.parameters.push_back(std::visit([](const auto& clear) { return COleVariant(clear); }, *value));
    return change;
}

std::shared_ptr<CEncryption> OpenKey(const CEncryptionKey& key)
{
    auto encryption = std::make_shared<CEncryption>();
    encryption->Initialize(key, true, true);
    return encryption;
}

}  // namespace

// Each member is assigned only once its key has been opened, so a key whose opening throws does
// not displace the one in use. Stored rows are not touched.
void CDBStructureSingle::SetEncryptionKeys(const std::shared_ptr<CEncryptionKey>& dataKey,
                                           const std::shared_ptr<CEncryptionKey>& anonymityKey)
{
    if (dataKey)
        m_keys.data = OpenKey(*dataKey);
    if (anonymityKey)
        m_keys.anonymity = OpenKey(*anonymityKey);
}

// Changes only what this store does from now on; UpdateEncryptionSettings is the call that also
// brings the stored rows into line.
void CDBStructureSingle::SetEncryptionSettings(bool encryptAll, const std::set<int32_t>& exceptedQuestions)
{
    m_keys.encryptAll = encryptAll;
    m_keys.exceptedQuestions = exceptedQuestions;
}

// Runs `convert` on the questions in order and ends at the first one that gives false. The
// temporary index is added before the writing begins and dropped after it has ended, whether or
// not the conversion succeeded.
bool CDBStructureSingle::ConvertEach(const CQuestionnaire& questionnaire,
                                     const std::function<bool(const CQuestion&)>& convert)
{
    // Without this index each question would scan the whole table. It is only a help, so its errors are not reported.
    const IndexDefinition index{u"Conversion", {GetQuestionFieldName(), GetInterviewKey()}};
    // Looks the table up anew for each change, and does nothing on SQL Server.
    const auto changeTable = [&](auto change) {
        CString ignored;
        AttemptOperation({}, ignored, [&] {
            if (Connection().GetEngine() != DatabaseEngine::SqlServer)
                change(CADOCatalog(m_connection).GetTable(GetDataTableName()));
        });
    };

    changeTable([&](CADOTable table) { table.AppendIndex(index); });
    // One conversion for all the questions, in which each question's own nests: a failure at any question leaves the
    // rows of those before it as they were too, so that the table never holds half of a change of settings.
    const bool converted = AttemptWriting({u"CDBStructureSingle::ConvertEach"}, [&] {
        bool all = true;
        for (int i = 0; i < questionnaire.GetNbreQuestion() && all; ++i)
            all = convert(questionnaire.GetQuestion(i));
        return all;
    });
    changeTable([&](CADOTable table) { table.DeleteIndex(index.name); });
    return converted;
}

bool CDBStructureSingle::UpdateEncryptionSettings(const CQuestionnaire& questionnaire, bool encryptAll,
                                                  const std::set<int32_t>& exceptedQuestions)
{
    // Comes first because IsQuestionDataEncrypted, which picks the direction for each question
    // below, reads these settings.
    SetEncryptionSettings(encryptAll, exceptedQuestions);
    return ConvertEach(questionnaire, [&](const CQuestion& item) {
        return IsQuestionDataEncrypted(item) ? EncryptQuestionData(item) : DecryptQuestionData(item);
    });
}

bool CDBStructureSingle::EncryptQuestionData(const CQuestionnaire& questionnaire)
{
    return ConvertEach(questionnaire, [&](const CQuestion& item) {
        // A question that is not to be encrypted counts as done, and its rows stay as they are,
        // even encrypted ones.
        return !IsQuestionDataEncrypted(item) || EncryptQuestionData(item);
    });
}

bool CDBStructureSingle::EncryptQuestionData(const CQuestion& question)
{
    // Takes rows that are still clear and hold something to protect. A row with ClosedData -1, no
    // text and no number is left in the clear; a NULL ClosedData does not select a row by itself,
    // since NULL<>-1 is not true in SQL.
    const CString filter = Formatted(
        u"QuestionID = %ld AND EncryptedData IS NULL AND (ClosedData<>-1 OR DATALENGTH(OpenData)>0 OR NOT NumericData "
        u"IS NULL)",
        question.GetCodeQuestion());
    const auto encrypt = [&](const CRowset& row, bool anonymous) {
        return Encryption(m_keys, ClearValue(row), anonymous);
    };
    return AttemptWriting({u"CDBStructureSingle::EncryptQuestionData"},
                          [&] { RequireNoFailure(ConvertRows(Connection(), GetDataTableName(), filter, encrypt)); });
}

bool CDBStructureSingle::DecryptQuestionData(const CQuestion& question)
{
    // The mark in AnonymizationType survives decryption, so encrypting the row again later uses
    // the same key as before.
    const CString filter = Formatted(u"QuestionID = %ld AND NOT EncryptedData IS NULL", question.GetCodeQuestion());
    const auto decrypt = [&](const CRowset& row, bool anonymous) {
        return Decryption(m_keys, EncryptedBytes(row), anonymous);
    };
    return AttemptWriting({u"CDBStructureSingle::DecryptQuestionData"},
                          [&] { RequireNoFailure(ConvertRows(Connection(), GetDataTableName(), filter, decrypt)); });
}

// Gives an empty string when no question is anonymous. Callers have to test for that, since "IN
// ()" is not valid SQL.
CString CDBStructureSingle::AnonymousIds(const CQuestionnaire& questionnaire)
{
    CString ids;
    for (int i = 0; i < questionnaire.GetNbreQuestion(); ++i) {
        if (const CQuestion& item = questionnaire.GetQuestion(i); IsAnonymous(item))
            AppendSqlItem(ids, Formatted(u"%ld", item.GetCodeQuestion()));
    }
    return ids;
}

void CDBStructureSingle::MarkRows(const CString& questionIds, const CString& condition) const
{
    if (questionIds.IsEmpty())
        return;
    CString statement = Formatted(u"UPDATE [%s] SET [%s]=1 WHERE [%s] IN (%s)", GetDataTableName(),
                                  GetAnonymizationTypeFieldName(), GetQuestionFieldName(), questionIds);
    // The condition is appended without parentheses, so one that contains OR has to bring its own.
    if (!condition.IsEmpty())
        statement += u" AND " + condition;
    Connection().Execute(statement);
}

// Works in two steps. Rows without encrypted bytes only need the mark; rows encrypted under the
// data key are decrypted with it, encrypted again under the anonymity key and marked.
bool CDBStructureSingle::MarkAnonymizedQuestions(const CQuestionnaire& questionnaire)
{
    const CString ids = AnonymousIds(questionnaire);
    if (ids.IsEmpty())
        return true;
    const auto changeKey = [&](const CRowset& row, bool /*anonymous*/) {
        // Always the data key, because the filter below lets through only rows without the mark.
        const auto value = m_keys.Decrypt(EncryptedBytes(row), false);
        auto change = value ? Encryption(m_keys, *value, true) : std::nullopt;
        // Set in the same UPDATE as the new bytes: a mark that disagreed with them would make
        // later reads use the wrong key.
        if (change)
            change->assignments += u",AnonymizationType=1";
        return change;
    };
    return AttemptWriting({u"CDBStructureSingle::MarkAnonymizedQuestions"}, [&] {
        // Has to run before the conversion. Once marked, these rows no longer meet the second
        // filter, which would otherwise pass them to changeKey although they have no bytes to
        // decrypt.
        MarkRows(ids, u"COALESCE(DATALENGTH(EncryptedData),0)=0");
        const CString underDataKey = Formatted(u"QuestionID IN (%s) AND COALESCE(AnonymizationType,0)=0", ids);
        RequireNoFailure(ConvertRows(Connection(), GetDataTableName(), underDataKey, changeKey));
    });
}

}  // namespace velto
