// Response lists that come from a database query.

#include <algorithm>

#include "foundation/static_tools.h"
#include "merge/chosen_objects.h"
#include "merge/merge_questionnaire_interactive.h"
#include "merge/setting_markers.h"
#include "platform/database/ado_connection.h"
#include "platform/database/sql_lexer.h"

namespace velto {
namespace {

enum Column { kCaption, kEntryCode, kResourcePath };

constexpr char16_t kNoQuote = 0;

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

/// What closes the literal or name in which the start of a query ends.
char16_t PendingQuoteOf(std::u16string_view sql, DatabaseEngine engine)
{
    while (!sql.empty()) {
        if (const char16_t closing = ClosingQuoteOf(sql.front(), engine); closing != kNoQuote) {
            if (!TakeQuoted(sql, closing))
                return closing;
        } else if (sql.starts_with(u"--") || sql.starts_with(u"/*")) {
            const std::u16string_view end = sql.front() == u'-' ? u"\n" : u"*/";
            const size_t position = sql.find(end, 2);
            sql.remove_prefix(position == sql.npos ? sql.size() : position + end.size());
        } else {
            sql.remove_prefix(1);
        }
    }
    return kNoQuote;
}

bool IsNumberOrPlainName(const CString& value)
{
    const std::u16string_view magnitude = value.View().substr(value.StartsWith(u"-") ? 1 : 0);
    const bool isNumber = std::ranges::any_of(magnitude, IsAsciiDigit) && std::ranges::count(magnitude, u'.') <= 1 &&
                          magnitude.find_first_not_of(u"0123456789.") == magnitude.npos;
    const auto isNameUnit = [](char16_t unit) { return IsLetter(unit) || IsAsciiDigit(unit) || unit == u'_'; };
    return isNumber || (!value.IsEmpty() && std::ranges::all_of(value, isNameUnit));
}

/// False for a value that could change what the query does.
bool AppendToQuery(CString& query, const CString& value, bool isOption, DatabaseEngine engine)
{
    if (const char16_t closing = PendingQuoteOf(query, engine); closing != kNoQuote) {
        const CString quoted = Quoted(value, closing, closing);
        query += quoted.Mid(1, quoted.GetLength() - 2);
        return true;
    }
    // Two minus signs would open a comment.
    if (query.EndsWith(u"-") && value.StartsWith(u"-"))
        query += u' ';
    query += value;
    return isOption || IsNumberOrPlainName(value);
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

/// No rows when a chosen value is refused. Throws CDatabaseError.
std::vector<Row> QueryRows(const CDynamicSettings& setting, const SettingList& settings)
{
    const std::optional<CString> connectionText = WithChosenValues(setting.source, settings, AppendToConnectionText);
    if (!connectionText)
        return {};
    CADOConnection connection;
    connection.Open(*connectionText, true);
    const std::optional<CString> query =
        WithChosenValues(setting.sourceQuery, settings, [&](CString& sql, const CString& value, bool isOption) {
            return AppendToQuery(sql, value, isOption, connection.GetEngine());
        });
    return query ? connection.ExecuteNative(*query).rows : std::vector<Row>();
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
        try {
            for (const Row& row : QueryRows(setting, settings))
                setting.responses.push_back(ResponseOf(row, languageId));
        } catch (const CDatabaseError&) {
            // The list stays as it was, and the other settings still get theirs.
        }
    }
}

}  // namespace velto
