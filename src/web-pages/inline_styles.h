#pragma once

#include <string_view>

#include "platform/string.h"
#include "screens/text_alignment.h"

// Fonts, colours and alignments as CSS declarations, each with its closing ";".

namespace velto {

class CElement;
class CPolice;

/// The element's font and colours; empty unless it asks for them to be written.
CString PrepareScreen_GetHtmlStyleOfElement(const CElement& element);
/// What sets the font of a pane apart from that of its block.
CString GetFontDifferences(const CPolice& font, const CPolice& blockFont);
std::u16string_view GetAlignmentStyle(TextAlignment alignment);

}  // namespace velto
