#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "foundation/static_tools.h"

namespace velto {
namespace {

/// Where the value starts when a password key stands at `position`, or 0. What comes before the key is not looked at,
/// so that "Database Password" and a key inside a quoted inner connection text are found too.
size_t PasswordValueStart(std::u16string_view connection, size_t position)
{
    for (const std::u16string_view key : {u"pwd", u"password"}) {
        if (!StartsWithNoCase(connection.substr(position), key))
            continue;
        const size_t equals = connection.find_first_not_of(u" \t", position + key.size());
        if (equals != connection.npos && connection[equals] == u'=')
            return equals + 1;
    }
    return 0;
}

/// The position of the ";" after a value. Inside braces or quotes, a doubled closing sign stands for itself.
size_t ValueEnd(std::u16string_view connection, size_t start)
{
    size_t position = connection.find_first_not_of(u" \t", start);
    const char16_t opening = position == connection.npos ? u';' : connection[position];
    if (opening == u'{' || opening == u'"' || opening == u'\'') {
        const char16_t closing = opening == u'{' ? u'}' : opening;
        position = connection.find(closing, position + 1);
        while (position != connection.npos && connection.substr(position + 1).starts_with(closing))
            position = connection.find(closing, position + 2);
    }
    return std::min(connection.find(u';', position), connection.size());
}

}  // namespace

int CStaticTools::FindCaseInsensitive(std::u16string_view text, std::u16string_view sought)
{
    return sought.empty() ? -1 : FindNoCase(text, sought);
}

void CStaticTools::ReplaceCaseInsensitive(CString& text, std::u16string_view sought, std::u16string_view replacement)
{
    int match = FindCaseInsensitive(text, sought);
    if (match < 0)
        return;

    CString result;
    int copied = 0;
    for (; match >= 0; match = FindNoCase(text, sought, copied)) {
        result.Append({text.begin() + copied, text.begin() + match});
        result.Append(replacement);
        copied = match + CountOf(sought);
    }
    result.Append({text.begin() + copied, text.end()});
    text = std::move(result);
}

int CStaticTools::DamerauLevenshteinDistance(std::u16string_view left, std::u16string_view right)
{
    // Lowrance and Wagner's method. A transposition reaches back to the row before the last occurrence of a unit in
    // `left`, so only that one row is kept for each unit, in place of the whole matrix.
    struct Occurrence {
        int row = 0;
        std::vector<int> rowBefore;
    };
    std::unordered_map<char16_t, Occurrence> lastOccurrences;
    std::vector<const Occurrence*> occurrenceOfColumn;
    for (const char16_t unit : right)
        occurrenceOfColumn.push_back(&lastOccurrences[unit]);

    const int columns = CountOf(right);
    std::vector<int> above(right.size() + 1);
    std::vector<int> current(right.size() + 1);
    for (int j = 0; j <= columns; ++j)
        above[j] = j;

    for (int i = 1; i <= CountOf(left); ++i) {
        current[0] = i;
        int lastMatch = 0;
        for (int j = 1; j <= columns; ++j) {
            const bool equal = left[i - 1] == right[j - 1];
            current[j] = std::min({above[j - 1] + (equal ? 0 : 1), current[j - 1] + 1, above[j] + 1});
            if (const Occurrence& last = *occurrenceOfColumn[j - 1]; last.row > 0 && lastMatch > 0) {
                const int skipped = (i - last.row - 1) + (j - lastMatch - 1);
                current[j] = std::min(current[j], last.rowBefore[lastMatch - 1] + 1 + skipped);
            }
            if (equal)
                lastMatch = j;
        }
        if (lastMatch > 0)
            lastOccurrences[left[i - 1]] = {i, above};
        above.swap(current);
    }
    return above.back();
}

int CStaticTools::DamerauLevenshteinDistance(const std::vector<char16_t>& left, const std::vector<char16_t>& right)
{
    return DamerauLevenshteinDistance(std::u16string_view(left.data(), left.size()),
                                      std::u16string_view(right.data(), right.size()));
}

CString CStaticTools::RemovePasswordFromDSN(std::u16string_view connection)
{
    CString shown;
    for (size_t position = 0; position < connection.size();) {
        if (const size_t value = PasswordValueStart(connection, position)) {
            shown += connection.substr(position, value - position);
            shown += u"*****";
            position = ValueEnd(connection, value);
        } else {
            shown += connection[position++];
        }
    }
    return shown;
}

int CStaticTools::CompareVersionStrings(std::u16string_view left, std::u16string_view right, bool ignoreLast)
{
    constexpr int kIncomparable = -2;
    CDWordArray leftParts;
    CDWordArray rightParts;
    LireChaineSeparateurLong(left, u'.', leftParts);
    LireChaineSeparateurLong(right, u'.', rightParts);

    const int ignored = ignoreLast ? 1 : 0;
    if (std::abs(CountOf(leftParts) - CountOf(rightParts)) > ignored)
        return kIncomparable;
    const int compared = std::max(CountOf(leftParts), CountOf(rightParts)) - ignored;
    for (int i = 0; i < compared; ++i) {
        if (leftParts[i] != rightParts[i])
            return leftParts[i] < rightParts[i] ? 1 : -1;
    }
    return 0;
}

bool CStaticTools::GetTrackFromVersionString(const CString& version, CString& track)
{
    track = version.Left(version.ReverseFind(u'.'));
    return !track.IsEmpty();
}

}  // namespace velto
