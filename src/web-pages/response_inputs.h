#pragma once

#include "web-pages/page_record.h"

// What the radio buttons and check boxes of screen elements and of response blocks have in common.

namespace velto {

/// The texts around the input of one response while its markup is being decided.
struct ResponseInput {
    /// Ties the caption to the input, and marks the input for the options' response skin if there is one.
    void ImpactSkin(const PageRecord& page, const CString& labelStyle, bool isRadio);
    /// The mark alone, for an input without a caption.
    void MarkForSkin(const PageRecord& page);
    /// Gives the attribute that marks the response as exclusive in HTML; XHTML gets a class instead.
    CString MarkExclusive(const PageRecord& page);
    /// Names the input by the row's label and by the column's heading, or by its own caption where no label tag
    /// does; nothing when the author named it already, or when nothing would tell it from the others of its row.
    CString GetNameAttribute(const CString& rowId = {}, const CString& columnId = {}) const;
    /// The input's tag with all that stands around it.
    CMixedText Around(const CMixedText& tag, const CString& media = {}) const;

    ControlTexts texts;
    CMixedText caption;
    CMixedText prefix = {};
    CMixedText classes = {};
    /// The id of what shows the caption, with the markers of the response; empty when nothing does or its id holds
    /// a blank.
    CString captionId = {};
    bool labelNamesInput = false;  ///< The caption is a label tag for the input.
};

/// Both are empty where they do not apply.
CString GetCheckedAttribute(const CElement& element);
CString GetResponseIdAttribute(const CInternetOptions& options, int32_t responseCode);

/// Whether each check box gets a hidden twin, in which the client script keeps the order of the choices.
bool HasOrderFields(const CInternetOptions& options, const CQuestion& question);

}  // namespace velto
