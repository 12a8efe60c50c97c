// The readers of the words, literals and sets of a script text.

#include <algorithm>
#include <new>
#include <string_view>

#include "foundation/static_tools.h"
#include "platform/ole_date_time.h"
#include "script/script_text.h"
#include "script/text_search.h"
#include "script/token_run_value.h"
#include "script/velto_language.h"

namespace velto {
namespace {

// A unit that is not listed here counts as part of a word, so digits, the underscore and letters
// beyond ASCII do.
constexpr std::u16string_view kWordDelimiters = u"\t\n\r \"#$%&'()*+,-./:<=>?[]^{|}";

bool IsWordUnit(char16_t unit)
{
    return IsAsciiLetter(unit) || kWordDelimiters.find(unit) == std::u16string_view::npos;
}

// Returns the first position whose unit is refused, or the text length. A start at or past the end
// comes back unchanged, so callers need no check of their own.
template <class Predicate>
int SkipWhile(const CString& text, int position, Predicate accepts)
{
    while (position < text.GetLength() && accepts(text[position]))
        ++position;
    return position;
}

// Takes `end` straight from a search: a negative one means that nothing was found, and `out` then
// keeps its old content. The unit at `end` is left out.
bool ExtractUpTo(const CString& text, int start, int end, CString& out)
{
    if (end < 0)
        return false;
    out = text.Mid(start, end - start);
    return true;
}

bool AppendRange(int32_t first, int32_t last, std::vector<int32_t>& numbers)
{
    // The range adds last - first + 1 numbers, so ">=" lets the total reach kMaxSetSize but not
    // pass it. The difference is taken in 64 bits because two int32_t bounds can lie further apart
    // than an int32_t can hold.
    if (first > last || CountOf(numbers) + (int64_t{last} - first) >= kMaxSetSize)
        return false;
    try {
        // The counter is wider than the bounds, since an int32_t could not step past a `last` of
        // 2147483647 to end the loop.
        for (int64_t number = first; number <= last; ++number)
            numbers.push_back(static_cast<int32_t>(number));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool AppendSetItem(const CString& item, std::vector<int32_t>& numbers)
{
    struct NamedItem {
        std::u16string_view name;
        int32_t number;
    };
    constexpr NamedItem kNamedItems[] = {{u"True", 1}, {u"False", 0}, {u"NR", -1}, {u"DK", -1}};
    constexpr std::u16string_view kRangeWord = u"To";

    int32_t first = 0;
    // The range word is sought before anything else. In "3To5" it is found at 1, which leaves "3"
    // and "5" and appends 3, 4 and 5.
    if (const int to = FindNoCase(item, kRangeWord); to >= 0) {
        int32_t last = 0;
        return CStaticTools::EstLong(item.Left(to), first) &&
               CStaticTools::EstLong(item.Mid(to + CountOf(kRangeWord)), last) && AppendRange(first, last, numbers);
    }
    // A lone number below 1 is refused; the names below supply 0 and -1.
    if (CStaticTools::EstLong(item, first))
        return first >= 1 && AppendRange(first, first, numbers);
    for (const NamedItem& named : kNamedItems) {
        if (EqualsNoCase(TrimmedView(item), named.name))
            return AppendRange(named.number, named.number, numbers);
    }
    return false;
}

CStringArray SplitSet(const CString& text)
{
    CStringArray items;
    CStaticTools::LireChaineSeparateurString(text, u';', items);
    return items;
}

}  // namespace

bool IsReplacementWithinLimit(const CString& text, const CString& from, const CString& to, bool caseSensitive)
{
    const int64_t growth = int64_t{to.GetLength()} - from.GetLength();
    // A replacement that does not lengthen the text needs no count, and an empty `from` must not
    // reach the division below.
    if (growth <= 0 || from.IsEmpty())
        return true;
    // Matches cannot overlap, so this is an upper bound: 10 units hold at most 5 matches of 2
    // units. The exact count is made only when this bound breaks the limit and case matters.
    // Otherwise the bound decides, which may refuse a replacement that would have fitted.
    int64_t matches = text.GetLength() / from.GetLength();
    if (caseSensitive && text.GetLength() + matches * growth > CTokenRunValue::kMaxTextLength) {
        matches = 0;
        const CTextSearch search(from, CTextSearch::Case::Exact);
        for (int found = search.FindIn(text); found >= 0; found = search.FindIn(text, found + from.GetLength()))
            ++matches;
    }
    return text.GetLength() + matches * growth <= CTokenRunValue::kMaxTextLength;
}

bool ReadScriptDate(const CString& text, double& date)
{
    return VarDateFromStr(text, kLocaleEnglishUK, 0, &date);
}

bool CVeltoLanguage::IsValidKeyword(const CString& name)
{
    // An empty name passes, as there is no unit to refuse.
    return std::ranges::all_of(name, IsWordUnit);
}

bool CVeltoLanguage::IsValidVariableName(const CString& name)
{
    return IsAsciiLetter(name[0]) && IsValidKeyword(name);
}

bool CVeltoLanguage::IsNumber(const CString& text, double& value)
{
    // Either a point or a comma may mark the decimals, but not both: "1,5" is read as "1.5", while
    // "1,234.5" is refused.
    if (!text.Contains(u','))
        return CStaticTools::EstDouble(text, value, true);
    if (text.Contains(u'.'))
        return false;
    CString english = text;
    english.Replace(u',', u'.');
    return CStaticTools::EstDouble(english, value, true);
}

CString CVeltoLanguage::ExtractKeyword(const CString& text, int start, bool lettersOnly)
{
    return text.Mid(start, SkipWhile(text, start, lettersOnly ? IsAsciiLetter : IsWordUnit) - start);
}

// Moves `position` past the word even when the result is false, as for "12ab", which is read whole
// but does not start with a letter.
bool CVeltoLanguage::ExtractVariable(CString& name, const CString& text, int& position, bool upper)
{
    MoveToNextWord(text, position);
    name = ExtractKeyword(text, position, false);
    position += name.GetLength();
    if (upper)
        name.MakeUpper();
    return IsAsciiLetter(name[0]);
}

void CVeltoLanguage::MoveToNextWord(const CString& text, int& position)
{
    position = SkipWhile(text, position, [](char16_t unit) { return unit == u' ' || unit == u'\t'; });
}

void CVeltoLanguage::ExtractNumber(const CString& text, int start, CString& number)
{
    const int digits = start < text.GetLength() && text[start] == u'-' ? start + 1 : start;
    int end = SkipWhile(text, digits, [](char16_t unit) { return IsAsciiDigit(unit) || unit == u'.'; });
    // A final point is not part of the number: "12." yields "12". A point that stands alone is
    // kept.
    if (end - start > 1 && text[end - 1] == u'.')
        --end;
    number = text.Mid(start, end - start);
}

// `start` is the unit after the opening quote. `value` receives the text with each escaped quote
// reduced to a plain one; `raw` receives the source between the quotes, backslashes included, so
// callers must use its length to find the closing quote.
bool CVeltoLanguage::ExtractString(const CString& text, int start, CString& value, CString& raw)
{
    const auto isBackslash = [&](int position) { return position >= start && text[position] == u'\\'; };
    value.Empty();
    raw.Empty();
    for (int from = start;;) {
        const int quote = text.Find(u'"', from);
        if (quote < 0)
            return false;
        // A quote is escaped only when exactly one backslash stands directly before it.
        // Backslashes before `start` do not count.
        if (!isBackslash(quote - 1) || isBackslash(quote - 2)) {
            value += text.Mid(from, quote - from);
            return ExtractUpTo(text, start, quote, raw);
        }
        value += text.Mid(from, quote - 1 - from) + u'"';
        from = quote + 1;
    }
}

bool CVeltoLanguage::ExtractDelimitedToken(const CString& text, int start, char16_t delimiter, CString& out)
{
    return ExtractUpTo(text, start, text.Find(delimiter, start), out);
}

bool CVeltoLanguage::ExtractQuestionText(const CString& text, int start, CString& out)
{
    const int end = text.Find(u"??", start);
    // A shortcut may itself end with a question mark.
    return ExtractUpTo(text, start, end >= 0 && text[end + 2] == u'?' ? end + 1 : end, out);
}

bool CVeltoLanguage::ExtractQuestionValueText(const CString& text, int start, CString& out)
{
    return ExtractUpTo(text, start, text.Find(u"$$", start), out);
}

bool CVeltoLanguage::ExtractQuestionEntryCodeText(const CString& text, int start, CString& out)
{
    return ExtractUpTo(text, start, text.Find(u"%%", start), out);
}

// Finds where the value ends without validating it. If the brackets never balance or a string
// stays open, `out` holds the rest of the text and the result is false; if no bracket stands at
// `start`, `out` is empty.
bool CVeltoLanguage::ExtractJSON(const CString& text, int start, CString& out)
{
    const auto opens = [](char16_t unit) { return unit == u'[' || unit == u'{'; };
    out.Empty();
    if (start >= text.GetLength() || !opens(text[start]))
        return false;

    CString value;
    CString raw;
    int depth = 0;
    for (int position = start; position < text.GetLength(); ++position) {
        const char16_t unit = text[position];
        if (unit == u'"') {
            if (!ExtractString(text, position + 1, value, raw))
                break;
            // Lands on the closing quote, which the loop then steps over. Brackets inside strings
            // are thus never counted.
            position += raw.GetLength() + 1;
        } else if (opens(unit)) {
            ++depth;
        } else if ((unit == u']' || unit == u'}') && --depth == 0) {
            return ExtractUpTo(text, start, position + 1, out);
        }
    }
    out = text.Mid(start);
    return false;
}

// Blank text is a valid empty set. Strings are appended as they are read, so a failure leaves the
// earlier ones in the list.
bool CVeltoLanguage::CheckStringSet(const CString& text, CStringArray& strings)
{
    const auto skipSpaces = [&](int from) { return SkipWhile(text, from, [](char16_t unit) { return unit == u' '; }); };
    int position = skipSpaces(0);
    if (position == text.GetLength())
        return true;

    CString value;
    CString raw;
    while (text[position] == u'"' && ExtractString(text, position + 1, value, raw)) {
        strings.push_back(value);
        // The 2 covers both quotes: in "a";"b" with its quotes, the first string starts at 0 and
        // has a raw length of 1, so reading goes on at 3, the separator.
        position = skipSpaces(position + raw.GetLength() + 2);
        if (text[position] != u';')
            return position == text.GetLength();
        // After a separator another string must follow, so a trailing ";" ends the loop and fails.
        position = skipSpaces(position + 1);
    }
    return false;
}

bool CVeltoLanguage::CheckDateSet(const CString& text, std::vector<double>& dates)
{
    for (CString& item : SplitSet(text)) {
        CString dateText;
        double date = 0;
        // Trimming changes the item itself, so that position 1 is the unit after the opening
        // marker.
        if (item.Trim()[0] != u'#' || !ExtractDelimitedToken(item, 1, u'#', dateText) ||
            !ReadScriptDate(dateText, date))
            return false;
        dates.push_back(date);
    }
    return true;
}

// The first unit of the trimmed text chooses the kind of set. Strings and dates are parsed here
// only to check them, and the token keeps their text; numbers are delivered expanded in `numbers`,
// and `tokenText` is then left alone. `type` is set even when the set is refused.
bool CVeltoLanguage::FindTokenSet(const CString& text, TokenType& type, double& value, std::vector<int32_t>& numbers,
                                  CString& tokenText, bool& ok, int& error, ScriptMode /*mode*/, CString& rebuilt)
{
    const CString inside = Trimmed(text);
    value = 0;
    numbers.clear();
    rebuilt = text;

    bool accepted = false;
    if (inside[0] == u'"') {
        CStringArray strings;
        type = TokenType::StringSet;
        tokenText = inside;
        accepted = CheckStringSet(inside, strings);
    } else if (inside[0] == u'#') {
        std::vector<double> dates;
        type = TokenType::DateSet;
        tokenText = inside;
        accepted = CheckDateSet(inside, dates);
    } else {
        type = TokenType::NumberSet;
        // The items are appended as a side effect of the test, which stops at the first one
        // refused: "1;3To5" gives 1, 3, 4, 5.
        accepted =
            std::ranges::all_of(SplitSet(inside), [&](const CString& item) { return AppendSetItem(item, numbers); });
    }
    // `ok` is only read: when it is already false, the error that the caller holds is not
    // overwritten.
    if (!accepted && ok)
        error = ScriptError::InvalidSet;
    return accepted;
}

}  // namespace velto
