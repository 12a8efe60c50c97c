/*
 * Reads lists of numbers or texts from one text split at a separator, and writes them back. The
 * public methods choose a container, a converter and a separator rule and leave the work to
 * templates: ReadItems cuts the text with ForEachPiece and stores what converts, and Joined builds
 * the text. Two readers differ: LireChaineSeparateurString keeps empty pieces, and FindTokensLong
 * for a 32-bit vector tries a single pass first. The last methods convert, order or compare
 * containers.
 */
#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>
#include <type_traits>
#include <utility>

#include "foundation/static_tools.h"
#include "platform/numbers.h"

namespace velto {
namespace {

/// Calls `use` with each piece of the text, except an empty one after the last separator.
template <class Use>
void ForEachPiece(std::u16string_view text, char16_t separator, Use use)
{
    // For `1,,2,` the pieces are `1`, an empty one and `2`: after the last comma `start` equals
    // the size and the loop ends. An empty text has no pieces, and where no separator is left, the
    // rest is the last piece.
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find(separator, start), text.size());
        use(text.substr(start, end - start));
        start = end + 1;
    }
}

// `Value` follows from the signature of `read`, not from the container. Skipped pieces leave no
// gap, so positions in `items` need not match those in the text: `5,x,7` read as numbers gives 5
// and 7.
template <class Items, class Value>
void ReadItems(std::u16string_view text, char16_t separator, Items& items, bool (*read)(std::u16string_view, Value&))
{
    const auto readInto = [&](Items& into) {
        ForEachPiece(text, separator, [&](std::u16string_view piece) {
            // Inserting at the end serves vectors, lists and sets alike; for a set the position is
            // only a hint, and a repeated value is dropped.
            if (Value value{}; !piece.empty() && read(piece, value))
                into.insert(into.end(), std::move(value));
        });
    };
    if constexpr (std::is_arithmetic_v<Value>) {
        // Numbers cannot hold the text, so the items keep their storage: answers are read this way by the thousand.
        items.clear();
        readInto(items);
    } else {
        // The text may be one of the old items.
        Items found;
        readInto(found);
        items = std::move(found);
    }
}

bool ReadText(std::u16string_view piece, CString& value)
{
    value = piece;
    return true;
}

// EstDouble has a third parameter, so it does not fit the pointer that ReadItems takes. What it
// writes for a refused text is dropped there.
bool ReadDouble(std::u16string_view piece, double& value)
{
    return CStaticTools::EstDouble(piece, value, true);
}

// The values 1 and 2 give `1,2` or `1,2,`, and ForEachPiece reads both alike. The choice matters
// for texts: an empty last item comes back through LireChaineSeparateurString only when it was
// written with AfterEach.
enum class Separators { Between, AfterEach };

void AppendItem(CString& text, char16_t /*separator*/, int64_t number)
{
    AppendInteger(text, number);
}

// The item is a copy because Remove changes it. Without the removal one item would be read back as
// two; `a,b` is written as `ab`.
void AppendItem(CString& text, char16_t separator, CString item)
{
    item.Remove(separator);
    text += item;
}

/// The number of units that AppendItem writes for a number.
int ItemLength(int64_t number)
{
    // Twenty characters hold the longest case, -9223372036854775808: a sign and 19 digits.
    char digits[20];
    return static_cast<int>(std::to_chars(digits, std::end(digits), number).ptr - digits);
}

template <class Items>
CString Joined(const Items& items, char16_t separator, Separators separators)
{
    const bool between = separators == Separators::Between;
    CString text;
    if constexpr (std::is_arithmetic_v<typename Items::value_type>) {
        // Stored answers are written this way, so the text takes its storage once, and none when it is short.
        int length = between && !items.empty() ? -1 : 0;
        for (const auto item : items)
            length += ItemLength(item) + 1;
        text.Preallocate(length);
    }
    bool first = true;
    for (const auto& item : items) {
        if (between && !std::exchange(first, false))
            text += separator;
        AppendItem(text, separator, item);
        if (!between)
            text += separator;
    }
    return text;
}

// Keeps one number for each text, at the same index, unlike ReadItems. The converters write only
// on success, so a refused text leaves the filler in place: `7` and `x` give 7 and 2147483647.
template <class Number>
void ConvertTexts(const CStringArray& texts, std::vector<Number>& numbers, bool (*read)(std::u16string_view, Number&))
{
    numbers.assign(texts.size(), std::numeric_limits<int32_t>::max());
    for (size_t i = 0; i < texts.size(); ++i)
        read(texts[i], numbers[i]);
}

template <class Number>
bool HaveSameValues(const std::list<Number>& left, const std::list<Number>& right)
{
    // The sets ignore how often a value occurs: 1, 1, 2 equals 1, 2, 2, while 1, 1, 2 and 1, 2
    // already differ in length.
    return left.size() == right.size() && std::set(left.begin(), left.end()) == std::set(right.begin(), right.end());
}

}  // namespace

// `a,,b,` gives `a`, an empty item and `b`. The result is built apart because `text` may look into
// an old item.
void CStaticTools::LireChaineSeparateurString(std::u16string_view text, char16_t separator, CStringArray& items)
{
    CStringArray found;
    ForEachPiece(text, separator, [&](std::u16string_view piece) { found.emplace_back(piece); });
    items = std::move(found);
}

// A number too large for 32 bits is stored as the largest value, not skipped.
void CStaticTools::LireChaineSeparateurDWORD(std::u16string_view text, char16_t separator, CDWordArray& items)
{
    ReadItems(text, separator, items, EstDWORD);
}

void CStaticTools::LireChaineSeparateurLong(std::u16string_view text, char16_t separator, CDWordArray& items)
{
    ReadItems(text, separator, items, EstLong);
}

void CStaticTools::ReadStringSeparatorArrayInt(std::u16string_view text, char16_t separator,
                                               std::vector<int32_t>& items)
{
    ReadItems(text, separator, items, IsInt);
}

void CStaticTools::ReadStringSeparatorArrayLong(std::u16string_view text, char16_t separator,
                                                std::vector<int32_t>& items)
{
    ReadItems(text, separator, items, EstLong);
}

void CStaticTools::ReadStringSeparatorArrayLong(std::u16string_view text, char16_t separator,
                                                std::vector<int64_t>& items)
{
    ReadItems(text, separator, items, IsLongPtr);
}

void CStaticTools::ReadStringSeparatorListLong(std::u16string_view text, char16_t separator, std::list<int32_t>& items)
{
    ReadItems(text, separator, items, EstLong);
}

void CStaticTools::ReadStringSeparatorListLong(std::u16string_view text, char16_t separator, std::list<int64_t>& items)
{
    ReadItems(text, separator, items, IsLongPtr);
}

void CStaticTools::ReadStringSeparatorVectorLong(std::u16string_view text, char16_t separator,
                                                 std::vector<int32_t>& items)
{
    ReadItems(text, separator, items, EstLong);
}

void CStaticTools::ReadStringSeparatorVectorLong(std::u16string_view text, char16_t separator,
                                                 std::vector<int64_t>& items)
{
    ReadItems(text, separator, items, IsLongPtr);
}

void CStaticTools::ReadStringSeparatorListString(std::u16string_view text, char16_t separator,
                                                 std::list<CString>& items)
{
    ReadItems(text, separator, items, ReadText);
}

void CStaticTools::ReadStringSeparatorString(std::u16string_view text, char16_t separator, CStringArray& items)
{
    ReadItems(text, separator, items, ReadText);
}

void CStaticTools::FindTokensInt(std::u16string_view text, char16_t separator, std::vector<int32_t>& items)
{
    ReadItems(text, separator, items, IsInt);
}

[[gnu::hot]] void CStaticTools::FindTokensLong(std::u16string_view text, char16_t separator,
                                               std::vector<int32_t>& items)
{
    // Stored answers are short codes and separators, read in one pass; any other text takes the general reader. Nine
    // digits always fit in 32 bits, and a longer run is left to the reader's range check.
    constexpr int kLongestPlainCode = 9;
    items.clear();
    int32_t number = 0;
    int digits = 0;
    for (const char16_t unit : text) {
        if (unit == separator) {
            // No digits means an empty piece, which is skipped as in ReadItems; without this check
            // `1,,2` would gain a 0.
            if (digits > 0)
                items.push_back(number);
            number = 0;
            digits = 0;
        } else if (unit >= u'0' && unit <= u'9' && digits < kLongestPlainCode) {
            number = number * 10 + (unit - u'0');
            ++digits;
        } else {
            // Any unit but a digit or the separator, or a tenth digit in a row, sends the whole
            // text to ReadItems, which clears what was collected and starts over: `12,-3` first
            // stores 12, then is read again from its start.
            return ReadItems(text, separator, items, EstLong);
        }
    }
    // The last piece may have no separator after it, so the loop has not stored it yet.
    if (digits > 0)
        items.push_back(number);
}

void CStaticTools::FindTokensLong(std::u16string_view text, char16_t separator, std::vector<int64_t>& items)
{
    ReadItems(text, separator, items, IsLongPtr);
}

// The set sorts the numbers and drops repeats: `3,1,3` gives 1 and 3.
void CStaticTools::FindTokensLong(std::u16string_view text, char16_t separator, std::set<int32_t>& items)
{
    ReadItems(text, separator, items, EstLong);
}

void CStaticTools::FindTokensLong(std::u16string_view text, char16_t separator, std::set<int64_t>& items)
{
    ReadItems(text, separator, items, IsLongPtr);
}

// The flag has no effect, because ReadDouble asks for the English notation. `1.5,2` split at the
// comma gives 1.5 and 2.
void CStaticTools::LireChaineSeparateurDouble(std::u16string_view text, char16_t separator, std::vector<double>& items,
                                              bool /*english*/)
{
    ReadItems(text, separator, items, ReadDouble);
}

void CStaticTools::FindTokensDouble(std::u16string_view text, char16_t separator, std::vector<double>& items,
                                    bool /*english*/)
{
    ReadItems(text, separator, items, ReadDouble);
}

void CStaticTools::EcrireChaineSeparateurLong(CString& text, char16_t separator, const CDWordArray& items)
{
    text = Joined(items, separator, Separators::Between);
}

void CStaticTools::WriteTokensInt(CString& text, char16_t separator, const std::vector<int32_t>& items)
{
    text = Joined(items, separator, Separators::Between);
}

void CStaticTools::WriteTokensLong(CString& text, char16_t separator, const std::vector<int32_t>& items)
{
    text = Joined(items, separator, Separators::Between);
}

void CStaticTools::WriteTokensLong(CString& text, char16_t separator, const std::vector<int64_t>& items)
{
    text = Joined(items, separator, Separators::Between);
}

void CStaticTools::WriteTokensLong(CString& text, char16_t separator, const std::set<int32_t>& items)
{
    text = Joined(items, separator, Separators::Between);
}

void CStaticTools::WriteTokensLong(CString& text, char16_t separator, const std::set<int64_t>& items)
{
    text = Joined(items, separator, Separators::Between);
}

// Joined finishes before the assignment, so `text` may itself be one of the items.
void CStaticTools::WriteTokensString(CString& text, char16_t separator, const CStringArray& items)
{
    text = Joined(items, separator, Separators::Between);
}

void CStaticTools::WriteStringSeparatorArrayLong(CString& text, char16_t separator, const std::vector<int32_t>& items)
{
    text = Joined(items, separator, Separators::AfterEach);
}

void CStaticTools::WriteStringSeparatorArrayLong(CString& text, char16_t separator, const std::vector<int64_t>& items)
{
    text = Joined(items, separator, Separators::AfterEach);
}

void CStaticTools::WriteStringSeparatorVectorLong(CString& text, char16_t separator, const std::vector<int32_t>& items)
{
    text = Joined(items, separator, Separators::AfterEach);
}

void CStaticTools::WriteStringSeparatorVectorLong(CString& text, char16_t separator, const std::vector<int64_t>& items)
{
    text = Joined(items, separator, Separators::AfterEach);
}

void CStaticTools::WriteStringSeparatorString(CString& text, char16_t separator, const CStringArray& items)
{
    text = Joined(items, separator, Separators::AfterEach);
}

void CStaticTools::WriteStringSeparatorListLong(CString& text, char16_t separator, const std::list<int32_t>& items,
                                                bool dropLastSeparator)
{
    text = Joined(items, separator, dropLastSeparator ? Separators::Between : Separators::AfterEach);
}

void CStaticTools::WriteStringSeparatorListLong(CString& text, char16_t separator, const std::list<int64_t>& items,
                                                bool dropLastSeparator)
{
    text = Joined(items, separator, dropLastSeparator ? Separators::Between : Separators::AfterEach);
}

void CStaticTools::CDWordArrayToVectorLong(const CDWordArray& from, std::vector<int32_t>& to)
{
    to.assign(from.begin(), from.end());
}

// A caller that wants only the new values has to clear `to` first, whereas CDWordArrayToVectorLong
// replaces the old ones.
void CStaticTools::VectorLongToCDWordArray(const std::vector<int32_t>& from, CDWordArray& to)
{
    to.insert(to.end(), from.begin(), from.end());
}

void CStaticTools::ConvertStringArrayToLongArray(const CStringArray& from, std::vector<int32_t>& to)
{
    ConvertTexts(from, to, EstLong);
}

// The filler for a refused text is the 32-bit maximum here too, not the 64-bit one.
void CStaticTools::ConvertStringArrayToLongArray(const CStringArray& from, std::vector<int64_t>& to)
{
    ConvertTexts(from, to, IsLongPtr);
}

void CStaticTools::OrderDWordArray(const CDWordArray& from, CDWordArray& to)
{
    to = from;
    // The sort has to come first, since unique removes only equal neighbours: 3, 1, 3 becomes 1,
    // 3, 3 and then 1, 3.
    std::ranges::sort(to);
    to.erase(std::unique(to.begin(), to.end()), to.end());
}

bool CStaticTools::ListsAreEqual(const std::list<int32_t>& left, const std::list<int32_t>& right)
{
    return HaveSameValues(left, right);
}

bool CStaticTools::ListsAreEqual(const std::list<int64_t>& left, const std::list<int64_t>& right)
{
    return HaveSameValues(left, right);
}

}  // namespace velto
