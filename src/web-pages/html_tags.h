#pragma once

#include <cstdint>
#include <string_view>

#include "platform/string.h"

namespace velto {

class CMixedText;

// Writers of tags and attributes. None of them escapes anything, and an attribute text brings its own leading blank.

CString GetOpenTag(std::u16string_view tag, std::u16string_view attributes = {});
CString GetCloseTag(std::u16string_view tag);
CString GetSingleTag(std::u16string_view tag, std::u16string_view attributes = {});
/// A whole element. With `lineBreaks`, the content stands on lines of its own.
CString GetTag(std::u16string_view tag, std::u16string_view attributes, std::u16string_view content,
               bool lineBreaks = true);
CString GetHTMLAttr(std::u16string_view name, std::u16string_view value);
CString GetHTMLAttr(std::u16string_view name, int32_t value);

/// "rrggbb", without "#", for a colour whose low byte is red.
CString ColorToHTML(uint32_t colour);

/// Moves the values of the class attributes out of an attribute text, to the end of `classes`, whether they stand in
/// double quotes, in single quotes or in none.
void ExtractClassAttributeFromTD(CString& attributes, CString& classes);
void ExtractClassAttributeFromTD(CMixedText& attributes, CMixedText& classes);
/// The same for style attributes, which are joined with ";".
void ExtractStyleAttributeFromTD(CString& attributes, CString& styles);
void ExtractStyleAttributeFromTD(CMixedText& attributes, CMixedText& styles);
/// Hides an element through the style attribute of its attribute text.
void AddInvisibleInAttributes(CMixedText& attributes);

}  // namespace velto
