/*
 * Keeps the drawing state, returning each replaced value so that a caller can restore it, and sums
 * character advances into a text width.
 */
#include "platform/device_context.h"

#include <unicode/utf16.h>

#include <algorithm>
#include <limits>
#include <utility>

namespace velto {

CFont CDC::SelectObject(const CFont& font)
{
    return std::exchange(m_font, font);
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    return std::exchange(m_textColor, color);
}

BackgroundMode CDC::SetBkMode(BackgroundMode mode)
{
    return std::exchange(m_backgroundMode, mode);
}

CSize CDC::GetTextExtent(std::u16string_view text)
{
    // Summed in 64 bits, so a long text cannot overflow before the clamp.
    int64_t width = 0;
    for (size_t position = 0; position < text.size();) {
        char32_t character = 0;
        // Reads a surrogate pair as one character and moves position past it.
        U16_NEXT(text, position, text.size(), character);
        width += GetCharAdvance(character);
    }
    // Half the range leaves callers room to add an origin.
    constexpr int64_t kWidest = std::numeric_limits<int32_t>::max() / 2;
    return {static_cast<int32_t>(std::min(width, kWidest)), GetTextMetrics().tmHeight};
}

void CDC::DrawText(std::u16string_view, const CRect&) {}

TEXTMETRICW CFixedMetricsDC::GetTextMetrics()
{
    // The descent is the remainder: a height of 10 gives 7 and 3.
    const int32_t ascent = m_glyph.cy * 3 / 4;
    return {m_glyph.cy, ascent, m_glyph.cy - ascent};
}

}  // namespace velto
