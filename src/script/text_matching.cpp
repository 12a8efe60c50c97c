/*
 * Searches and replaces by regular expression, compares texts by a locale's rules and reduces text
 * to Windows-1252. For both pattern functions the text is widened and walked through
 * CCountedPosition, which reports its moves to one CCountedMoves and so to CRunBudget; replaced
 * text leaves through CBoundedOutput. Failures of the libraries end here as plain results: false,
 * the unchanged text or nothing. An exceeded budget is passed on to the caller.
 */
#include "script/text_matching.h"

#include <unicode/unorm2.h>

#include <boost/locale/collator.hpp>
#include <boost/locale/generator.hpp>
#include <boost/regex.hpp>
#include <compare>
#include <exception>
#include <iterator>
#include <locale>
#include <string>

#include "platform/collections.h"
#include "platform/encoding.h"
#include "script/run_budget.h"
#include "script/token_run_value.h"

namespace velto {
namespace {

/// Unit by unit, so that a pattern counts characters as the rest of the language does.
std::wstring Widened(const CString& text)
{
    return {text.begin(), text.end()};
}

/// Letter classes and case folding have to reach beyond ASCII whatever the locale of the process is.
const std::locale& UnicodeLocale()
{
    static const std::locale locale = [] {
        try {
            // Only character classification comes from C.UTF-8. A system without that locale makes
            // the constructor throw, and the classic locale then serves alone.
            return std::locale(std::locale::classic(), "C.UTF-8", std::locale::ctype);
        } catch (const std::runtime_error&) {
            return std::locale::classic();
        }
    }();
    return locale;
}

boost::wregex CompilePattern(const CString& pattern, boost::wregex::flag_type flags)
{
    boost::wregex expression;
    // The locale has to be set before the pattern is assigned, since imbue discards a compiled
    // expression. An invalid pattern throws from assign, and the callers handle it.
    expression.imbue(UnicodeLocale());
    expression.assign(Widened(pattern), flags);
    return expression;
}

/// Counts the moves of the matcher, so that a pattern that backtracks without end uses up the run's budget instead
/// of the time of the process. The library's own limit grows with the length of the text.
class CCountedMoves {
public:
    CCountedMoves() = default;
    CCountedMoves(const CCountedMoves&) = delete;
    CCountedMoves& operator=(const CCountedMoves&) = delete;

    // A move back costs as much as one forward. Moves are reported in batches: 4000 pending and a
    // jump of -100 make 4100, which reaches kBatch and is passed on whole. The pending sum is
    // cleared before Work, which may throw.
    void Add(std::ptrdiff_t moves)
    {
        m_pending += moves < 0 ? -moves : moves;
        if (m_pending >= kBatch) {
            const int64_t moved = m_pending;
            m_pending = 0;
            CRunBudget::Work(moved);
        }
    }

private:
    static constexpr int64_t kBatch = 4096;
    int64_t m_pending = 0;
};

/// A position in the widened text that reports each move to its count.
class CCountedPosition {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = wchar_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const wchar_t*;
    using reference = const wchar_t&;

    CCountedPosition() = default;
    CCountedPosition(const wchar_t* at, CCountedMoves* moves) : m_at(at), m_moves(moves) {}

    reference operator*() const { return *m_at; }
    reference operator[](difference_type offset) const { return m_at[offset]; }
    // The other operators that move a position come down to this one, so that no move escapes the
    // count. Reading, comparing and taking a distance cost nothing.
    CCountedPosition& operator+=(difference_type offset)
    {
        m_at += offset;
        m_moves->Add(offset);
        return *this;
    }
    CCountedPosition& operator-=(difference_type offset) { return *this += -offset; }
    CCountedPosition& operator++() { return *this += 1; }
    CCountedPosition& operator--() { return *this += -1; }
    CCountedPosition operator++(int)
    {
        CCountedPosition before = *this;
        *this += 1;
        return before;
    }
    CCountedPosition operator--(int)
    {
        CCountedPosition before = *this;
        *this += -1;
        return before;
    }
    friend CCountedPosition operator+(CCountedPosition position, difference_type offset) { return position += offset; }
    friend CCountedPosition operator+(difference_type offset, CCountedPosition position) { return position += offset; }
    friend CCountedPosition operator-(CCountedPosition position, difference_type offset) { return position -= offset; }
    friend difference_type operator-(const CCountedPosition& a, const CCountedPosition& b) { return a.m_at - b.m_at; }
    friend bool operator==(const CCountedPosition& a, const CCountedPosition& b) { return a.m_at == b.m_at; }
    friend auto operator<=>(const CCountedPosition& a, const CCountedPosition& b) { return a.m_at <=> b.m_at; }

private:
    const wchar_t* m_at = nullptr;
    CCountedMoves* m_moves = nullptr;
};

/// Collects the replaced text, and gives up where it would pass the longest text of a value.
class CBoundedOutput {
public:
    // Not derived from std::exception, so a handler for that type does not catch it.
    struct TooLong {};

    using iterator_category = std::output_iterator_tag;
    using value_type = void;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = void;

    // Holds a pointer, since the library passes output iterators by value and each copy has to
    // write to the same text.
    explicit CBoundedOutput(std::u16string& text) : m_text(&text) {}
    CBoundedOutput& operator*() { return *this; }
    CBoundedOutput& operator++() { return *this; }
    CBoundedOutput& operator++(int) { return *this; }
    CBoundedOutput& operator=(wchar_t unit)
    {
        // Checked before the unit is added, so a text of exactly kMaxTextLength units still
        // passes.
        if (CountOf(*m_text) >= CTokenRunValue::kMaxTextLength)
            throw TooLong();
        m_text->push_back(static_cast<char16_t>(unit));
        return *this;
    }

private:
    std::u16string* m_text;
};

class CCollationLocales : public boost::locale::generator {
public:
    CCollationLocales()
    {
        categories(boost::locale::category_t::collation);
        characters(boost::locale::char_facet_t::char_f);
        locale_cache_enabled(true);
    }
};

bool IsInWindows1252(char16_t unit)
{
    // The conversion gives "?" for what the code page lacks, so a real question mark has to be
    // recognised first.
    return unit == u'?' || ToWindows1252({&unit, 1}) != "?";
}

char16_t PlainForm(char16_t unit)
{
    // Letters whose stroke Unicode does not take for an accent.
    constexpr std::u16string_view kStroked = u"\u0110\u0111\u0126\u0127\u0131\u0141\u0142\u0166\u0167";
    // Matches kStroked place by place, so both need the same length and order: U+0142 is found at
    // 6 and gives the l at 6.
    constexpr std::u16string_view kUnstroked = u"\u00D0dHhiLlTt";
    if (const size_t found = kStroked.find(unit); found != kStroked.npos)
        return kUnstroked[found];

    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* normalizer = unorm2_getNFKDInstance(&status);
    char16_t parts[4] = {};
    const int32_t count = unorm2_getDecomposition(normalizer, unit, parts, CountOf(parts), &status);
    // U+0101 decomposes into a and a macron that Windows-1252 lacks, so it counts as one letter
    // and gives a. The ligature U+FB01 gives f and i; as i is in the code page, the result is "?".
    // The count is negative for a unit without a decomposition, which gives "?" too.
    const bool isOneLetter = count == 1 || (count > 1 && !IsInWindows1252(parts[1]));
    return U_SUCCESS(status) && isOneLetter && IsInWindows1252(parts[0]) ? parts[0] : u'?';
}

}  // namespace

bool MatchesPattern(const CString& text, const CString& pattern)
{
    try {
        const boost::wregex expression = CompilePattern(pattern, boost::wregex::perl | boost::wregex::nosubs);
        // Declared ahead of the widened copy, so that the reservation is made first and outlives
        // it.
        const CRunBudget::Reservation memory(int64_t{text.GetLength()} * sizeof(wchar_t));
        const std::wstring widened = Widened(text);
        CCountedMoves moves;
        const CCountedPosition start(widened.data(), &moves);
        return boost::regex_search(start, start + CountOf(widened), expression);
    } catch (const CRunBudget::Exceeded&) {
        // Stands ahead of the general handler, so that an exhausted budget is not taken for a text
        // without a match.
        throw;
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<CString> ReplacePattern(const CString& text, const CString& pattern, const CString& replacement, bool all,
                                      bool ignoreCase)
{
    boost::wregex expression;
    try {
        // icase alone still means Perl syntax, which is the library's default.
        expression = CompilePattern(pattern, ignoreCase ? boost::wregex::icase : boost::wregex::perl);
    } catch (const std::exception&) {
        return text;
    }
    try {
        const CRunBudget::Reservation memory(int64_t{text.GetLength()} * sizeof(wchar_t));
        const std::wstring widened = Widened(text);
        CCountedMoves moves;
        const CCountedPosition start(widened.data(), &moves);
        std::u16string replaced;
        // Unmatched stretches are copied as well: replacing X by - in aXbX gives a-b- for all
        // matches and a-bX for the first only.
        boost::regex_replace(CBoundedOutput(replaced), start, start + CountOf(widened), expression,
                             Widened(replacement), all ? boost::format_default : boost::format_first_only);
        return CString(std::move(replaced));
    } catch (const CRunBudget::Exceeded&) {
        throw;
    } catch (const CBoundedOutput::TooLong&) {
        return std::nullopt;
    } catch (const std::exception&) {
        // The library gave up on a pattern that backtracks too much, which leaves the text as it is.
        return text;
    }
}

std::optional<int> Collate(const CString& left, const CString& right, int level, const LocaleInfo& locale)
{
    try {
        static const CCollationLocales locales;
        const std::locale generated =
            locales.generate(std::locale::classic(), ToUtf8(locale.isoLanguage + u'_' + locale.isoCountry) + ".UTF-8");
        // Levels 1 to 5 become the library's 0 to 4. The level is not checked here, so the caller
        // keeps it in that range.
        const int order = std::use_facet<boost::locale::collator<char>>(generated).compare(
            static_cast<boost::locale::collate_level>(level - kPrimaryCollation), ToUtf8(left), ToUtf8(right));
        return order < 0 ? -1 : order > 0 ? 1 : 0;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

CString NearestWindows1252(const CString& text)
{
    CString nearest;
    // Each unit gives exactly one unit, so the length and the positions stay the same.
    for (const char16_t unit : text)
        nearest += IsInWindows1252(unit) ? unit : PlainForm(unit);
    return nearest;
}

}  // namespace velto
