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

/// How a value is written inside a literal or a quoted name that the query leaves open at its marker.
enum class Escaping {
    DoubleClosing,    ///< The closing mark is written twice.
    AlsoBackslashes,  ///< A PostgreSQL E'...' literal, in which a backslash escapes what follows.
    None,             ///< A PostgreSQL dollar-quoted text, which ends at its tag whatever stands before it.
    Refused,          ///< An E'...' literal whose last backslash would escape the value's first unit.
    HexDigitsOnly,    ///< Bits or bytes, in which nothing escapes and a quote ends the literal.
};

constexpr std::u16string_view kHexDigits = u"0123456789abcdefABCDEF";

struct OpenQuote {
    CString closing;
    Escaping escaping = Escaping::DoubleClosing;
};

/// The literal or quoted name in which the start of a query ends, if any, as the engine reads the query: a quote in a
/// comment, a name or a parameter opens nothing.
std::optional<OpenQuote> OpenQuoteAtEnd(std::u16string_view sql, const SqlReading& reading)
{
    using Kind = NativeSqlSpan::Kind;
    const std::vector<NativeSqlSpan> spans = FindNativeSqlSpans(sql, reading);
    const int end = CountOf(sql);
    if (spans.empty() || spans.back().contentEnd != end || spans.back().end != end)
        return std::nullopt;
    const NativeSqlSpan& open = spans.back();
    const std::u16string_view opening = sql.substr(open.begin, open.contentBegin - open.begin);
    switch (open.kind) {
    case Kind::Comment: return std::nullopt;
    case Kind::Name:
        return OpenQuote{opening.back() == u'[' ? CString(u"]") : CString(opening.back()), Escaping::DoubleClosing};
    case Kind::Text:
    case Kind::UnicodeText: return OpenQuote{CString(u"'"), Escaping::DoubleClosing};
    case Kind::EscapedText: {
        const std::u16string_view content = sql.substr(open.contentBegin);
        const size_t backslashes = content.size() - std::min(content.size(), content.find_last_not_of(u'\\') + 1);
        return OpenQuote{CString(u"'"), backslashes % 2 == 1 ? Escaping::Refused : Escaping::AlsoBackslashes};
    }
    case Kind::DollarText: return OpenQuote{CString(opening), Escaping::None};
    case Kind::Bits: return OpenQuote{CString(u"'"), Escaping::HexDigitsOnly};
    }
    return std::nullopt;
}

/// None when the value cannot be written there without ending it.
std::optional<CString> EscapedFor(const OpenQuote& quote, CString value)
{
    switch (quote.escaping) {
    case Escaping::Refused: return std::nullopt;
    case Escaping::HexDigitsOnly:
        if (std::ranges::all_of(value, [](char16_t unit) { return kHexDigits.find(unit) != kHexDigits.npos; }))
            return value;
        return std::nullopt;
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
bool AppendToQuery(CString& query, const CString& value, bool isOption, const SqlReading& reading)
{
    if (const std::optional<OpenQuote> quote = OpenQuoteAtEnd(query, reading)) {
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
    const SqlReading reading = connection.GetSqlReading();
    const std::optional<CString> query =
        WithChosenValues(setting.sourceQuery, settings, [&](CString& sql, const CString& value, bool isOption) {
            return AppendToQuery(sql, value, isOption, reading);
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
