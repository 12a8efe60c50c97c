#pragma once

#include <string_view>

#include "interview/outside_text.h"
#include "web-pages/html_tags.h"

// The markup of a page is translated piece by piece, and some pieces again as part of larger ones. While it is still to
// be translated it is a CMixedText, in which every earlier result and every value is marked as finished, so that only
// the author's own markers run, and each of them once.

namespace velto {

inline CMixedText Finished(CString text)
{
    return CMixedText(std::move(text), TextOrigin::Finished);
}

/// A part that is no CMixedText is the author's, or our own.
template <class... Parts>
void AppendAll(CMixedText& text, const Parts&... parts)
{
    (text.Append(parts), ...);
}

template <class... Parts>
CMixedText Join(const Parts&... parts)
{
    CMixedText text;
    AppendAll(text, parts...);
    return text;
}

/// Adds to a list of classes or attributes, with a blank between when neither side is empty.
void AppendWord(CMixedText& list, std::u16string_view word);
/// The text after a blank; nothing for an empty text.
CMixedText AfterBlank(const CMixedText& text);
/// The text and a line end; nothing for an empty text.
CString AsLine(CString text);

CMixedText GetSingleTag(std::u16string_view tag, const CMixedText& attributes);
CMixedText GetTag(std::u16string_view tag, const CMixedText& attributes, const CMixedText& content,
                  bool lineBreaks = true);
/// Nothing for an empty list.
CMixedText GetClassAttribute(const CMixedText& classes);
/// Gathers the class attributes of an attribute text into one at its end, and adds `classes` to it.
void AddClasses(CMixedText& attributes, std::u16string_view classes);
/// Nothing for an empty style.
CString GetStyleAttribute(std::u16string_view style);

constexpr std::u16string_view ScriptBoolean(bool value)
{
    return value ? u"true" : u"false";
}

/// What a respondent entered, escaped to come back unchanged from a value attribute or from a text area. The content
/// of a text area starts with the line break that the browser drops.
CMixedText GetValueAttribute(const CString& value);
CMixedText GetTextAreaContent(const CString& value);

}  // namespace velto
