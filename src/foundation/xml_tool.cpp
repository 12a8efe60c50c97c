/*
 * Writes typed values as elements and attributes of a CMarkup document and reads them back. Each
 * writer turns its value into text and hands it to XMLWriteRaw or SetAttrib. The number readers
 * fetch the text and pass it through IntegerOr or DoubleOr, which supply the default and note
 * unreadable numbers on the document. Reading elements moves the child position forward, so a
 * series of XMLRead calls has to follow the order in which the elements stand, or reset the
 * position first.
 */
#include "foundation/xml_tool.h"

#include <cmath>

#include "foundation/guid.h"
#include "foundation/static_tools.h"
#include "platform/numbers.h"
#include "platform/ole_date_time.h"
#include "platform/uuid.h"

namespace velto {
namespace {

/// A string attribute writes each of the first characters as a backslash and its partner in the second.
constexpr std::u16string_view kEscaped = u"\t\n\r\\";
// Matched to kEscaped by index, so both must keep the same length and order.
constexpr std::u16string_view kEscapeLetters = u"tnr\\";

CString NumberText(double value)
{
    // Sixteen significant digits write 0.1 as 0.1, where seventeen would give 0.10000000000000001.
    return CStaticTools::FormatDoubleAsEnglish(u"%.16g", value);
}

CString GuidText(const GUID& guid)
{
    return FormatBareGuid(guid).MakeLower();
}

/// Where a number stands: an attribute of the current element, or the text of its current child.
struct Place {
    CXMLTool::Name name;
    // Selects the wording of the damage note; the number is read the same way in both cases.
    bool attribute;
};

/// Notes a text that holds no number as damage of the document, for its reader to refuse: the writers write each
/// number in full, so the default would take the place of what was written. The one such text that a writer gives is
/// that of a NaN, which reads as the default as it always has.
[[gnu::noinline]] void NoteNoNumber(const CMarkup& xml, Place place, const CString& text)
{
    // The NaN texts are made by NumberText itself, so the comparison follows whatever spelling the
    // formatter uses. Both signs are tried because a NaN may be printed with a minus.
    if (text == NumberText(std::nan("")) || text == NumberText(-std::nan("")))
        return;
    xml.NoteDamage(place.attribute ? Formatted(u"the attribute %s of the element %s holds no number: \"%s\"",
                                               place.name, xml.GetTagName(), text)
                                   : Formatted(u"the element %s inside %s holds no number: \"%s\"", place.name,
                                               xml.GetTagName(), text));
}

/// A text that holds no number gives the default, as the empty text of an absent value does.
template <class Number, class Read>
Number NumberOr(const CMarkup& xml, Place place, const CString& text, Number byDefault, Read read)
{
    // Has to come before the read: a missing child or attribute arrives here as empty text, and it
    // must give the default without being noted as damage.
    if (text.IsEmpty())
        return byDefault;
    if (Number value{}; read(text, value))
        return value;
    NoteNoNumber(xml, place, text);
    return byDefault;
}

// All integer readers come through here, whatever their width, so the text is always parsed as a
// signed 32-bit number.
inline int32_t IntegerOr(const CMarkup& xml, Place place, const CString& text, int32_t byDefault)
{
    return NumberOr(xml, place, text, byDefault,
                    [](const CString& digits, int32_t& value) { return CStaticTools::EstLong(digits, value); });
}

inline double DoubleOr(const CMarkup& xml, Place place, const CString& text, double byDefault)
{
    return NumberOr(xml, place, text, byDefault,
                    [](const CString& digits, double& value) { return CStaticTools::EstDouble(digits, value, true); });
}

/// Empty when there is no such child.
CString NextChildText(CMarkup& xml, CXMLTool::Name name)
{
    // The search goes on from the current child, so an element that stands before it is not found
    // and reads as missing.
    return xml.FindChildElem(name) ? xml.GetChildData() : CString();
}

}  // namespace

CString CXMLTool::OpenStoredDocument(CMarkup& xml, const CString& text, Name root)
{
    if (!xml.SetDoc(text))
        return u"it is not well-formed XML: " + xml.GetError();
    // Checks the name and also makes the root the current element, which the caller's reads rely
    // on.
    if (!xml.FindElem(root))
        return Formatted(u"its root element is not \"%s\"", root);
    return {};
}

bool CXMLTool::FindChild(CMarkup& xml, Name name)
{
    // Without the reset, the search would start after the current child and miss an earlier one.
    xml.ResetChildPos();
    return xml.FindChildElem(name);
}

void CXMLTool::XMLWriteRaw(CMarkup& xml, Name name, const CString& text)
{
    xml.AddElem(name, text);
}

void CXMLTool::XMLWrite(CMarkup& xml, Name name, const CString& value)
{
    XMLWriteRaw(xml, name, value);
}

// Needed for string literals: without this overload, C++ would prefer the built-in conversion from
// pointer to bool over the one to CString, and write "1".
void CXMLTool::XMLWrite(CMarkup& xml, Name name, const char16_t* value)
{
    XMLWriteRaw(xml, name, value);
}

void CXMLTool::XMLWrite(CMarkup& xml, Name name, const COleDateTime& value)
{
    // The offset is fixed text and nothing is converted, so the value has to be in UTC already.
    XMLWriteRaw(xml, name, value.Format(u"%Y-%m-%dT%H:%M:%S+00:00"));
}

void CXMLTool::XMLWrite(CMarkup& xml, Name name, int32_t value)
{
    XMLWriteRaw(xml, name, IntegerText(value));
}

void CXMLTool::XMLWrite(CMarkup& xml, Name name, int64_t value)
{
    XMLWriteRaw(xml, name, IntegerText(value));
}

void CXMLTool::XMLWrite(CMarkup& xml, Name name, double value)
{
    XMLWriteRaw(xml, name, NumberText(value));
}

void CXMLTool::XMLWrite(CMarkup& xml, Name name, bool value)
{
    XMLWriteRaw(xml, name, value ? u"1" : u"0");
}

void CXMLTool::XMLWriteGuid(CMarkup& xml, Name name, const GUID& value)
{
    XMLWriteRaw(xml, name, GuidText(value));
}

// An omitted element reads back correctly only if the reader passes the same default.
void CXMLTool::XMLWriteOptional(CMarkup& xml, Name name, const CString& value, const CString& byDefault)
{
    if (value != byDefault)
        XMLWrite(xml, name, value);
}

// Takes literals for the same reason as the XMLWrite overload, and compares them as CString, by
// content and not by address.
void CXMLTool::XMLWriteOptional(CMarkup& xml, Name name, const char16_t* value, const char16_t* byDefault)
{
    XMLWriteOptional(xml, name, CString(value), CString(byDefault));
}

void CXMLTool::XMLWriteOptional(CMarkup& xml, Name name, bool value, bool byDefault)
{
    if (value != byDefault)
        XMLWrite(xml, name, value);
}

void CXMLTool::XMLRead(CMarkup& xml, Name name, int16_t& value, int16_t byDefault)
{
    value = static_cast<int16_t>(IntegerOr(xml, {name, false}, NextChildText(xml, name), byDefault));
}

void CXMLTool::XMLRead(CMarkup& xml, Name name, int32_t& value, int32_t byDefault)
{
    value = IntegerOr(xml, {name, false}, NextChildText(xml, name), byDefault);
}

void CXMLTool::XMLRead(CMarkup& xml, Name name, double& value, double byDefault)
{
    value = DoubleOr(xml, {name, false}, NextChildText(xml, name), byDefault);
}

void CXMLTool::XMLRead(CMarkup& xml, Name name, bool& value, bool byDefault)
{
    // Any number but 0 is true. The words "true" and "false" get no special treatment here, unlike
    // in XMLReadAttrib.
    value = IntegerOr(xml, {name, false}, NextChildText(xml, name), byDefault) != 0;
}

void CXMLTool::XMLRead(CMarkup& xml, Name name, CString& value, const CString& byDefault)
{
    // The default stands in only for a missing element. An element that is there but empty gives
    // the empty text, so an empty value survives XMLWriteOptional with a non-empty default.
    value = xml.FindChildElem(name) ? xml.GetChildData() : byDefault;
}

void CXMLTool::XMLRead(CMarkup& xml, Name name, COleDateTime& value)
{
    // Parsed into a separate object, so that a failed parse cannot disturb the caller's date
    // beyond its status.
    COleDateTime date;
    if (CStaticTools::wfc_parse_iso_8601_string(NextChildText(xml, name), date))
        value = date;
    else
        value.SetStatus(COleDateTime::null);
}

void CXMLTool::XMLReadGuid(CMarkup& xml, Name name, GUID& value)
{
    if (xml.FindChildElem(name))
        CGuid::Convert(xml.GetChildData(), value);
    else
        value = {};
}

void CXMLTool::XMLWriteAttrib(CMarkup& xml, Name name, const CString& value)
{
    xml.SetAttrib(name, value);
}

// Keeps literals away from the bool overload, as in XMLWrite.
void CXMLTool::XMLWriteAttrib(CMarkup& xml, Name name, const char16_t* value)
{
    xml.SetAttrib(name, CString(value));
}

void CXMLTool::XMLWriteAttrib(CMarkup& xml, Name name, int32_t value)
{
    xml.SetAttrib(name, IntegerText(value));
}

void CXMLTool::XMLWriteAttrib(CMarkup& xml, Name name, uint32_t value)
{
    // 4294967295 is written as -1, which keeps it within the range that IntegerOr can read.
    XMLWriteAttrib(xml, name, static_cast<int32_t>(value));
}

void CXMLTool::XMLWriteAttrib(CMarkup& xml, Name name, int64_t value)
{
    xml.SetAttrib(name, IntegerText(value));
}

void CXMLTool::XMLWriteAttrib(CMarkup& xml, Name name, double value)
{
    xml.SetAttrib(name, NumberText(value));
}

void CXMLTool::XMLWriteAttrib(CMarkup& xml, Name name, bool value)
{
    xml.SetAttrib(name, value ? u"1" : u"0");
}

void CXMLTool::XMLWriteGuidAttrib(CMarkup& xml, Name name, const GUID& value)
{
    xml.SetAttrib(name, GuidText(value));
}

// XML parsers turn a bare tab or line end in an attribute into a space, so these are written as
// two visible characters. The backslash is doubled so that a real backslash followed by n is not
// read back as a line end.
void CXMLTool::XMLWriteStringAttrib(CMarkup& xml, Name name, const CString& value)
{
    CString text;
    for (const char16_t unit : value) {
        const size_t escape = kEscaped.find(unit);
        if (escape != std::u16string_view::npos)
            text += u'\\';
        text += escape != std::u16string_view::npos ? kEscapeLetters[escape] : unit;
    }
    xml.SetAttrib(name, text);
}

void CXMLTool::XMLWriteAttribOptional(CMarkup& xml, Name name, const CString& value, const CString& byDefault)
{
    if (value != byDefault)
        XMLWriteAttrib(xml, name, value);
}

void CXMLTool::XMLWriteAttribOptional(CMarkup& xml, Name name, const char16_t* value, const char16_t* byDefault)
{
    XMLWriteAttribOptional(xml, name, CString(value), CString(byDefault));
}

void CXMLTool::XMLWriteAttribOptional(CMarkup& xml, Name name, int32_t value, int32_t byDefault)
{
    if (value != byDefault)
        XMLWriteAttrib(xml, name, value);
}

void CXMLTool::XMLWriteAttribOptional(CMarkup& xml, Name name, uint32_t value, uint32_t byDefault)
{
    if (value != byDefault)
        XMLWriteAttrib(xml, name, value);
}

void CXMLTool::XMLWriteAttribOptional(CMarkup& xml, Name name, double value, double byDefault)
{
    // islessgreater is false when either side is NaN, whereas != would be true. A NaN default
    // therefore means that no value is written.
    if (std::islessgreater(value, byDefault))
        XMLWriteAttrib(xml, name, value);
}

void CXMLTool::XMLWriteAttribOptional(CMarkup& xml, Name name, bool value, bool byDefault)
{
    if (value != byDefault)
        XMLWriteAttrib(xml, name, value);
}

void CXMLTool::XMLReadAttrib(const CMarkup& xml, Name name, int16_t& value, int16_t byDefault)
{
    value = static_cast<int16_t>(IntegerOr(xml, {name, true}, xml.GetAttrib(name), byDefault));
}

void CXMLTool::XMLReadAttrib(const CMarkup& xml, Name name, int32_t& value, int32_t byDefault)
{
    value = IntegerOr(xml, {name, true}, xml.GetAttrib(name), byDefault);
}

void CXMLTool::XMLReadAttrib(const CMarkup& xml, Name name, uint32_t& value, uint32_t byDefault)
{
    // The default makes the trip through int32_t too and comes back unchanged. A stored -1 becomes
    // 4294967295, which undoes the cast in XMLWriteAttrib.
    value = static_cast<uint32_t>(IntegerOr(xml, {name, true}, xml.GetAttrib(name), static_cast<int32_t>(byDefault)));
}

void CXMLTool::XMLReadAttrib(const CMarkup& xml, Name name, double& value, double byDefault)
{
    value = DoubleOr(xml, {name, true}, xml.GetAttrib(name), byDefault);
}

void CXMLTool::XMLReadAttrib(const CMarkup& xml, Name name, bool& value, bool byDefault)
{
    const CString text = xml.GetAttrib(name);
    // The two words are settled first, so they never reach the number reader and are not noted as
    // damage. Empty text gives the default, and any number but 0 is true.
    value = text == u"true" || (text != u"false" && IntegerOr(xml, {name, true}, text, byDefault) != 0);
}

void CXMLTool::XMLReadAttrib(const CMarkup& xml, Name name, CString& value, const CString& byDefault)
{
    CString text = xml.GetAttrib(name);
    // Unlike the element reader, this cannot tell an empty attribute from a missing one: both give
    // the default.
    value = text.IsEmpty() ? CString(byDefault) : std::move(text);
}

void CXMLTool::XMLReadGuidAttrib(const CMarkup& xml, Name name, GUID& value)
{
    CGuid::Convert(xml.GetAttrib(name), value);
}

void CXMLTool::XMLReadStringAttrib(const CMarkup& xml, Name name, CString& value, const CString& byDefault)
{
    const CString text = xml.GetAttrib(name);
    CString plain;
    for (int at = 0; at < text.GetLength(); ++at) {
        // Works from left to right, so a doubled backslash followed by n yields one backslash and
        // an n. A backslash before any other character is no escape and stays in the text.
        const size_t escape = text[at] == u'\\' ? kEscapeLetters.find(text[at + 1]) : std::u16string_view::npos;
        if (escape == std::u16string_view::npos) {
            plain += text[at];
        } else {
            plain += kEscaped[escape];
            // Steps over the letter, which was consumed together with its backslash.
            ++at;
        }
    }
    // Tested after the escapes are undone; an empty result gives the default.
    value = plain.IsEmpty() ? byDefault : plain;
}

CString CXMLTool::EscapeMarkup(std::u16string_view text)
{
    CString escaped;
    // Each unit of the source is looked at once, so the ampersands that begin the new entities are
    // not escaped again. Apostrophes pass unchanged, which is why the result does not suit a
    // single-quoted attribute.
    for (const char16_t unit : text) {
        switch (unit) {
        case u'&': escaped += u"&amp;"; break;
        case u'<': escaped += u"&lt;"; break;
        case u'>': escaped += u"&gt;"; break;
        case u'"': escaped += u"&quot;"; break;
        default: escaped += unit;
        }
    }
    return escaped;
}

}  // namespace velto
