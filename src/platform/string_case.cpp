/*
 * Classifies, folds, compares, searches and hashes UTF-16 text one unit at a time, with plain
 * arithmetic for ASCII and ICU's tables beyond it. The single-unit ToUpper and ToLower carry the
 * case rules: the string versions apply them in place, and the comparison and the hash both fold
 * through ToLower. One unit always gives one unit, so lengths and positions stay valid after a
 * conversion.
 */
#include <unicode/uchar.h>

#include <algorithm>

#include "platform/string.h"

namespace velto {
namespace {

constexpr char16_t kFirstBeyondAscii = 0x80;
constexpr char16_t kAsciiCaseDistance = u'a' - u'A';

}  // namespace

bool IsSpace(char16_t unit) noexcept
{
    if (unit < kFirstBeyondAscii)
        return unit == u' ' || (unit >= u'\t' && unit <= u'\r');
    return u_isUWhiteSpace(unit);
}

bool IsLetter(char16_t unit) noexcept
{
    return unit < kFirstBeyondAscii ? IsAsciiLetter(unit) : u_isalpha(unit);
}

// A mapping counts only when it leads back, which keeps the micro sign, the Kelvin sign and the Turkish i's from
// turning into other letters. The final sigma is the one letter that needs a shared capital.

char16_t ToUpper(char16_t unit) noexcept
{
    if (unit < kFirstBeyondAscii)
        return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - kAsciiCaseDistance) : unit;
    const UChar32 upper = u_toupper(unit);
    // The micro sign U+00B5 has the capital U+039C, whose small letter is U+03BC, so it stays as
    // it is.
    return u_tolower(upper) == unit || unit == u'ς' ? static_cast<char16_t>(upper) : unit;
}

char16_t ToLower(char16_t unit) noexcept
{
    if (unit < kFirstBeyondAscii)
        return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + kAsciiCaseDistance) : unit;
    const UChar32 lower = u_tolower(unit);
    return u_toupper(lower) == unit ? static_cast<char16_t>(lower) : unit;
}

CString& CString::MakeUpper() noexcept
{
    for (char16_t& unit : m_text)
        unit = ToUpper(unit);
    return *this;
}

CString& CString::MakeLower() noexcept
{
    for (char16_t& unit : m_text)
        unit = ToLower(unit);
    return *this;
}

CString ToUpper(std::u16string_view text)
{
    return std::move(CString(text).MakeUpper());
}

CString ToLower(std::u16string_view text)
{
    return std::move(CString(text).MakeLower());
}

[[gnu::hot]] int CompareNoCase(std::u16string_view left, std::u16string_view right) noexcept
{
    const size_t shared = std::min(left.size(), right.size());
    for (size_t i = 0; i < shared; ++i) {
        if (left[i] == right[i])
            continue;
        // Units promote to int, so the difference can be negative: "a" against "B" gives 97 - 98 =
        // -1.
        if (const int difference = ToLower(left[i]) - ToLower(right[i]))
            return difference < 0 ? -1 : 1;
    }
    // The shared part is equal, so the shorter text sorts first: "ab" against "abc" gives 0 - 1 =
    // -1.
    return (left.size() > shared) - (right.size() > shared);
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view start) noexcept
{
    return EqualsNoCase(text.substr(0, start.size()), start);
}

bool EndsWithNoCase(std::u16string_view text, std::u16string_view end) noexcept
{
    // The size test must come first: for a shorter text the subtraction would wrap around and
    // substr would throw out of a noexcept function.
    return text.size() >= end.size() && EqualsNoCase(text.substr(text.size() - end.size()), end);
}

int FindNoCase(std::u16string_view text, std::u16string_view sought, int start) noexcept
{
    if (start < 0)
        return -1;
    // A start beyond the end skips the loop and gives -1.
    for (auto position = static_cast<size_t>(start); position + sought.size() <= text.size(); ++position) {
        if (StartsWithNoCase(text.substr(position), sought))
            return static_cast<int>(position);
    }
    return -1;
}

size_t HashNoCase::operator()(std::u16string_view text) const
{
    // FNV-1a, which needs no lower-case copy of the text.
    uint64_t hash = 0xCBF29CE484222325;
    // Folding as CompareNoCase does gives texts that it finds equal the same hash.
    for (const char16_t unit : text)
        hash = (hash ^ ToLower(unit)) * 0x100000001B3;
    return hash;
}

}  // namespace velto
