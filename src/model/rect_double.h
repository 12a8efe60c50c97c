/*
 * Holds a position and a size in twips and derives the right and bottom edges on demand. Changing
 * the left or top edge therefore shifts the whole rectangle, while its size stays. The pixel
 * setters and getters work on the same four numbers and keep no pixel value of their own.
 */
#pragma once

#include "platform/geometry.h"

namespace velto {

class CArchiveVersion;

/// A rectangle in twips.
class CRectDouble {
public:
    static constexpr double kTwipsPerPixel = 15;

    CRectDouble() = default;
    CRectDouble(double left, double top, double width, double height)
        : m_left(left), m_top(top), m_width(width), m_height(height)
    {}

    bool operator==(const CRectDouble& other) const = default;

    double GetLeft() const { return m_left; }
    void SetLeft(double value) { m_left = value; }
    double GetTop() const { return m_top; }
    void SetTop(double value) { m_top = value; }
    double GetWidth() const { return m_width; }
    void SetWidth(double value) { m_width = value; }
    double GetHeight() const { return m_height; }
    void SetHeight(double value) { m_height = value; }
    /// Setting the right or bottom edge changes the size.
    double GetRight() const { return m_left + m_width; }
    // The left edge stays put: with left 30, a right edge of 100 gives width 70, and one of 20
    // gives width -10.
    void SetRight(double value) { m_width = value - m_left; }
    double GetBottom() const { return m_top + m_height; }
    void SetBottom(double value) { m_height = value - m_top; }
    void Translate(double dx, double dy);

    // Pixels, truncated toward zero.
    int GetLeftInPixels() const;
    int GetTopInPixels() const;
    int GetWidthInPixels() const;
    int GetHeightInPixels() const;
    // Whole pixels drop what lies between them: 20 twips read as 1 pixel, and setting that pixel
    // back leaves 15.
    void SetLeftInPixels(int pixels) { m_left = pixels * kTwipsPerPixel; }
    void SetTopInPixels(int pixels) { m_top = pixels * kTwipsPerPixel; }
    void SetWidthInPixels(int pixels) { m_width = pixels * kTwipsPerPixel; }
    void SetHeightInPixels(int pixels) { m_height = pixels * kTwipsPerPixel; }
    void FromRect(const CRect& pixels);
    CRect ToRect() const;

    void Serialize(CArchiveVersion& archive);

private:
    double m_left = 0;
    double m_top = 0;
    double m_width = 0;
    double m_height = 0;
};

}  // namespace velto
