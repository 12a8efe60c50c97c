#pragma once

#include <optional>
#include <vector>

#include "platform/string.h"

namespace velto {

enum class DatabaseEngine;

/// A piece of the SQL that the library writes, which is in SQL Server's notation.
struct SqlToken {
    enum class Kind {
        Space,  ///< Also a comment.
        Word,   ///< A keyword, a bare name or a number.
        Name,   ///< [name]
        Text,   ///< 'text', N'text' or "text"
        Bytes,  ///< 0x and hexadecimal digits
        Symbol,
    };

    bool IsWord(std::u16string_view word) const { return kind == Kind::Word && EqualsNoCase(value, word); }
    bool IsSymbol(char16_t symbol) const { return kind == Kind::Symbol && value[0] == symbol; }

    Kind kind;
    CString value;  ///< Without its quotes, brackets or prefix.
};

/// Throws CDatabaseError for a quote that is not closed.
std::vector<SqlToken> LexSql(std::u16string_view sql);

/// A stretch of a statement in an engine's own dialect that the engine reads as one quoted or commented piece.
/// Positions are in UTF-16 units; the content lies between the delimiters.
struct NativeSqlSpan {
    enum class Kind {
        Comment,      ///< -- up to the line's end, or /* */, which nest on PostgreSQL and SQL Server
        Name,         ///< "name"; [name] on SQLite and SQL Server; `name` on SQLite; U&"name" on PostgreSQL
        Text,         ///< 'text', in which '' stands for a quote, with or without a letter before it
        EscapedText,  ///< PostgreSQL's E'text', in which a backslash also escapes the unit after it
        DollarText,   ///< PostgreSQL's $tag$text$tag$, in which nothing is escaped
        UnicodeText,  ///< PostgreSQL's U&'text', whose escape character the statement may choose
        Bits,         ///< X'hex' on both engines and B'bits' on PostgreSQL, which end at the first quote
    };

    bool operator==(const NativeSqlSpan&) const = default;

    Kind kind;
    int begin;
    int contentBegin;
    int contentEnd;
    int end;
};

/// How an engine reads the quotes of a statement on one connection.
struct SqlReading {
    // Implicit: most readers need only the engine.
    SqlReading(DatabaseEngine engine, bool escapesInPlainText = false)
        : engine(engine), escapesInPlainText(escapesInPlainText)
    {}

    DatabaseEngine engine;
    /// PostgreSQL while its standard_conforming_strings is off: a backslash escapes the unit after it in a plain
    /// 'text' too, which then reads as E'text'.
    bool escapesInPlainText;
};

/// The quoted and commented stretches of a statement, in order, as the engine reads them; what lies between them is
/// words, numbers, parameters, symbols, blanks and separators. A stretch that is not closed runs to the end.
std::vector<NativeSqlSpan> FindNativeSqlSpans(std::u16string_view sql, const SqlReading& reading);

/// The name, when the text is nothing but one name, bare or in brackets.
std::optional<CString> SingleSqlName(std::u16string_view sql);

/// Takes the quoted piece at the front of `rest`, in which a doubled `closing` stands for itself. When the piece is
/// not closed, there is no result and `rest` stays.
std::optional<CString> TakeQuoted(std::u16string_view& rest, char16_t closing);
/// The reverse of TakeQuoted.
CString Quoted(std::u16string_view text, char16_t opening, char16_t closing);

/// [name], and N'text': what the library's own SQL takes for any name or text.
inline CString SqlName(std::u16string_view name)
{
    return Quoted(name, u'[', u']');
}
inline CString SqlText(std::u16string_view text)
{
    return u'N' + Quoted(text, u'\'', u'\'');
}

/// Adds an item to a list of SQL.
void AppendSqlItem(CString& list, std::u16string_view item, std::u16string_view separator = u",");
/// [a],[b]
CString SqlNames(const std::vector<CString>& names);

}  // namespace velto
