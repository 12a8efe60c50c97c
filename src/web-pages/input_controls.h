#pragma once

#include "web-pages/page_record.h"

// The markup of single controls, with the texts around them. The caller registers the question's handler and has the
// result translated.

namespace velto {

/// A control to be written for an element of a screen or of a pane, which gives the entry, the value and the size.
struct InputControl {
    const CElement& element;
    const ControlTexts& texts;
    const CString& inputType;  ///< Empty means "text".
    CString media = {};        ///< Finished HTML.
    bool visible = true;
};

CMixedText AddNumericControl(const InputControl& control);
/// A text area, unless the element is one line high.
CMixedText AddOpenControl(const InputControl& control);
CMixedText AddSemiOpenControl(const InputControl& control);
CMixedText AddRankControl(const InputControl& control);
CMixedText AddGaugeControl(const InputControl& control);
CMixedText AddDateControl(const InputControl& control, const CString& calendarButton);
CMixedText AddTimeControl(const InputControl& control);
CMixedText AddModalityFilterControl(const InputControl& control);

// Lists show no media, and only the filter can be hidden.
CMixedText AddComboBoxControl(const PageRecord& page, const InputControl& control);
CMixedText AddListBoxControl(const PageRecord& page, const InputControl& control, bool multiple);
CMixedText AddHierarchicalFilterControl(const PageRecord& page, const InputControl& control, char16_t separator);

// These three ask the desktop program that shows the page to act.
CMixedText AddRecordingControl(const InputControl& control);
CMixedText AddBroadcastControl(const PageRecord& page, const InputControl& control);
CMixedText AddMediaControl(const PageRecord& page, const InputControl& control);

}  // namespace velto
