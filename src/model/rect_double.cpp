/*
 * Converts a rectangle between twips and whole pixels, moves it, and passes its four numbers
 * through an archive.
 */
#include "model/rect_double.h"

#include "foundation/archive_version.h"
#include "platform/numbers.h"

namespace velto {
namespace {

// Multiplying by this does not always round as dividing by 15 does, and stored layouts depend on the result.
constexpr double kPixelsPerTwip = 1 / CRectDouble::kTwipsPerPixel;

}  // namespace

void CRectDouble::Translate(double dx, double dy)
{
    m_left += dx;
    m_top += dy;
}

int CRectDouble::GetLeftInPixels() const
{
    return TruncateTo(m_left * kPixelsPerTwip);
}

int CRectDouble::GetTopInPixels() const
{
    return TruncateTo(m_top * kPixelsPerTwip);
}

int CRectDouble::GetWidthInPixels() const
{
    return TruncateTo(m_width * kPixelsPerTwip);
}

int CRectDouble::GetHeightInPixels() const
{
    return TruncateTo(m_height * kPixelsPerTwip);
}

void CRectDouble::FromRect(const CRect& pixels)
{
    SetLeftInPixels(pixels.left);
    SetTopInPixels(pixels.top);
    SetWidthInPixels(pixels.Width());
    SetHeightInPixels(pixels.Height());
}

CRect CRectDouble::ToRect() const
{
    // The far edges are truncated from the unrounded sums, not added up from truncated parts. With
    // left 10 and width 10 twips the edges become 0 and 1 (from 1.33), although GetWidthInPixels
    // gives 0, so the result can be a pixel wider than that getter says.
    return {GetLeftInPixels(), GetTopInPixels(), TruncateTo(m_left * kPixelsPerTwip + m_width * kPixelsPerTwip),
            TruncateTo(m_top * kPixelsPerTwip + m_height * kPixelsPerTwip)};
}

void CRectDouble::Serialize(CArchiveVersion& archive)
{
    archive.Transfer(m_left, m_top, m_width, m_height);
}

}  // namespace velto
