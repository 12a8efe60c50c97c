/*
 * Cuts SQL into pieces in two independent ways. LexSql turns the library's own notation into
 * tokens with decoded values: TakeToken picks a reader by the units at the front of a view and
 * shortens the view, until it is empty. FindNativeSqlSpans decodes nothing and reports positions
 * in a statement written in an engine's dialect: NativeSqlReader moves an index over it, asks
 * SpanAt for a quoted or commented stretch and, where there is none, PlainEnd for how far to skip.
 * TakeQuoted and Quoted keep the rule of doubled closing units for the library's notation.
 */
#include "platform/database/sql_lexer.h"

#include <algorithm>

#include "platform/database/database_error.h"
#include "platform/database/driver.h"

namespace velto {
namespace {

using Kind = SqlToken::Kind;

// With `@` included, @@IDENTITY is one word. A point is not, so 1.5 becomes the word 1, the symbol
// `.` and the word 5.
bool IsWordUnit(char16_t unit)
{
    return IsAsciiDigit(unit) || IsLetter(unit) || unit == u'_' || unit == u'@';
}

CString TakeWhile(std::u16string_view& rest, bool (*belongs)(char16_t))
{
    // The view points into the statement, not into `rest`, so it stays valid when `rest` is
    // shortened next.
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
    // Has to come before the test for words, since N is a word unit itself. Only the N goes; the
    // quote stays at the front for the branch below.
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
    // Also ahead of the test for words, which would accept the leading 0. 0x4A1B gives the value
    // 4A1B. The digits are not checked for being hexadecimal.
    if (rest.starts_with(u"0x"))
        return {Kind::Bytes, TakeWhile(rest, IsWordUnit).Mid(2)};
    if (IsWordUnit(first))
        return {Kind::Word, TakeWhile(rest, IsWordUnit)};
    if (IsSpace(first))
        return {Kind::Space, TakeWhile(rest, IsSpace)};
    // Whatever is left goes one unit at a time, so each call shortens `rest` and LexSql comes to
    // an end.
    rest.remove_prefix(1);
    return {Kind::Symbol, CString(first)};
}

/// Reads a statement in an engine's own dialect far enough to find its quoted and commented stretches.
class NativeSqlReader {
public:
    // The reader keeps a view, so the statement has to outlive it. m_escapesInPlainText is
    // computed from m_isPostgreSql and therefore has to stay declared after it.
    NativeSqlReader(std::u16string_view sql, const SqlReading& reading)
        : m_sql(sql),
          m_isPostgreSql(reading.engine == DatabaseEngine::PostgreSql),
          m_isSqlite(reading.engine == DatabaseEngine::Sqlite),
          m_escapesInPlainText(m_isPostgreSql && reading.escapesInPlainText)
    {}

    std::vector<NativeSqlSpan> Read()
    {
        std::vector<NativeSqlSpan> spans;
        // PostgreSQL goes on with a literal after blanks that hold a line break, and comments to the line's end among
        // them: the quote there opens no literal of its own, but goes on with the one before, read as it was.
        std::optional<Kind> goesOn;
        bool hasLineBreak = false;
        for (size_t at = 0; at < m_sql.size();) {
            const char16_t unit = m_sql[at];
            // In `E'a'`, a line break and `'b\'c'`, the second piece has no E but is still read
            // with backslash escapes, so its middle quote does not close it. `goesOn` stays set
            // for a third piece, which needs a line break of its own.
            if (goesOn && hasLineBreak && unit == u'\'') {
                spans.push_back(*goesOn == Kind::Bits
                                    ? BitsSpan(at, 1)
                                    : QuotedSpan(*goesOn, at, 1, u'\'', *goesOn == Kind::EscapedText));
                at = spans.back().end;
                hasLineBreak = false;
            } else if (std::optional<NativeSqlSpan> span = SpanAt(at)) {
                spans.push_back(*span);
                at = span->end;
                if (span->kind != Kind::Comment || m_sql[span->begin + 1] != u'-') {
                    const bool isLiteral =
                        span->kind != Kind::Name && span->kind != Kind::Comment && span->kind != Kind::DollarText;
                    // Only an unclosed piece has its content end where the span ends, and nothing
                    // can go on from that.
                    goesOn = m_isPostgreSql && isLiteral && span->contentEnd < span->end ? span->kind
                                                                                         : std::optional<Kind>();
                    hasLineBreak = false;
                }
            } else {
                if (unit == u'\n' || unit == u'\r')
                    hasLineBreak = true;
                else if (unit != u' ' && unit != u'\t' && unit != u'\f' && unit != u'\v')
                    goesOn.reset();
                at = PlainEnd(at);
            }
        }
        return spans;
    }

private:
    using Kind = NativeSqlSpan::Kind;

    // Gives a zero unit past the end, so that looking one unit ahead needs no check of the bounds.
    char16_t At(size_t at) const { return at < m_sql.size() ? m_sql[at] : u'\0'; }
    bool StartsWith(size_t at, std::u16string_view text) const { return m_sql.substr(at).starts_with(text); }

    /// Units that continue a bare name; on both engines `$` and every unit past ASCII do.
    static bool ContinuesName(char16_t unit)
    {
        return IsAsciiLetter(unit) || IsAsciiDigit(unit) || unit == u'_' || unit == u'$' || unit >= 0x80;
    }
    static bool StartsName(char16_t unit) { return IsAsciiLetter(unit) || unit == u'_' || unit >= 0x80; }

    // Expects `at` at the start of a piece, never inside a name, because it takes an X, B, E or U
    // before a quote for a prefix. Read ensures this by skipping whole names with PlainEnd.
    std::optional<NativeSqlSpan> SpanAt(size_t at) const
    {
        const char16_t unit = m_sql[at];
        if (StartsWith(at, u"--"))
            return Span(Kind::Comment, at, 2, LineEnd(at + 2), 0);
        if (StartsWith(at, u"/*"))
            return CommentSpan(at);
        if (unit == u'\'')
            return m_escapesInPlainText ? QuotedSpan(Kind::EscapedText, at, 1, u'\'', true)
                                        : QuotedSpan(Kind::Text, at, 1, u'\'', false);
        // Bits and bytes end at their first quote on both engines: a quote doubled there ends one literal and opens
        // another.
        if ((unit == u'X' || unit == u'x' || (m_isPostgreSql && (unit == u'B' || unit == u'b'))) && At(at + 1) == u'\'')
            return BitsSpan(at, 2);
        if (unit == u'"')
            return QuotedSpan(Kind::Name, at, 1, u'"', false);
        if (unit == u'[' && !m_isPostgreSql)
            return QuotedSpan(Kind::Name, at, 1, u']', false);
        if (unit == u'`' && m_isSqlite)
            return QuotedSpan(Kind::Name, at, 1, u'`', false);
        if (!m_isPostgreSql)
            return std::nullopt;
        if ((unit == u'E' || unit == u'e') && At(at + 1) == u'\'')
            return QuotedSpan(Kind::EscapedText, at, 2, u'\'', true);
        // The opening is three units long: the letter, `&` and the quote. Backslashes do not hide
        // a quote here; only doubling does.
        if ((unit == u'U' || unit == u'u') && StartsWith(at + 1, u"&'"))
            return QuotedSpan(Kind::UnicodeText, at, 3, u'\'', false);
        if ((unit == u'U' || unit == u'u') && StartsWith(at + 1, u"&\""))
            return QuotedSpan(Kind::Name, at, 3, u'"', false);
        if (unit == u'$')
            return DollarSpan(at);
        return std::nullopt;
    }

    /// The end of the blanks, symbols, number or bare name at `at`, which is none of the spans.
    size_t PlainEnd(size_t at) const
    {
        // Tested before names and numbers, since a parameter can run on through units that would
        // end either of them.
        if (m_isSqlite && ContinuesName(At(at + 1)) &&
            std::u16string_view(u"$@:#").find(m_sql[at]) != std::u16string_view::npos)
            return SqliteParameterEnd(at);
        if (StartsName(m_sql[at]) || (m_sql[at] == u'$' && IsAsciiDigit(At(at + 1)))) {
            // A name swallows a quote's prefix letter or a `$` that would otherwise open a span.
            ++at;
            while (at < m_sql.size() && ContinuesName(m_sql[at]))
                ++at;
            return at;
        }
        // A number stops before a letter, so in `1X'41'` the X is looked at next and opens a Bits
        // span.
        if (IsAsciiDigit(m_sql[at])) {
            while (at < m_sql.size() && (IsAsciiDigit(m_sql[at]) || m_sql[at] == u'.'))
                ++at;
            return at;
        }
        return at + 1;
    }

    /// SQLite's $name, @name, :name and #name also take `::` and one pair of brackets in which anything but a blank
    /// goes, so a quote or a comment's opening there opens nothing.
    size_t SqliteParameterEnd(size_t at) const
    {
        for (++at; at < m_sql.size(); ++at) {
            if (StartsWith(at, u"::")) {
                ++at;
            } else if (m_sql[at] == u'(') {
                // In `$a::b('c)` the quote is passed over and the parameter ends behind the
                // bracket. A blank ends it too and is skipped with it; without either, the result
                // is held to the statement's size.
                while (at < m_sql.size() && m_sql[at] != u')' && !IsSpace(m_sql[at]))
                    ++at;
                return std::min(at + 1, m_sql.size());
            } else if (!ContinuesName(m_sql[at])) {
                return at;
            }
        }
        return at;
    }

    // `closing` is the length of the closing delimiter. It is 0 for an unclosed stretch and for a
    // `--` comment, which makes contentEnd equal to end.
    static NativeSqlSpan Span(Kind kind, size_t begin, size_t opening, size_t contentEnd, size_t closing)
    {
        return {kind, static_cast<int>(begin), static_cast<int>(begin + opening), static_cast<int>(contentEnd),
                static_cast<int>(contentEnd + closing)};
    }

    size_t LineEnd(size_t at) const
    {
        // Gives the position of the line break itself, which leaves it outside the comment for
        // Read to see.
        const size_t end = m_sql.find_first_of(m_isPostgreSql ? u"\r\n" : u"\n", at);
        return end == m_sql.npos ? m_sql.size() : end;
    }

    NativeSqlSpan CommentSpan(size_t begin) const
    {
        const bool nests = !m_isSqlite;
        int depth = 1;
        for (size_t at = begin + 2; at < m_sql.size(); ++at) {
            if (nests && StartsWith(at, u"/*")) {
                ++depth;
                ++at;
            } else if (StartsWith(at, u"*/")) {
                if (--depth == 0)
                    return Span(Kind::Comment, begin, 2, at, 2);
                ++at;
            }
        }
        return Span(Kind::Comment, begin, 2, m_sql.size(), 0);
    }

    /// A quoted stretch in which the closing unit doubled stands for itself and, where `backslashEscapes`, a
    /// backslash takes the unit after it.
    NativeSqlSpan QuotedSpan(Kind kind, size_t begin, size_t opening, char16_t closing, bool backslashEscapes) const
    {
        // The content is left raw: `'it''s'` gives content from 1 to 6 and the end at 7, with both
        // inner quotes still in it.
        for (size_t at = begin + opening; at < m_sql.size(); ++at) {
            if (backslashEscapes && m_sql[at] == u'\\') {
                ++at;
            } else if (m_sql[at] == closing) {
                // SQLite reads no escape in [name]: its first ] ends it.
                if (At(at + 1) != closing || (closing == u']' && m_isSqlite))
                    return Span(kind, begin, opening, at, 1);
                ++at;
            }
        }
        return Span(kind, begin, opening, m_sql.size(), 0);
    }

    NativeSqlSpan BitsSpan(size_t begin, size_t opening) const
    {
        const size_t closing = m_sql.find(u'\'', begin + opening);
        return closing == m_sql.npos ? Span(Kind::Bits, begin, opening, m_sql.size(), 0)
                                     : Span(Kind::Bits, begin, opening, closing, 1);
    }

    std::optional<NativeSqlSpan> DollarSpan(size_t begin) const
    {
        size_t tagEnd = begin + 1;
        // A tag may be empty, as in `$$`, but may not start with a digit. ContinuesName accepts
        // `$`, so the loop has to stop at it explicitly.
        if (StartsName(At(tagEnd))) {
            while (tagEnd < m_sql.size() && ContinuesName(m_sql[tagEnd]) && m_sql[tagEnd] != u'$')
                ++tagEnd;
        }
        if (At(tagEnd) != u'$')
            return std::nullopt;
        const std::u16string_view tag = m_sql.substr(begin, tagEnd + 1 - begin);
        // The tag includes both of its `$`, so `$g$` inside `$f$a$g$b$f$` closes nothing: the
        // content runs from 3 to 8.
        const size_t closing = m_sql.find(tag, tagEnd + 1);
        if (closing == m_sql.npos)
            return Span(Kind::DollarText, begin, tag.size(), m_sql.size(), 0);
        return Span(Kind::DollarText, begin, tag.size(), closing, tag.size());
    }

    std::u16string_view m_sql;
    bool m_isPostgreSql;
    bool m_isSqlite;
    bool m_escapesInPlainText;
};

}  // namespace

std::vector<NativeSqlSpan> FindNativeSqlSpans(std::u16string_view sql, const SqlReading& reading)
{
    return NativeSqlReader(sql, reading).Read();
}

std::vector<SqlToken> LexSql(std::u16string_view sql)
{
    std::vector<SqlToken> tokens;
    while (!sql.empty())
        tokens.push_back(TakeToken(sql));
    return tokens;
}

std::optional<CString> SingleSqlName(std::u16string_view sql)
{
    // Trimming comes first because a blank would count as a token. `dbo.T` has three tokens and
    // empty text has none, so neither gives a name.
    const std::vector<SqlToken> tokens = LexSql(TrimmedView(sql));
    if (tokens.size() != 1 || (tokens[0].kind != Kind::Word && tokens[0].kind != Kind::Name))
        return std::nullopt;
    return tokens[0].value;
}

std::optional<CString> TakeQuoted(std::u16string_view& rest, char16_t closing)
{
    CString value;
    // Starts behind the opening unit without looking at it; the caller has checked it. From
    // `'it''s'x` this collects `it`, a quote and `s`, and leaves `x`.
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
    // Only the closing unit needs doubling: `a]b` becomes `[a]]b]`, while an opening bracket
    // inside a name stays single.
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
    // An empty first item leaves the list empty, so the next one gets no separator either.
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
