// Answers that come from a database.

#include <optional>

#include "foundation/static_tools.h"
#include "interview/database_request.h"
#include "interview/masque_saisie.h"
#include "interview/response_names.h"
#include "model/question.h"
#include "platform/database/database_error.h"
#include "platform/encoding.h"
#include "platform/numbers.h"
#include "questionnaire/questionnaire.h"

namespace velto {
namespace {

using Values = std::vector<std::string>;

// These two characters separate rows and fields in the log text alone. The values themselves are
// kept as separate elements of the list.
constexpr char16_t kLogRowSeparator = u'\f';
constexpr char16_t kLogFieldSeparator = u'\v';

bool IsOpenTable(const CQuestion& question)
{
    return question.EstOuverte() && question.IsTableau();
}

// Decides both how many rows RunImportQuery asks for and whether ClosedAnswer stops after the
// first value. Multiple questions and open tables are among those that read every row.
bool TakesOneValue(const CQuestion& question)
{
    if (question.EstAModalite())
        return !question.EstMultiple();
    return question.EstNumeriqueLibre() || question.EstDate() || (question.EstOuverte() && !question.IsTableau());
}

/// Appends the fields that the question can use, and gives them as a text for the log.
CString ReadValues(const ResultSet& result, const CQuestion& question, Values& values)
{
    CString log;
    for (const Row& row : result.rows) {
        if (!log.IsEmpty())
            log += kLogRowSeparator;
        // Questions other than open tables use the first field of each row. From the rows (a, b)
        // and (c, d), an open table gets a, b, c, d and the others get a, c.
        for (size_t field = 0; field < row.size() && (field == 0 || IsOpenTable(question)); ++field) {
            const CString value = CStaticTools::VariantToString(row[field], false);
            values.push_back(ToUtf8(value));
            log += field == 0 ? value : kLogFieldSeparator + value;
        }
    }
    return log;
}

// Gives no value when nothing matches, which ClosedAnswer treats as a value to leave out.
std::optional<int32_t> FindResponse(const CResponseNames& names, ClosedImportType type, const CString& value,
                                    int32_t languageId)
{
    switch (type) {
    case ClosedImportType::ByCaption: return names.FindByCaption(value, languageId);
    case ClosedImportType::ByPosition: return names.FindByPosition(CStaticTools::ToLong(value));
    case ClosedImportType::ByEntryCode: return names.FindByEntryCodeValue(value);
    }
    return std::nullopt;
}

CString ClosedAnswer(const CQuestion& question, const Values& values, int32_t languageId)
{
    const CResponseNames names(question);
    std::vector<int32_t> ids;
    for (const std::string& value : values) {
        // A value that matches no response is dropped without an error, so the answer can hold
        // fewer ids than there were values, or none. For a question that takes one value, the loop
        // ends after the first even if that one did not match.
        if (const auto id = FindResponse(names, question.GetClosedImportationType(), FromUtf8(value), languageId))
            ids.push_back(*id);
        // The values may be those that a multiple question read with the same query.
        if (TakesOneValue(question))
            break;
    }
    CString answer;
    CStaticTools::WriteTokensLong(answer, u';', ids);
    return answer;
}

// Needs at least one value, which AnswerFrom ensures. Rows and fields end up in one flat sequence,
// so (a, b) and (c, d) become a|b|c|d and the row boundaries are not kept.
CString TableAnswer(const Values& values)
{
    std::string answer = values.front();
    for (size_t index = 1; index < values.size(); ++index)
        answer += '|' + values[index];
    return FromUtf8(answer);
}

// Turns the values into the stored form for the question's type. An empty result means that there
// were no values or that none suited the question.
CString AnswerFrom(const Values& values, const CQuestion& question, int32_t languageId)
{
    if (values.empty())
        return {};
    if (question.EstAModalite())
        return ClosedAnswer(question, values, languageId);
    if (IsOpenTable(question))
        return TableAnswer(values);

    // From here on the question takes a single value, and further values in the list are ignored.
    const CString first = FromUtf8(values.front());
    double number = 0;
    // A number is checked but stored as the text that was read, not as the converted double. Open
    // text is taken without a check.
    if (question.EstOuverte() || (question.EstNumeriqueLibre() && CStaticTools::EstDouble(first, number, false)))
        return first;
    if (question.EstDate() &&
        (VarDateFromStr(first, LOCALE_USER_DEFAULT, 0, &number) || CStaticTools::EstDouble(first, number, true)))
        return DoubleText(number);
    return {};
}

}  // namespace

// Returns true when there is nothing to import, too; false means that the query was tried and
// failed.
bool CMasqueSaisie::DoODBCImport(int position)
{
    const CQuestion* question = GetQuestionParNroReponse(position);
    if (!question || question->GetTypeImportation() != ImportType::Database || !m_execQuery || !question->IsQuestion())
        return true;
    return ImportFromDatabase(position, *question);
}

bool CMasqueSaisie::ImportFromDatabase(int position, const CQuestion& question)
{
    // Like the plain target this one changes no text, but it follows an answer's dots and separators through a script.
    const DatabaseRequest request = MakeDatabaseRequest(position, question.GetBaseImportation(),
                                                        TextTarget::ProgramArgument, question.GetChaineImportation());
    CallTexts values;
    // The result of an earlier run is looked up first, by the translated connection and query
    // texts, and the database is contacted only if there is none. Two questions whose texts
    // translate alike therefore share one run.
    const bool succeeded =
        FindRunQuery(request.connection, request.query, values) || RunImportQuery(position, question, request, values);

    CReponse& entry = m_entries.Edit(position);
    // This is reached after a failure as well. The answer is then made from an empty list of
    // values, so it becomes empty and an earlier answer does not remain.
    entry.SetReponse(AnswerFrom(values, question, m_questionnaire->GetDefaultLanguageId()), m_modified);
    entry.SetTypeReponse(EntryState::AskAgain);
    if (question.IsInvisibleWhenImported())
        entry.SetVisible(false);
    return succeeded;
}

// Runs the query, logs the outcome and fills the values. A database error does not leave this
// method as an exception: it goes to m_lastError, the debugger and the log, and the caller gets
// false.
bool CMasqueSaisie::RunImportQuery(int position, const CQuestion& question, const DatabaseRequest& request,
                                   CallTexts& values)
{
    const CString title = Formatted(u"Intvw %ld - ODBC Import for response %ld", m_seed, position);
    CString valuesText;
    try {
        // The rows that a question cannot use are not read, so that a large table costs no more than a small one
        // where the engine hands rows over one at a time (PostgreSQL's driver does so only for a cursor).
        valuesText = ReadValues(request.Run(TakesOneValue(question) ? 1 : kEveryRow), question, values);
    } catch (const CDatabaseError& error) {
        m_lastError = error.GetDescription();
        SendODBCErrorImportToDebug(m_lastError, request.query);
        WriteToFullLog(title, Formatted(u"\r\nError: %s", m_lastError));
        return false;
    }
    // The password is taken out of the connection text before it is written to the log.
    WriteToFullLog(
        title, Formatted(u"DB: %s\r\nQuery: %s\r\nValues: %s", CStaticTools::RemovePasswordFromDSN(request.connection),
                         request.query, valuesText));
    // Reached after success only, so a failed query is not remembered and the next import with the
    // same texts tries it again.
    AddRunQuery(request.connection, request.query, values);
    return true;
}

}  // namespace velto
