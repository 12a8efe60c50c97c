#include "foundation/text_origin.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace velto {

bool HasOutsideUnits(const TextOrigins& origins)
{
    return std::ranges::any_of(origins, [](TextOrigin origin) { return origin != TextOrigin::Author; });
}

bool AllUnitsAre(const TextOrigins& origins, int length, TextOrigin origin)
{
    if (origins.empty())
        return origin == TextOrigin::Author || length <= 0;
    return std::ranges::all_of(origins, [origin](TextOrigin each) { return each == origin; });
}

void DropAuthorOnly(TextOrigins& origins)
{
    if (!origins.empty() && !HasOutsideUnits(origins))
        TextOrigins().swap(origins);
}

void AppendOrigins(TextOrigins& origins, int length, const TextOrigins& piece, int pieceLength)
{
    if (piece.empty())
        return AppendOrigins(origins, length, TextOrigin::Author, pieceLength);
    origins.resize(static_cast<size_t>(std::max(length, 0)), TextOrigin::Author);
    origins.insert(origins.end(), piece.begin(), piece.end());
}

void AppendOrigins(TextOrigins& origins, int length, TextOrigin origin, int pieceLength)
{
    if (pieceLength <= 0 || (origin == TextOrigin::Author && origins.empty()))
        return;
    origins.resize(static_cast<size_t>(std::max(length, 0)), TextOrigin::Author);
    origins.insert(origins.end(), static_cast<size_t>(pieceLength), origin);
}

TextOrigins SliceOrigins(const TextOrigins& origins, int first, int end)
{
    const auto size = static_cast<int>(origins.size());
    first = std::clamp(first, 0, size);
    end = std::clamp(end, first, size);
    TextOrigins slice;
    const auto begin = origins.begin() + first;
    if (std::any_of(begin, origins.begin() + end, [](TextOrigin origin) { return origin != TextOrigin::Author; }))
        slice.assign(begin, origins.begin() + end);
    return slice;
}

TextOrigins FitOrigins(TextOrigins origins, int length)
{
    if (std::cmp_equal(origins.size(), length)) {
        DropAuthorOnly(origins);
        return origins;
    }
    if (!HasOutsideUnits(origins))
        return {};
    // Piped outside text is escaped on a page even where a script writes it as markup, and so stays piped here.
    const bool isPiped = std::ranges::find(origins, TextOrigin::OutsidePiped) != origins.end();
    return TextOrigins(static_cast<size_t>(std::max(length, 0)),
                       isPiped ? TextOrigin::OutsidePiped : TextOrigin::Outside);
}

}  // namespace velto
