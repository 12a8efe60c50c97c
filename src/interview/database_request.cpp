// Sending an author's SQL to an outside database, and the routing that does nothing else.

#include "interview/database_request.h"

#include <algorithm>

#include "model/question.h"
#include "platform/database/ado_connection.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"
#include "web-pages/masque_ajax_impact.h"

namespace velto {
namespace {

/// Whether outside text could add an item to a connection text, cut it short, or name another file.
bool ChangesConnection(const CString& part)
{
    // A part such as "sales" passes, while "sales;Mode=1" does not, because of its semicolon and
    // equals sign.
    return part.FindOneOf(u";={}'\"/\\") >= 0 || part.Contains(u'\0') || part.Contains(u"..");
}

}  // namespace

// A refused request throws before any connection is opened. Refusals, and statements that cannot
// be written for the engine, use the same exception type, so callers need one handler.
ResultSet CMasqueSaisie::DatabaseRequest::Run(size_t mostRows) const
{
    if (!refusal.IsEmpty())
        throw CDatabaseError(CDatabaseError::Code::Failed, refusal);
    CADOConnection database;
    database.Open(connection);
    CString sql;
    // The final SQL can be written only after Open, because how the engine reads SQL is asked of
    // the open connection.
    if (CString why; !statement.ToSql(database.GetSqlReading(), sql, why))
        throw CDatabaseError(CDatabaseError::Code::Failed, why);
    return database.ExecuteNative(sql, {}, mostRows);
}

// Translates both texts for the entry at the given position without contacting the database. A
// refusal is recorded in the request and not thrown here, so it surfaces in Run, inside the
// callers' try blocks.
CMasqueSaisie::DatabaseRequest CMasqueSaisie::MakeDatabaseRequest(int position, const CString& connection,
                                                                  TextTarget connectionTarget,
                                                                  const CString& query) const
{
    const CMixedText mixedQuery = TranslateMixed(CMixedText(query), {.position = position, .target = TextTarget::Sql});
    const CMixedText mixedConnection = TranslateWithResourcePaths(connection, position, connectionTarget);

    // The values are given in the order of the struct's fields: connection, query, statement,
    // refusal. Reordering the fields would mix up the two texts.
    DatabaseRequest request{
        mixedConnection.Escaped(connectionTarget), mixedQuery.Escaped(TextTarget::Sql), mixedQuery, {}};
    // Only inserted parts are tested, so the author's own connection text may contain semicolons
    // and equals signs.
    if (std::ranges::any_of(mixedConnection.OutsideParts(), ChangesConnection))
        request.refusal = u"A value inserted into the connection text holds characters that are not allowed there.";
    return request;
}

// This routing keeps its connection text in the value-if-true and its statement in the
// value-if-false. Returns false if queries are switched off, in which case nothing is reported, or
// if the statement fails.
bool CMasqueSaisie::IntegrerStartQuery(int position, const CFiltre& routing, CMasqueAjaxImpact* impact)
{
    if (!m_execQuery)
        return false;
    const DatabaseRequest request =
        MakeDatabaseRequest(position, routing.GetValueIfTrue(), TextTarget::Sql, routing.GetValueIfFalse());
    try {
        // The routing only sends the statement, and its rows are never read.
        request.Run(0);
    } catch (const CDatabaseError& error) {
        CString place;
        // The question's shortcut is added to the message if the question is found; otherwise the
        // message simply omits the place.
        if (const CQuestion* question = nullptr;
            m_questionnaire->FindQuestionById(routing.GetCodeQuestionDepart(), question))
            place = Formatted(u" for question '%s'", question->GetShortcut());
        m_lastError = Trimmed(
            Formatted(u"Error while executing query \"%s\"%s: %s", request.query, place, error.GetDescription()));
        SendODBCErrorStartQueryToDebug(m_lastError, request.query);
        // The page gets a fixed text, while the query and the database's own message go to
        // m_lastError and the debugger.
        if (impact)
            impact->AddExecuteSQLQuery(u"Error while executing the SQL query");
        return false;
    }
    if (impact)
        impact->AddExecuteSQLQuery({});
    return true;
}

}  // namespace velto
