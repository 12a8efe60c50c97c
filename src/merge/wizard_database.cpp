// Response lists that come from a database query.

#include <algorithm>

#include "foundation/static_tools.h"
#include "merge/chosen_objects.h"
#include "merge/merge_questionnaire_interactive.h"
#include "merge/setting_markers.h"
#include "platform/database/ado_connection.h"
#include "platform/database/sql_lexer.h"
#include "platform/numbers.h"

namespace velto {
namespace {

enum Column { kCaption, kEntryCode, kResourcePath };

constexpr char16_t kNoQuote = 0;

/// How a value is written inside a literal or a quoted name that the query leaves open at its marker.
enum class Escaping {
    DoubleClosing,    ///< The closing mark is written twice.
    AlsoBackslashes,  ///< A PostgreSQL E'...' literal, in which a backslash escapes what follows.
    None,             ///< A PostgreSQL dollar-quoted text, which ends at its tag whatever stands before it.
};

struct OpenQuote {
    CString closing;
    Escaping escaping = Escaping::DoubleClosing;
};

bool IsNameUnit(char16_t unit)
{
    return IsLetter(unit) || IsAsciiDigit(unit) || unit == u'_';
}

/// What closes the literal or name that this unit opens.
char16_t ClosingQuoteOf(char16_t unit, DatabaseEngine engine)
{
    if (unit == u'\'' || unit == u'"')
        return unit;
    // For PostgreSQL, brackets hold an expression.
    if (engine == DatabaseEngine::PostgreSql)
        return kNoQuote;
    return unit == u'[' ? u']' : unit == u'`' ? unit : kNoQuote;
}

/// The length of the "$tag$" that opens a dollar-quoted text at `at`; 0 for none.
size_t DollarTagLength(std::u16string_view sql, size_t at)
{
    // A dollar sign inside a name belongs to it, and one before a digit names a parameter.
    if (sql[at] != u'$' || (at > 0 && IsNameUnit(sql[at - 1])))
        return 0;
    size_t end = at + 1;
    if (end < sql.size() && !IsAsciiDigit(sql[end])) {
        while (end < sql.size() && IsNameUnit(sql[end]))
            ++end;
    }
    return end < sql.size() && sql[end] == u'$' ? end + 1 - at : 0;
}

bool IsEscapeLiteral(std::u16string_view sql, size_t quote)
{
    return quote > 0 && (sql[quote - 1] == u'E' || sql[quote - 1] == u'e') &&
           (quote == 1 || !IsNameUnit(sql[quote - 2]));
}

/// Behind the closing mark of the literal or name that opens at `at`; npos while it is open.
size_t EndOfQuoted(std::u16string_view sql, size_t at, char16_t closing, bool backslashEscapes)
{
    for (size_t position = at + 1; position < sql.size(); ++position) {
        if (backslashEscapes && sql[position] == u'\\')
            ++position;
        else if (sql[position] == closing && (position + 1 == sql.size() || sql[position + 1] != closing))
            return position + 1;
        else if (sql[position] == closing)
            ++position;
    }
    return std::u16string_view::npos;
}

/// The literal or quoted name in which the start of a query ends, if any.
std::optional<OpenQuote> OpenQuoteAtEnd(std::u16string_view sql, DatabaseEngine engine)
{
    const bool isPostgreSql = engine == DatabaseEngine::PostgreSql;
    constexpr size_t kOpen = std::u16string_view::npos;
    for (size_t at = 0; at < sql.size();) {
        const std::u16string_view rest = sql.substr(at);
        if (rest.starts_with(u"--") || rest.starts_with(u"/*")) {
            const std::u16string_view end = rest.front() == u'-' ? u"\n" : u"*/";
            const size_t position = rest.find(end, 2);
            at = position == rest.npos ? sql.size() : at + position + end.size();
        } else if (const size_t tagLength = isPostgreSql ? DollarTagLength(sql, at) : 0; tagLength > 0) {
            const size_t end = rest.find(rest.substr(0, tagLength), tagLength);
            if (end == rest.npos)
                return OpenQuote{CString(rest.substr(0, tagLength)), Escaping::None};
            at += end + tagLength;
        } else if (const char16_t closing = ClosingQuoteOf(rest.front(), engine); closing != kNoQuote) {
            const bool backslashEscapes = isPostgreSql && closing == u'\'' && IsEscapeLiteral(sql, at);
            at = EndOfQuoted(sql, at, closing, backslashEscapes);
            if (at == kOpen)
                return OpenQuote{CString(closing),
                                 backslashEscapes ? Escaping::AlsoBackslashes : Escaping::DoubleClosing};
        } else {
            ++at;
        }
    }
    return std::nullopt;
}

/// None when the value cannot be written there without ending it.
std::optional<CString> EscapedFor(const OpenQuote& quote, CString value)
{
    switch (quote.escaping) {
    case Escaping::None: return value.Contains(u'$') ? std::nullopt : std::optional(value);
    case Escaping::AlsoBackslashes: value.Replace(u"\\", u"\\\\"); [[fallthrough]];
    case Escaping::DoubleClosing: {
        const CString quoted = Quoted(value, quote.closing[0], quote.closing[0]);
        return quoted.Mid(1, quoted.GetLength() - 2);
    }
    }
    return std::nullopt;
}

/// False for a value that could change what the query does.
bool AppendToQuery(CString& query, const CString& value, bool isOption, DatabaseEngine engine)
{
    if (const std::optional<OpenQuote> quote = OpenQuoteAtEnd(query, engine)) {
        const std::optional<CString> escaped = EscapedFor(*quote, value);
        query += escaped.value_or(CString());
        return escaped.has_value();
    }
    // Two minus signs would open a comment.
    if (query.EndsWith(u"-") && value.StartsWith(u"-"))
        query += u' ';
    query += value;
    // Where the query expects a number, a name would compare a column with itself or another, and "WHERE code =
    // code" holds for every row. Only the template's own options may be more than numbers.
    return isOption || value.IsEmpty() || IsNumberList(value);
}

bool AppendToConnectionText(CString& text, const CString& value, bool /*isOption*/)
{
    text += value;
    return !value.Contains(u';');
}

/// The text with each chosen value put in by `append`; none when that refuses one. A marker that is the whole text
/// leaves all of it to the user, so its value is taken as it is.
template <class Append>
std::optional<CString> WithChosenValues(const CString& text, const SettingList& settings, Append append)
{
    bool accepted = true;
    CString filled = ReplaceMarkers(text, kTextMarker, [&](CString& result, const Marker& marker) {
        const CDynamicSettings* setting = FindSetting(settings, TextKeyOf(marker.body));
        const CString value = setting ? setting->GetFirstText() : CString();
        if (marker.end - marker.start == CountOf(TrimmedView(text)))
            result += value;
        else
            accepted &= append(result, value, setting && setting->options.contains(value));
    });
    return accepted ? std::optional(std::move(filled)) : std::nullopt;
}

/// No rows when a chosen value is refused. Throws CDatabaseError, and `result` then holds the rows read before the
/// failure.
void QueryRows(const CDynamicSettings& setting, const SettingList& settings, ResultSet& result)
{
    const std::optional<CString> connectionText = WithChosenValues(setting.source, settings, AppendToConnectionText);
    if (!connectionText)
        return;
    CADOConnection connection;
    connection.Open(*connectionText, true);
    const std::optional<CString> query =
        WithChosenValues(setting.sourceQuery, settings, [&](CString& sql, const CString& value, bool isOption) {
            return AppendToQuery(sql, value, isOption, connection.GetEngine());
        });
    if (query)
        connection.ExecuteNativeInto(*query, result);
}

CModaliteWork ResponseOf(const Row& row, int32_t languageId)
{
    const auto textOf = [&](int column) {
        return IsValidIndex(row, column) ? CStaticTools::VariantToString(At(row, column), true) : CString();
    };
    CModaliteWork response;
    response.SetLongCaption(languageId, textOf(kCaption));
    response.SetEntryCode(textOf(kEntryCode));
    if (const CString path = textOf(kResourcePath); IsUsableResourcePath(path))
        response.SetResourcePath(languageId, path);
    return response;
}

}  // namespace

void CMergeQuestionnaireInteractive::RunFileAndDBCustomisableSettings(SettingList& settings, int32_t languageId)
{
    for (CDynamicSettings& setting : settings) {
        if (setting.sourceKind != SettingSource::Database)
            continue;
        ResultSet result;
        try {
            QueryRows(setting, settings, result);
        } catch (const CDatabaseError&) {
            // The rows read before the failure are kept, and the other settings still get theirs.
        }
        for (const Row& row : result.rows)
            setting.responses.push_back(ResponseOf(row, languageId));
    }
}

}  // namespace velto
