#include "screens/html_drawer.h"

#include <algorithm>
#include <optional>
#include <span>

#include "platform/device_context.h"
#include "platform/numbers.h"

namespace velto {
namespace {

using Atoms = CHTMLDrawer::Atoms;

constexpr std::u16string_view kLineBreak = u"\r\n";
constexpr std::u16string_view kWordSeparators = u" \r\n\t'?!\"()-_;:.,/[]{}+*=`<>&";

/// Sizes and edges come from stored files, so sums of them are made in 64 bits and clamped.
int32_t Clamped(int64_t pixels)
{
    return static_cast<int32_t>(std::clamp<int64_t>(pixels, INT32_MIN, INT32_MAX));
}

/// Gives a device its font and colour back at the end of a scope.
class DeviceState {
public:
    explicit DeviceState(CDC& device)
        : m_device(device), m_font(device.GetCurrentFont()), m_colour(device.GetTextColor())
    {}
    DeviceState(const DeviceState&) = delete;
    DeviceState& operator=(const DeviceState&) = delete;
    ~DeviceState()
    {
        m_device.SelectObject(m_font);
        m_device.SetTextColor(m_colour);
    }

private:
    CDC& m_device;
    CFont m_font;
    COLORREF m_colour;
};

void SelectFont(CDC& device, const CHTMLFont& font)
{
    device.SelectObject(*font.DonnerFont(&device));
    device.SetTextColor(font.GetColor());
}

/// The length of a text without its last word, or without its last character when that is a separator.
size_t RemoveLastWord(std::u16string_view text)
{
    const size_t separator = text.find_last_of(kWordSeparators);
    if (separator == text.npos)
        return 0;
    return separator + 1 == text.size() ? separator : separator + 1;
}

/// What is left to lay out of a text, measured once in the device's current font.
class MeasuredText {
public:
    MeasuredText(CDC& device, std::u16string_view text) : m_text(text), m_edges(text.size() + 1)
    {
        for (size_t index = 0; index < text.size();) {
            const bool pair = IsHighSurrogate(text[index]) && index + 1 < text.size();
            const size_t length = pair ? 2 : 1;
            const int64_t edge = m_edges[index] + device.GetTextExtent(text.substr(index, length)).cx;
            std::fill_n(&m_edges[index + 1], length, edge);
            index += length;
        }
    }

    std::u16string_view Rest() const { return m_text.substr(m_taken); }
    int64_t WidthOfFirst(size_t length) const { return m_edges[m_taken + length] - m_edges[m_taken]; }
    void Take(size_t length) { m_taken += length; }
    void SkipWhiteSpace()
    {
        while (m_taken < m_text.size() && IsSpace(m_text[m_taken]))
            ++m_taken;
    }

    /// The length of the whole words that are narrower than the room.
    size_t WordsThatFit(int64_t room) const
    {
        if (room <= 0)
            return 0;
        size_t length = Rest().size();
        // Of a text that is far too long, only about twice the room is looked at.
        if (const int64_t width = WidthOfFirst(length); width >= 10 * room)
            length = TruncateTo<uint32_t>(2.0 * static_cast<double>(length) * static_cast<double>(room) /
                                          static_cast<double>(width));
        while (length > 0 && WidthOfFirst(length) >= room)
            length = RemoveLastWord(Rest().substr(0, length));
        return length;
    }

    /// The length at which a word that is wider than a whole line is split; at least one letter. A letter of two
    /// units, such as an emoji, is never parted.
    size_t LettersThatFit(int64_t room) const
    {
        size_t length = WholeLetters(1);
        while (length < Rest().size()) {
            const size_t longer = WholeLetters(std::min(length + 3, Rest().size()));
            if (WidthOfFirst(longer) <= room) {
                length = longer;
                continue;
            }
            // Up to three letters past the edge: the piece is cut back letter by letter until it fits.
            for (size_t shorter = longer - 1; shorter > length; --shorter) {
                if (!PartsALetter(shorter) && WidthOfFirst(shorter) <= room)
                    return shorter;
            }
            return length;
        }
        return length;
    }

private:
    bool PartsALetter(size_t length) const { return length < Rest().size() && IsLowSurrogate(Rest()[length]); }
    size_t WholeLetters(size_t length) const { return PartsALetter(length) ? length + 1 : length; }

    std::u16string_view m_text;
    std::vector<int64_t> m_edges;
    size_t m_taken = 0;
};

/// Places runs from left to right in lines that stand one pixel apart.
class LineBreaker {
public:
    LineBreaker(CDC& device, const CRect& rect) : m_device(device), m_rect(rect), m_x(rect.left), m_y(rect.top) {}

    void Add(const CHTMLAtom& run)
    {
        SelectFont(m_device, run.GetHTMLFont());
        std::u16string_view text = run.GetText();
        for (size_t end = text.find(kLineBreak); end != text.npos; end = text.find(kLineBreak)) {
            Flow(text.substr(0, end), run.GetHTMLFont());
            CreateNewLine();
            text.remove_prefix(end + kLineBreak.size());
        }
        Flow(text, run.GetHTMLFont());
    }

    Atoms Finish()
    {
        AlignLineAccordingToAscent();
        return std::move(m_atoms);
    }

private:
    std::span<CHTMLAtom> OpenLine() { return std::span(m_atoms).subspan(m_lineStart); }

    void Flow(std::u16string_view text, const CHTMLFont& font)
    {
        for (MeasuredText measured(m_device, text); !measured.Rest().empty();) {
            const int64_t room = m_rect.right - m_x;
            const bool wraps = measured.WidthOfFirst(measured.Rest().size()) >= room;
            size_t length = wraps ? measured.WordsThatFit(room) : measured.Rest().size();
            if (length == 0 && OpenLine().empty())
                length = measured.LettersThatFit(room);
            if (length > 0)
                Place(measured.Rest().substr(0, length), measured.WidthOfFirst(length), font);
            measured.Take(length);
            if (wraps) {
                CreateNewLine();
                measured.SkipWhiteSpace();
            }
        }
    }

    void Place(std::u16string_view text, int64_t width, const CHTMLFont& font)
    {
        const TEXTMETRICW metrics = m_device.GetTextMetrics();
        CHTMLAtom& atom = m_atoms.emplace_back();
        atom.SetText(text);
        atom.SetHTMLFont(font);
        atom.SetPosition({Clamped(m_x), Clamped(m_y), Clamped(m_x + width), Clamped(m_y + metrics.tmHeight)});
        atom.SetAscent(metrics.tmAscent);
        m_x += width;
    }

    /// A closed line is aligned on its bottom. An empty one is as high as a space.
    void CreateNewLine()
    {
        if (OpenLine().empty()) {
            CHTMLAtom& space = m_atoms.emplace_back();
            space.SetText(u" ");
            space.SetPosition({CPoint(0, Clamped(m_y)), m_device.GetTextExtent(u" ")});
        }
        int32_t bottom = Clamped(m_y);
        for (const CHTMLAtom& atom : OpenLine())
            bottom = std::max(bottom, atom.GetPosition().bottom);
        for (CHTMLAtom& atom : OpenLine())
            atom.GetAdrPosition()->OffsetRect(0, Clamped(int64_t{bottom} - atom.GetPosition().bottom));
        m_x = m_rect.left;
        m_y = int64_t{bottom} + 1;
        m_lineStart = m_atoms.size();
    }

    /// The last line is aligned on its baseline.
    void AlignLineAccordingToAscent()
    {
        int ascent = 0;
        for (const CHTMLAtom& atom : OpenLine())
            ascent = std::max(ascent, atom.GetAscent());
        for (CHTMLAtom& atom : OpenLine())
            atom.GetAdrPosition()->OffsetRect(0, ascent - atom.GetAscent());
    }

    CDC& m_device;
    CRect m_rect;
    int64_t m_x;
    int64_t m_y;
    Atoms m_atoms;
    size_t m_lineStart = 0;
};

Atoms BreakIntoLines(CDC& device, const Atoms& runs, const CRect& rect)
{
    LineBreaker breaker(device, rect);
    for (const CHTMLAtom& run : runs)
        breaker.Add(run);
    return breaker.Finish();
}

int32_t HeightOf(const Atoms& atoms, const CRect& rect)
{
    int32_t bottom = atoms.empty() ? 0 : INT32_MIN;
    for (const CHTMLAtom& atom : atoms)
        bottom = std::max(bottom, atom.GetPosition().bottom);
    return Clamped(int64_t{bottom} - rect.top);
}

/// The size of a text that is one run and needs no wrapping. Its font is then left selected.
std::optional<CSize> MeasureSingleLine(CDC& device, const Atoms& runs, const CRect& rect)
{
    if (runs.size() != 1 || runs.front().GetText().Contains(u'\n'))
        return std::nullopt;
    SelectFont(device, runs.front().GetHTMLFont());
    const CSize size = device.GetTextExtent(runs.front().GetText());
    return size.cx < rect.Width() ? std::optional(size) : std::nullopt;
}

int32_t IndentFor(TextAlignment alignment, int64_t spareWidth)
{
    if (alignment == TextAlignment::Centre)
        return Clamped(spareWidth / 2);
    return alignment == TextAlignment::Right ? Clamped(spareWidth - 1) : 0;
}

void DrawAtoms(CDC& device, const Atoms& atoms, int32_t verticalOffset, TextAlignment alignment, int32_t right)
{
    if (alignment != TextAlignment::Left && alignment != TextAlignment::Centre)
        alignment = TextAlignment::Right;
    for (auto atom = atoms.begin(); atom != atoms.end();) {
        const int32_t top = atom->GetPosition().top;
        const auto lineEnd = std::find_if(atom, atoms.end(), [top](auto& it) { return it.GetPosition().top != top; });
        const int32_t indent = IndentFor(alignment, int64_t{right} - std::prev(lineEnd)->GetPosition().right);
        for (; atom != lineEnd; ++atom) {
            CRect position = atom->GetPosition();
            position.OffsetRect(indent, verticalOffset);
            SelectFont(device, atom->GetHTMLFont());
            device.DrawText(atom->GetText(), position);
        }
    }
}

}  // namespace

int CHTMLDrawer::FindHeight(CDC* device, const CString& text, const CPolice& font, const CRect& rect) const
{
    Atoms runs;
    ParseHTMLText(text, CHTMLFont(font), runs);
    if (runs.empty())
        return 0;

    const DeviceState state(*device);
    if (const std::optional<CSize> size = MeasureSingleLine(*device, runs, rect))
        return size->cy;
    return HeightOf(BreakIntoLines(*device, runs, rect), rect);
}

void CHTMLDrawer::DrawHTMLText(CDC* device, const CString& text, const CPolice& font, COLORREF colour,
                               const CRect& rect, TextAlignment alignment) const
{
    CHTMLFont firstFont(font);
    firstFont.SetColor(colour);
    Atoms runs;
    ParseHTMLText(text, firstFont, runs);
    if (runs.empty())
        return;

    const DeviceState state(*device);
    device->SetBkMode(BackgroundMode::Transparent);
    if (const std::optional<CSize> size = MeasureSingleLine(*device, runs, rect)) {
        CRect position = rect;
        position.OffsetRect(IndentFor(alignment, int64_t{rect.Width()} - size->cx), 0);
        position.top = Clamped(rect.top + (int64_t{rect.Height()} - size->cy) / 2);
        device->DrawText(runs.front().GetText(), position);
        return;
    }
    const Atoms atoms = BreakIntoLines(*device, runs, rect);
    const int64_t spareHeight = std::max<int64_t>(int64_t{rect.Height()} - HeightOf(atoms, rect), 0);
    DrawAtoms(*device, atoms, Clamped(spareHeight / 2), alignment, rect.right);
}

}  // namespace velto
