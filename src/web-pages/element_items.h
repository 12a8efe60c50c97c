#pragma once

#include "screens/screen_element_type.h"
#include "web-pages/page_record.h"

namespace velto {

/// One element of a row on its way into the page.
struct ElementItem {
    const CElement& element;
    ControlTexts texts;
    CString style;
    CMixedText cell;  ///< The attributes of its cell, which its writer may change.
    int height = 0;   ///< In pixels; reported by a response block in the fixed layout.
};

/// The finished HTML of an element. It also gives the page the question's handler and whatever the element's media
/// resource needs. A kind that has no markup, and an input whose question is unknown, give nothing.
CString WriteItem(PageRecord& page, ElementItem& item);

/// Whether the element's cell gets the class of a control.
bool CountsAsControl(ScreenElementType type);

}  // namespace velto
