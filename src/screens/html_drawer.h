#pragma once

#include <cstdint>

#include "platform/string.h"

namespace velto {

/// The small subset of HTML in which the captions of classic screens are written.
class CHTMLDrawer {
public:
    /// Reads "rgb(r,g,b)", "#rrggbb" or an HTML colour name into a colour whose low byte is red. False, with the
    /// colour untouched, for any other text.
    static bool GetColorFromString(const CString& text, uint32_t& colour);
};

}  // namespace velto
