#pragma once

#include <cstdint>

namespace velto {

/// A position in pixels.
struct CPoint {
    constexpr CPoint() = default;
    constexpr CPoint(int32_t initialX, int32_t initialY) : x(initialX), y(initialY) {}

    bool operator==(const CPoint&) const = default;

    int32_t x = 0;
    int32_t y = 0;
};

/// A width and a height in pixels.
struct CSize {
    constexpr CSize() = default;
    constexpr CSize(int32_t width, int32_t height) : cx(width), cy(height) {}

    bool operator==(const CSize&) const = default;

    int32_t cx = 0;
    int32_t cy = 0;
};

/// A rectangle in pixels; the right and bottom edges lie outside it. Edges come from stored files, so arithmetic on
/// them wraps round instead of overflowing.
struct CRect {
    constexpr CRect() = default;
    constexpr CRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
    constexpr CRect(CPoint topLeft, CSize size) : CRect(0, 0, size.cx, size.cy) { OffsetRect(topLeft.x, topLeft.y); }

    constexpr int32_t Width() const { return static_cast<int32_t>(int64_t{right} - left); }
    constexpr int32_t Height() const { return static_cast<int32_t>(int64_t{bottom} - top); }
    constexpr CSize Size() const { return {Width(), Height()}; }
    constexpr CPoint TopLeft() const { return {left, top}; }
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }

    constexpr void OffsetRect(int32_t dx, int32_t dy)
    {
        left = static_cast<int32_t>(int64_t{left} + dx);
        top = static_cast<int32_t>(int64_t{top} + dy);
        right = static_cast<int32_t>(int64_t{right} + dx);
        bottom = static_cast<int32_t>(int64_t{bottom} + dy);
    }

    /// Moves each edge inwards.
    constexpr void DeflateRect(int32_t l, int32_t t, int32_t r, int32_t b)
    {
        left = static_cast<int32_t>(int64_t{left} + l);
        top = static_cast<int32_t>(int64_t{top} + t);
        right = static_cast<int32_t>(int64_t{right} - r);
        bottom = static_cast<int32_t>(int64_t{bottom} - b);
    }

    bool operator==(const CRect&) const = default;

    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

/// A colour: red in the low byte, then green, then blue.
using COLORREF = uint32_t;

constexpr COLORREF RGB(int red, int green, int blue)
{
    return static_cast<COLORREF>((red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16);
}

constexpr uint8_t GetRValue(COLORREF color)
{
    return static_cast<uint8_t>(color);
}

constexpr uint8_t GetGValue(COLORREF color)
{
    return static_cast<uint8_t>(color >> 8);
}

constexpr uint8_t GetBValue(COLORREF color)
{
    return static_cast<uint8_t>(color >> 16);
}

}  // namespace velto
