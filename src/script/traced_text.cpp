/*
 * Carries the origins of text units along while string functions build their results, and stores
 * both in a call. Origins are either empty or have an entry for each unit of the text. The setters
 * pass a text with empty origins on without them, and end by marking the result's origins as
 * exact.
 */
#include "script/traced_text.h"

#include <algorithm>
#include <utility>

#include "script/call.h"

namespace velto {

void TracedText::Append(std::u16string_view piece, const TextOrigins& pieceOrigins)
{
    // Must come before the text grows, as its length tells how many units the present origins
    // stand for.
    AppendOrigins(origins, text.GetLength(), pieceOrigins, CountOf(piece));
    text.Append(piece);
}

void TracedText::Append(std::u16string_view source, const TextOrigins& sourceOrigins, int first, int end)
{
    const auto isOutside = [](TextOrigin origin) { return origin != TextOrigin::Author; };
    const int length = end - first;
    // A slice of the author's units alone leaves empty origins empty. Otherwise the units already
    // there are filled in first: "ab" plus one outside unit gives three entries.
    if (!sourceOrigins.empty() && std::any_of(sourceOrigins.begin() + first, sourceOrigins.begin() + end, isOutside)) {
        if (origins.empty())
            origins.assign(static_cast<size_t>(text.GetLength()), TextOrigin::Author);
        origins.insert(origins.end(), sourceOrigins.begin() + first, sourceOrigins.begin() + end);
    } else {
        AppendOrigins(origins, text.GetLength(), TextOrigin::Author, length);
    }
    text.Append(source.substr(static_cast<size_t>(first), static_cast<size_t>(length)));
}

void SetTracedResult(CCall& call, TracedText traced)
{
    if (traced.origins.empty())
        call.Result().SetValue(std::move(traced.text));
    else
        call.Result().SetValue(std::move(traced.text), std::move(traced.origins));
    call.ResultOriginsAreExact();
}

void SetSliceResult(CCall& call, std::u16string_view piece, int first)
{
    // The result may be operand 0 itself, so its origins are taken before it is set.
    TextOrigins origins = SliceOrigins(call.Origins(0), first, first + CountOf(piece));
    if (origins.empty())
        call.Result().SetText(piece);
    else
        call.Result().SetValue(CString(piece), std::move(origins));
    call.ResultOriginsAreExact();
}

void SetUnitForUnitResult(CCall& call, CString text)
{
    TextOrigins origins = call.Origins(0);
    if (origins.empty())
        call.Result().SetValue(std::move(text));
    else
        call.Result().SetValue(std::move(text), std::move(origins));
    call.ResultOriginsAreExact();
}

}  // namespace velto
