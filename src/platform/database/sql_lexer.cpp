#include "platform/database/sql_lexer.h"

#include <algorithm>

#include "platform/database/database_error.h"

namespace velto {
namespace {

using Kind = SqlToken::Kind;

bool IsWordUnit(char16_t unit)
{
    return IsAsciiDigit(unit) || IsLetter(unit) || unit == u'_' || unit == u'@';
}

CString TakeWhile(std::u16string_view& rest, bool (*belongs)(char16_t))
{
    const std::u16string_view taken(rest.begin(), std::find_if_not(rest.begin(), rest.end(), belongs));
    rest.remove_prefix(taken.size());
    return taken;
}

SqlToken TakeQuotedToken(std::u16string_view& rest, Kind kind, char16_t closing)
{
    std::optional<CString> value = TakeQuoted(rest, closing);
    if (!value)
        throw CDatabaseError(CDatabaseError::Code::Failed, u"Unclosed quotation mark in the statement.");
    return {kind, std::move(*value)};
}

SqlToken TakeComment(std::u16string_view& rest, std::u16string_view end)
{
    const size_t position = rest.find(end, 2);
    rest.remove_prefix(position == rest.npos ? rest.size() : position + end.size());
    return {Kind::Space, u" "};
}

SqlToken TakeToken(std::u16string_view& rest)
{
    if (rest.starts_with(u"N'"))
        rest.remove_prefix(1);
    const char16_t first = rest.front();
    if (first == u'\'' || first == u'"')
        return TakeQuotedToken(rest, Kind::Text, first);
    if (first == u'[')
        return TakeQuotedToken(rest, Kind::Name, u']');
    if (rest.starts_with(u"--"))
        return TakeComment(rest, u"\n");
    if (rest.starts_with(u"/*"))
        return TakeComment(rest, u"*/");
    if (rest.starts_with(u"0x"))
        return {Kind::Bytes, TakeWhile(rest, IsWordUnit).Mid(2)};
    if (IsWordUnit(first))
        return {Kind::Word, TakeWhile(rest, IsWordUnit)};
    if (IsSpace(first))
        return {Kind::Space, TakeWhile(rest, IsSpace)};
    rest.remove_prefix(1);
    return {Kind::Symbol, CString(first)};
}

}  // namespace

std::vector<SqlToken> LexSql(std::u16string_view sql)
{
    std::vector<SqlToken> tokens;
    while (!sql.empty())
        tokens.push_back(TakeToken(sql));
    return tokens;
}

std::optional<CString> SingleSqlName(std::u16string_view sql)
{
    const std::vector<SqlToken> tokens = LexSql(TrimmedView(sql));
    if (tokens.size() != 1 || (tokens[0].kind != Kind::Word && tokens[0].kind != Kind::Name))
        return std::nullopt;
    return tokens[0].value;
}

std::optional<CString> TakeQuoted(std::u16string_view& rest, char16_t closing)
{
    CString value;
    for (size_t start = 1;;) {
        const size_t end = rest.find(closing, start);
        if (end == rest.npos)
            return std::nullopt;
        value += rest.substr(start, end - start);
        if (end + 1 == rest.size() || rest[end + 1] != closing) {
            rest.remove_prefix(end + 1);
            return value;
        }
        value += closing;
        start = end + 2;
    }
}

CString Quoted(std::u16string_view text, char16_t opening, char16_t closing)
{
    CString quoted(opening);
    for (const char16_t unit : text) {
        if (unit == closing)
            quoted += unit;
        quoted += unit;
    }
    quoted += closing;
    return quoted;
}

void AppendSqlItem(CString& list, std::u16string_view item, std::u16string_view separator)
{
    if (!list.IsEmpty())
        list += separator;
    list += item;
}

CString SqlNames(const std::vector<CString>& names)
{
    CString list;
    for (const CString& name : names)
        AppendSqlItem(list, SqlName(name));
    return list;
}

}  // namespace velto
