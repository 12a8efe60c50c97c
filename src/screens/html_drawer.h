#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "foundation/police.h"
#include "platform/collections.h"
#include "platform/geometry.h"
#include "platform/string.h"
#include "screens/text_alignment.h"

namespace velto {

class CDC;

/// A font with the colour and the size step that HTML tags give it.
class CHTMLFont : public CPolice {
public:
    CHTMLFont() = default;
    explicit CHTMLFont(const CPolice& font) : CPolice(font) {}

    COLORREF GetColor() const { return m_colour; }
    void SetColor(COLORREF colour) { m_colour = colour; }
    /// From 1 to 7 in ordinary use; 3 is normal.
    int16_t GetHTMLSize() const { return m_step; }
    void SetHTMLSize(int16_t step) { m_step = step; }
    /// The size of a step relative to the normal one.
    static double GetHTMLSizeCoeffient(int16_t step);

private:
    COLORREF m_colour = 0;
    int16_t m_step = 3;
};

/// A run of text in one font.
class CHTMLAtom {
public:
    const CString& GetText() const { return m_text; }
    void SetText(CString text) { m_text = std::move(text); }
    const CHTMLFont& GetHTMLFont() const { return m_font; }
    void SetHTMLFont(const CHTMLFont& font) { m_font = font; }
    /// In pixels, once the runs are broken into lines.
    const CRect& GetPosition() const { return m_position; }
    CRect* GetAdrPosition() { return &m_position; }
    void SetPosition(const CRect& position) { m_position = position; }
    int GetAscent() const { return m_ascent; }
    void SetAscent(int ascent) { m_ascent = ascent; }
    /// Where the run begins in the parsed text.
    int GetStart() const { return m_start; }
    void SetStart(int start) { m_start = start; }

private:
    CString m_text;
    CHTMLFont m_font;
    CRect m_position;
    int m_ascent = 0;
    int m_start = 0;
};

/// Measures and draws the small subset of HTML in which the captions of classic screens are written: bold, italic,
/// underline, line breaks, font and span. Other tags are ignored. A device gets its font and colour back afterwards.
class CHTMLDrawer {
public:
    using Atoms = std::vector<CHTMLAtom>;

    /// Appends the runs of the text. A line break is the run "\r\n".
    void ParseHTMLText(const CString& text, const CHTMLFont& font, Atoms& atoms) const;
    CString RemoveTags(const CString& text) const;
    /// The height in pixels of the text when it is wrapped into the rectangle's width.
    int FindHeight(CDC* device, const CString& text, const CPolice& font, const CRect& rect) const;
    /// A text that is lower than the rectangle is centred vertically.
    void DrawHTMLText(CDC* device, const CString& text, const CPolice& font, COLORREF colour, const CRect& rect,
                      TextAlignment alignment) const;

    /// Reads "rgb(r,g,b)", "#rrggbb" or an HTML colour name into a colour whose low byte is red. False, with the
    /// colour untouched, for any other text.
    static bool GetColorFromString(const CString& text, uint32_t& colour);
};

}  // namespace velto
