#pragma once

#include <cstdint>
#include <string_view>

#include "platform/markup.h"
#include "platform/string.h"

namespace velto {

class COleDateTime;
struct GUID;

/// Typed values in XML, in one text form throughout: doubles as "%.16g" in English notation, booleans as 1 and 0,
/// dates as "%Y-%m-%dT%H:%M:%S+00:00", GUIDs in lower case without braces. No reader fails: what is missing or does
/// not convert gives the default. A number that is there and does not convert is also noted on the document as damage
/// (CMarkup::NoteDamage), which the reader of a whole document refuses.
class CXMLTool {
public:
    using Name = std::u16string_view;

    CXMLTool() = default;
    virtual ~CXMLTool() = default;

    /// Each adds an element after the current one; the new element becomes the current one.
    static void XMLWrite(CMarkup& xml, Name name, const CString& value);
    static void XMLWrite(CMarkup& xml, Name name, const char16_t* value);
    static void XMLWrite(CMarkup& xml, Name name, const COleDateTime& value);
    static void XMLWrite(CMarkup& xml, Name name, int32_t value);
    static void XMLWrite(CMarkup& xml, Name name, int64_t value);
    static void XMLWrite(CMarkup& xml, Name name, double value);
    static void XMLWrite(CMarkup& xml, Name name, bool value);
    static void XMLWriteGuid(CMarkup& xml, Name name, const GUID& value);
    /// These write only a value that differs from the default.
    static void XMLWriteOptional(CMarkup& xml, Name name, const CString& value, const CString& byDefault);
    static void XMLWriteOptional(CMarkup& xml, Name name, const char16_t* value, const char16_t* byDefault);
    static void XMLWriteOptional(CMarkup& xml, Name name, bool value, bool byDefault);

    /// Each finds the next child of that name under the current element, which moves the child position.
    static void XMLRead(CMarkup& xml, Name name, int16_t& value, int16_t byDefault);
    static void XMLRead(CMarkup& xml, Name name, int32_t& value, int32_t byDefault);
    static void XMLRead(CMarkup& xml, Name name, double& value, double byDefault);
    static void XMLRead(CMarkup& xml, Name name, bool& value, bool byDefault);
    static void XMLRead(CMarkup& xml, Name name, CString& value, const CString& byDefault);
    /// A missing or unreadable date sets the status to null and leaves the value.
    static void XMLRead(CMarkup& xml, Name name, COleDateTime& value);
    /// A missing element gives the zero GUID.
    static void XMLReadGuid(CMarkup& xml, Name name, GUID& value);

    /// Each sets an attribute of the current element. An unsigned number is written as the signed one of its bits.
    static void XMLWriteAttrib(CMarkup& xml, Name name, const CString& value);
    static void XMLWriteAttrib(CMarkup& xml, Name name, const char16_t* value);
    static void XMLWriteAttrib(CMarkup& xml, Name name, int32_t value);
    static void XMLWriteAttrib(CMarkup& xml, Name name, uint32_t value);
    static void XMLWriteAttrib(CMarkup& xml, Name name, int64_t value);
    static void XMLWriteAttrib(CMarkup& xml, Name name, double value);
    static void XMLWriteAttrib(CMarkup& xml, Name name, bool value);
    static void XMLWriteGuidAttrib(CMarkup& xml, Name name, const GUID& value);
    /// Writes tabs, line ends and backslashes as backslash escapes.
    static void XMLWriteStringAttrib(CMarkup& xml, Name name, const CString& value);
    /// These write only a value that differs from the default; a NaN is never written.
    static void XMLWriteAttribOptional(CMarkup& xml, Name name, const CString& value, const CString& byDefault);
    static void XMLWriteAttribOptional(CMarkup& xml, Name name, const char16_t* value, const char16_t* byDefault);
    static void XMLWriteAttribOptional(CMarkup& xml, Name name, int32_t value, int32_t byDefault);
    static void XMLWriteAttribOptional(CMarkup& xml, Name name, uint32_t value, uint32_t byDefault);
    static void XMLWriteAttribOptional(CMarkup& xml, Name name, double value, double byDefault);
    static void XMLWriteAttribOptional(CMarkup& xml, Name name, bool value, bool byDefault);

    /// Each reads an attribute of the current element; an empty one counts as missing.
    static void XMLReadAttrib(const CMarkup& xml, Name name, int16_t& value, int16_t byDefault);
    static void XMLReadAttrib(const CMarkup& xml, Name name, int32_t& value, int32_t byDefault);
    static void XMLReadAttrib(const CMarkup& xml, Name name, uint32_t& value, uint32_t byDefault);
    static void XMLReadAttrib(const CMarkup& xml, Name name, double& value, double byDefault);
    /// Also reads "true" and "false".
    static void XMLReadAttrib(const CMarkup& xml, Name name, bool& value, bool byDefault);
    static void XMLReadAttrib(const CMarkup& xml, Name name, CString& value, const CString& byDefault);
    static void XMLReadGuidAttrib(const CMarkup& xml, Name name, GUID& value);
    /// Undoes XMLWriteStringAttrib.
    static void XMLReadStringAttrib(const CMarkup& xml, Name name, CString& value, const CString& byDefault);

    /// Opens the document that a stored field holds, with its root, which must be named `root`, as the current element.
    /// Gives the empty text when it did, and otherwise what is wrong: a text that is no XML, or whose root has another
    /// name, is a damaged field, which its reader reports rather than take for an empty one. Whether an empty field
    /// holds "none" is for the reader to say before it calls this.
    static CString OpenStoredDocument(CMarkup& xml, const CString& text, Name root);

    /// Makes the first child of that name the child position, wherever it stands among the others; false, with the
    /// position unset, when there is none.
    static bool FindChild(CMarkup& xml, Name name);
    /// Calls `read` with the first child of that name as the current element; false when there is none.
    template <class Read>
    static bool ReadFirstChild(CMarkup& xml, Name name, Read read)
    {
        xml.ResetChildPos();
        return ReadChild(xml, name, read);
    }
    /// Calls `read` with the next child of that name as the current element; false when there is none.
    template <class Read>
    static bool ReadChild(CMarkup& xml, Name name, Read read)
    {
        if (!xml.FindChildElem(name))
            return false;
        xml.IntoElem();
        read();
        xml.OutOfElem();
        return true;
    }
    /// The same for each of the following children of that name.
    template <class Read>
    static void ReadChildren(CMarkup& xml, Name name, Read read)
    {
        while (ReadChild(xml, name, read)) {
        }
    }

    /// The document escapes markup itself, so these change nothing.
    static CString MakeXMLProof(const CString& text) { return text; }
    /// For XML that is written as text rather than through a document: & < > and " as entities, so that the text fits
    /// in an element or a double-quoted attribute.
    static CString EscapeMarkup(std::u16string_view text);
    static CString ReadXMLProof(const CString& text) { return text; }

protected:
    static void XMLWriteRaw(CMarkup& xml, Name name, const CString& text);
};

}  // namespace velto
