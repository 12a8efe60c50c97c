/*
 * Finds and replaces text with the Knuth-Morris-Pratt method. The constructor folds the sought
 * text and builds a table of fallbacks from it; FindIn then reads the searched text once, without
 * stepping back. Both replacing functions build one search and call it repeatedly, each time from
 * the end of the last match.
 */
#include "script/text_search.h"

#include "platform/collections.h"

namespace velto {

CTextSearch::CTextSearch(std::u16string_view sought, Case fold) : m_case(fold), m_fallback(sought.size() + 1)
{
    m_sought.reserve(sought.size());
    for (const char16_t unit : sought)
        m_sought.push_back(Folded(unit));
    m_fallback[0] = -1;
    // Each entry extends a beginning found for a shorter length, so lengths are filled in
    // ascending order. For "abab" the table is -1, 0, 0, 1, 2: after all four units, "ab" is still
    // matched.
    for (size_t length = 1; length <= m_sought.size(); ++length) {
        int shorter = m_fallback[length - 1];
        while (shorter >= 0 && m_sought[shorter] != m_sought[length - 1])
            shorter = m_fallback[shorter];
        m_fallback[length] = shorter + 1;
    }
}

char16_t CTextSearch::Folded(char16_t unit) const
{
    switch (m_case) {
    case Case::Upper: return ToUpper(unit);
    case Case::Lower: return ToLower(unit);
    default: return unit;
    }
}

int CTextSearch::FindIn(std::u16string_view text, int start) const
{
    if (m_sought.empty() || start < 0)
        return -1;
    const int length = CountOf(m_sought);
    int matched = 0;
    for (int position = start; position < CountOf(text); ++position) {
        const char16_t unit = Folded(text[position]);
        // Looking for "abab" in "abaabab", the unit at 3 breaks a match of three; the fallbacks go
        // 3, 1, 0, and the a counts as a new beginning. The match is complete at 6, which gives 3.
        // At -1 the unit begins nothing, and the increment below returns to 0.
        while (matched >= 0 && (matched == length || m_sought[matched] != unit))
            matched = m_fallback[matched];
        if (++matched == length)
            return position - length + 1;
    }
    return -1;
}

CString ReplacedEverywhere(const CString& text, std::u16string_view from, std::u16string_view to,
                           CTextSearch::Case fold)
{
    const CTextSearch search(from, fold);
    int match = search.FindIn(text);
    if (match < 0)
        return text;
    CString result;
    int copied = 0;
    // Matches do not overlap, and inserted text is not searched again: replacing "aa" by "b" in
    // "aaa" gives "ba". Folding works unit by unit, so the length of `from` is also that of the
    // match.
    for (; match >= 0; match = search.FindIn(text, copied)) {
        result.Append(text.View().substr(copied, match - copied));
        result.Append(to);
        copied = match + CountOf(from);
    }
    result.Append(text.View().substr(copied));
    return result;
}

TracedText ReplacedEverywhere(const CString& text, const TextOrigins& textOrigins, std::u16string_view from,
                              std::u16string_view to, const TextOrigins& toOrigins, CTextSearch::Case fold)
{
    const CTextSearch search(from, fold);
    TracedText result;
    int copied = 0;
    for (int match = search.FindIn(text); match >= 0; match = search.FindIn(text, copied)) {
        result.Append(text, textOrigins, copied, match);
        result.Append(to, toOrigins);
        copied = match + CountOf(from);
    }
    result.Append(text, textOrigins, copied, text.GetLength());
    return result;
}

}  // namespace velto
