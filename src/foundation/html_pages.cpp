#include <algorithm>
#include <array>
#include <deque>

#include "foundation/static_tools.h"

namespace velto {
namespace {

constexpr size_t kNotFound = std::u16string_view::npos;
constexpr int kMostTagRemovals = 10000;

/// A text with two gaps, in which an edit costs only its distance from the last edit at the same gap.
class GapText {
public:
    /// Each gap follows the part of its number.
    enum Gap { kFrontGap = 0, kBackGap = 1 };

    explicit GapText(std::u16string_view text) { m_parts.back().assign(text.begin(), text.end()); }

    size_t Size() const { return PositionOf(kBackGap) + m_parts.back().size(); }

    /// The first occurrence that starts at `from` or later, and before `until`.
    size_t Find(std::u16string_view sought, size_t from, size_t until = kNotFound) const
    {
        for (size_t position = from; position < std::min(until, Size()); ++position) {
            if (Holds(position, sought))
                return position;
        }
        return kNotFound;
    }

    /// Gives what was there.
    CString Replace(Gap gap, size_t first, size_t end, std::u16string_view replacement)
    {
        if (PositionOf(kFrontGap) > first)
            MoveGapTo(kFrontGap, first);
        if (PositionOf(kBackGap) < end)
            MoveGapTo(kBackGap, end);
        MoveGapTo(gap, gap == kFrontGap ? first : end);

        // The units now lie at the start or at the end of the middle part.
        Part& middle = m_parts[1];
        const auto length = static_cast<ptrdiff_t>(end - first);
        const auto start = gap == kFrontGap ? middle.begin() : middle.end() - length;
        CString removed = std::u16string(start, start + length);
        const auto place = middle.erase(start, start + length);
        middle.insert(place, replacement.begin(), replacement.end());
        return removed;
    }

    CString Text() const
    {
        CString text;
        for (const Part& part : m_parts)
            text.Units().append(part.begin(), part.end());
        return text;
    }

private:
    using Part = std::deque<char16_t>;

    size_t PositionOf(Gap gap) const { return m_parts[0].size() + (gap == kBackGap ? m_parts[1].size() : 0); }

    char16_t UnitAt(size_t position) const
    {
        const Part* part = m_parts.data();
        for (; position >= part->size(); ++part)
            position -= part->size();
        return (*part)[position];
    }

    bool Holds(size_t position, std::u16string_view text) const
    {
        return position + text.size() <= Size() &&
               std::ranges::all_of(text, [&](char16_t unit) { return UnitAt(position++) == unit; });
    }

    /// The position must not lie beyond the other gap.
    void MoveGapTo(Gap gap, size_t position)
    {
        Part& before = m_parts[gap];
        Part& after = m_parts[gap + 1];
        for (; PositionOf(gap) > position; before.pop_back())
            after.push_front(before.back());
        for (; PositionOf(gap) < position; after.pop_front())
            before.push_back(after.front());
    }

    std::array<Part, 3> m_parts;
};

/// Turns `<a href="x">text</a>` into `text [x]`. Each start tag pairs with the first end tag left in the text, wherever
/// that stands, and a tag without an address shows that of the link before it.
class LinkRewriter {
public:
    explicit LinkRewriter(std::u16string_view html) : m_text(html) {}

    CString Run()
    {
        while (RemoveStartTag())
            ReplaceEndTag();
        return m_text.Text();
    }

private:
    /// The search for one kind of tag. None of them starts before `position`.
    struct Search {
        std::u16string_view opening;
        size_t position = 0;
    };

    /// Moves the search to its next tag and gives the end of that tag, or 0 when there is none.
    size_t FindTag(Search& search) const
    {
        search.position = std::min(m_text.Find(search.opening, search.position), m_text.Size());
        const size_t closing = m_text.Find(u">", search.position);
        return closing == kNotFound ? 0 : closing + 1;
    }

    bool RemoveStartTag()
    {
        const size_t end = FindTag(m_startTags);
        if (end == 0)
            return false;
        RememberAddress(Edit(m_startTags.position, end, {}));
        return true;
    }

    void ReplaceEndTag()
    {
        if (const size_t end = FindTag(m_endTags))
            Edit(m_endTags.position, end, u" [" + m_address + u"]");
    }

    void RememberAddress(const CString& tag)
    {
        const int attribute = tag.Find(u"href=");
        const int opening = attribute < 0 ? -1 : tag.Find(u'"', attribute);
        const int closing = opening < 0 ? -1 : tag.Find(u'"', opening + 1);
        if (closing >= 0)
            m_address = tag.Mid(opening + 1, closing - opening - 1);
    }

    /// An edit can put a new tag together, out of its own text or of the two sides that it joins.
    CString Edit(size_t first, size_t end, std::u16string_view replacement)
    {
        // The two searches may be far apart, so each keeps a gap near it.
        const bool isAhead = first > std::min(m_startTags.position, m_endTags.position);
        CString removed = m_text.Replace(isAhead ? GapText::kBackGap : GapText::kFrontGap, first, end, replacement);
        const size_t newEnd = first + replacement.size();
        for (Search* search : {&m_startTags, &m_endTags}) {
            const size_t affected = first - std::min(first, search->opening.size() - 1);
            if (search->position <= affected)
                continue;
            const size_t shifted = newEnd + (std::max(search->position, end) - end);
            search->position = std::min(m_text.Find(search->opening, affected, newEnd), shifted);
        }
        return removed;
    }

    GapText m_text;
    Search m_startTags{u"<a"};
    Search m_endTags{u"</a"};
    CString m_address;
};

CString WithLinksAsText(std::u16string_view html)
{
    // No tag ends behind the last ">", and an unclosed one there would be searched to the end for every link.
    const size_t lastClosing = html.rfind(u'>');
    if (lastClosing == kNotFound)
        return html;
    return LinkRewriter(html.substr(0, lastClosing + 1)).Run() + html.substr(lastClosing + 1);
}

std::u16string_view BodyOf(const CString& html)
{
    const int tag = FindNoCase(html, u"<body");
    const int tagEnd = tag < 0 ? -1 : html.Find(u'>', tag);
    const int end = tagEnd < 0 ? -1 : FindNoCase(html, u"</body", tagEnd);
    return end < 0 ? html.View() : std::u16string_view(html.begin() + tagEnd + 1, html.begin() + end);
}

/// A ">" that no "<" opens goes too, as long as some "<" is still to come.
CString WithoutTags(std::u16string_view html)
{
    CString text;
    size_t position = 0;
    size_t opening = html.find(u'<');
    for (int removals = 0; removals < kMostTagRemovals && opening != kNotFound; ++removals) {
        const size_t closing = html.find(u'>', position);
        if (closing == kNotFound)
            break;
        text += html.substr(position, std::min(opening, closing) - position);
        position = closing + 1;
        if (opening < position)
            opening = html.find(u'<', position);
    }
    text += html.substr(position);
    return text;
}

CString WrappedFragment(CString fragment, std::u16string_view title, bool hasHead, bool hasBody)
{
    for (const std::u16string_view tag : {u"</body>", u"</html>", u"</BODY>", u"</HEAD>"})
        fragment.Replace(tag, u"");
    fragment.Replace(u"\n", u"\n\t");

    if (hasHead && hasBody) {
        for (const std::u16string_view tag : {u"<body", u"<BODY"})
            fragment.Replace(tag, u"</head>\n<body");
        return Formatted(u"<html>\n\t%s</body>\n</html>", fragment);
    }
    if (hasHead)
        return Formatted(u"<html>\n%s\n</head>\n<body>\n</body>\n</html>", fragment);
    if (hasBody)
        return Formatted(u"<html>\n<head>\n\t<title>%s</title>\n</head>\n%s\n</body>\n</html>", title, fragment);
    return Formatted(u"<html>\n<head>\n\t<title>%s</title>\n</head>\n<body>\n\t%s\n</body>\n</html>", title, fragment);
}

}  // namespace

CString CStaticTools::ConvertHTMLToPlainText(std::u16string_view html)
{
    CString text = html;
    // Decoded angle brackets make new tags.
    do {
        if (text.Contains(u'<'))
            text = WithoutTags(WithLinksAsText(BodyOf(text)));
    } while (ReplaceSpecialHTMLCodes(text));
    text.Trim();
    return text;
}

CString CStaticTools::FixHtmlPage(CString page, std::u16string_view title)
{
    const CString lower = ToLower(page);
    const bool hasBody = lower.Contains(u"<body");
    if (!lower.Contains(u"<html"))
        return WrappedFragment(std::move(page), title, lower.Contains(u"<head"), hasBody);

    if (hasBody && !lower.Contains(u"</body>"))
        page += u"\n\t</body>";
    if (!lower.Contains(u"</html>"))
        page += u"\n</html>";
    return page;
}

}  // namespace velto
