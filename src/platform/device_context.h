#pragma once

#include <cstdint>
#include <string_view>

#include "platform/geometry.h"

namespace velto {

inline constexpr int32_t kFontWeightNormal = 400;
inline constexpr int32_t kFontWeightBold = 700;

/// The room for a face name in a logical font, terminator included.
inline constexpr int kFaceNameSize = 32;

/// A logical font: what is asked for, whatever is installed.
struct LOGFONTW {
    int32_t lfHeight = 0;  ///< Pixels: the em size when negative, the line height when positive; 0 for the default.
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    char16_t lfFaceName[kFaceNameSize] = {};
};

/// A font that can be selected into a device context. A plain value.
class CFont {
public:
    CFont() = default;
    explicit CFont(const LOGFONTW& logFont) : m_logFont(logFont) {}

    const LOGFONTW& GetLogFont() const { return m_logFont; }

private:
    LOGFONTW m_logFont;
};

/// The vertical measures of a font, in pixels.
struct TEXTMETRICW {
    int32_t tmHeight = 0;  ///< Ascent plus descent: the height of one line.
    int32_t tmAscent = 0;
    int32_t tmDescent = 0;
};

enum class BackgroundMode { Transparent = 1, Opaque = 2 };

/// A surface on which single lines of text are measured and drawn. The library's own surfaces only measure; a host
/// that draws captions derives its own. One context is used by one thread at a time.
///
/// The width of a text is the sum of the advances of its characters, so a caller may keep running sums.
class CDC {
public:
    virtual ~CDC() = default;

    /// Makes a copy of the font the current one and returns the font that it replaces.
    CFont SelectObject(const CFont& font);
    const CFont& GetCurrentFont() const { return m_font; }

    /// Each setter returns the value that it replaces.
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_textColor; }
    BackgroundMode SetBkMode(BackgroundMode mode);
    BackgroundMode GetBkMode() const { return m_backgroundMode; }

    /// The size of the text on one line in the current font; "&" and line breaks are characters like any other.
    CSize GetTextExtent(std::u16string_view text);

    /// Vertical pixels per inch; 0 when no device stands behind the context.
    virtual int GetPixelsPerInch() const { return 96; }

    /// The width in pixels of one character in the current font.
    virtual int GetCharAdvance(char32_t character) = 0;

    virtual TEXTMETRICW GetTextMetrics() = 0;

    /// Draws the text on one line from the top left of the rectangle, in the current font and colour.
    virtual void DrawText(std::u16string_view text, const CRect& rect);

private:
    CFont m_font;
    COLORREF m_textColor = 0;
    BackgroundMode m_backgroundMode = BackgroundMode::Opaque;
};

/// A context on which every character has the same size in every font, for layouts that must not depend on the fonts
/// installed. The ascent is three quarters of the height.
class CFixedMetricsDC : public CDC {
public:
    explicit CFixedMetricsDC(CSize glyph = {10, 16}) : m_glyph(glyph) {}

    int GetCharAdvance(char32_t) override { return m_glyph.cx; }
    TEXTMETRICW GetTextMetrics() override;

private:
    CSize m_glyph;
};

}  // namespace velto
