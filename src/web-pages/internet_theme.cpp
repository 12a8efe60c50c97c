/*
 * Holds the look of interview pages as a fixed array of texts and converts it to and from XML
 * attributes and colour notations. One constant table gives each property its name, kind and
 * defaults, and a property's id is its index in both the table and the array. Lookups by name
 * first find the id and then use the access by id, which checks the range.
 */
#include "web-pages/internet_theme.h"

#include <string_view>
#include <vector>

#include "foundation/static_tools.h"
#include "foundation/xml_tool.h"
#include "platform/collections.h"
#include "platform/numbers.h"

namespace velto {

namespace {

// The kind only answers the questions of IsPropertyColor and IsPropertyMultiline. Values are
// stored as plain text whatever their kind, and setting one does not check it.
enum class Kind { Text, Colour, Multiline };

// The two defaults differ for SmallFS: a new theme holds "0.85rem", but an absent attribute means
// ".85rem". ToXML therefore writes "0.85rem" out and omits ".85rem", and both come back unchanged.
struct Property {
    std::u16string_view name;
    Kind kind;
    std::u16string_view byDefault;
    /// What a missing attribute stands for.
    std::u16string_view xmlDefault = byDefault;
};

/// In the order of PropId.
constexpr Property kProperties[] = {
    {u"FontFamily", Kind::Text, u"Arial, Helvetica, sans-serif"},
    {u"BaseFS", Kind::Text, u"16px"},
    {u"LargeFS", Kind::Text, u"1.5rem"},
    {u"NormalFS", Kind::Text, u"1.05rem"},
    {u"SmallFS", Kind::Text, u"0.85rem", u".85rem"},
    {u"LineHeight", Kind::Text, u"1.2"},
    {u"BorderWidth", Kind::Text, u"1px"},
    {u"BorderRadius", Kind::Text, u"0.1875em"},
    {u"HPadding", Kind::Text, u"1.0em"},
    {u"VPadding", Kind::Text, u"1.0em"},
    {u"WhiteColor", Kind::Colour, u"1694498815"},           // #ffffff
    {u"BlackColor", Kind::Colour, u"1679958562"},           // #222222
    {u"PrimaryColor", Kind::Colour, u"1682520872"},         // #283b49
    {u"PrimaryDarkColor", Kind::Colour, u"1680877337"},     // #192730
    {u"PrimaryLightColor", Kind::Colour, u"1685677384"},    // #486579
    {u"SecondaryColor", Kind::Colour, u"1681212383"},       // #df4335
    {u"SecondaryDarkColor", Kind::Colour, u"1679238319"},   // #af2417
    {u"SecondaryLightColor", Kind::Colour, u"1684895984"},  // #f0786d
    {u"NeutralColor", Kind::Colour, u"1692261853"},         // #dddddd
    {u"NeutralDarkColor", Kind::Colour, u"1688906410"},     // #aaaaaa
    {u"NeutralLightColor", Kind::Colour, u"1693380334"},    // #eeeeee
    {u"ErrorColor", Kind::Colour, u"1680554432"},           // #c0392b
    {u"SuccessColor", Kind::Colour, u"1681901197"},         // #8dc63f
    {u"AdditionalJavascript", Kind::Multiline, u""},
    {u"AdditionalCSS", Kind::Multiline, u""},
};
// Checks the number of rows but not their order. Two swapped rows would still compile and give
// each property the other's name and default.
static_assert(CountOf(kProperties) == CInternetTheme::kPropertyCount);

constexpr std::u16string_view kThemeElement = u"Theme";

size_t IndexOfProperty(CInternetTheme::PropId id)
{
    return static_cast<size_t>(id);
}

bool IsKnown(CInternetTheme::PropId id)
{
    // A negative id turns into a huge index in the cast to size_t, so this one test covers both
    // ends of the range.
    return IsValidIndex(kProperties, IndexOfProperty(id));
}

// Keeps the low eight bits and does not clamp: 300 gives 44 and -1 gives 255. The unsigned result
// lets IsStringColour shift it by 24 without signed overflow.
uint32_t LowByte(double number)
{
    return static_cast<uint32_t>(TruncateTo<int64_t>(number)) & 0xFF;
}

}  // namespace

CInternetTheme::CInternetTheme()
{
    for (size_t i = 0; i < m_properties.size(); ++i)
        m_properties[i] = kProperties[i].byDefault;
}

CInternetTheme& CInternetTheme::operator=(const CInternetTheme& source)
{
    if (this != &source)
        CopyProperties(source);
    return *this;
}

const CString& CInternetTheme::GetPropertyString(PropId id) const
{
    // The method returns a reference, so the answer for an unknown id needs an object that
    // outlives the call.
    static const CString kEmpty;
    return IsKnown(id) ? m_properties[IndexOfProperty(id)] : kEmpty;
}

void CInternetTheme::SetPropertyString(PropId id, const CString& value)
{
    if (IsKnown(id))
        m_properties[IndexOfProperty(id)] = value;
}

CString CInternetTheme::GetPropValue(const CString& name) const
{
    PropId id{};
    return AttributeNameToPropId(name, id) ? GetPropertyString(id) : CString();
}

bool CInternetTheme::SetPropValue(const CString& name, const CString& value)
{
    PropId id{};
    if (!AttributeNameToPropId(name, id))
        return false;
    SetPropertyString(id, value);
    return true;
}

CString CInternetTheme::PropIdToAttributeName(PropId id)
{
    return IsKnown(id) ? kProperties[IndexOfProperty(id)].name : std::u16string_view();
}

bool CInternetTheme::AttributeNameToPropId(const CString& name, PropId& id)
{
    // The counter has the enum's underlying type because PropId{i} does not accept a narrowing
    // conversion from a wider variable.
    for (int16_t i = 0; i < kPropertyCount; ++i) {
        if (EqualsNoCase(kProperties[i].name, name)) {
            id = PropId{i};
            return true;
        }
    }
    return false;
}

bool CInternetTheme::IsPropertyColor(PropId id)
{
    return IsKnown(id) && kProperties[IndexOfProperty(id)].kind == Kind::Colour;
}

bool CInternetTheme::IsPropertyColor(const CString& name)
{
    PropId id{};
    return AttributeNameToPropId(name, id) && IsPropertyColor(id);
}

bool CInternetTheme::IsPropertyMultiline(PropId id)
{
    return IsKnown(id) && kProperties[IndexOfProperty(id)].kind == Kind::Multiline;
}

bool CInternetTheme::IsStringColour(const CString& text, uint32_t& colour, bool withOpacity)
{
    // Set first, so that each failing return below leaves 0 in the result.
    colour = 0;
    // A text with markers or an inline script has no value until it is translated.
    if (text.Contains(u"!!") || text.Contains(u"??") || text.Contains(u"{%"))
        return false;

    std::vector<double> numbers;
    CStaticTools::LireChaineSeparateurDouble(text, u',', numbers, true);
    if (numbers.size() == 1) {
        // A single number is taken as already packed, including its opacity byte, even when
        // withOpacity is false.
        colour = static_cast<uint32_t>(TruncateTo<int64_t>(numbers[0]));
        return true;
    }
    if (numbers.size() != 3 && numbers.size() != 4)
        return false;

    // Red goes into the lowest byte. "40,59,73" gives 40 + 59 * 256 + 73 * 65536 = 4799272; with
    // opacity, the missing fourth number counts as 1, which adds 100 << 24 and gives 1682520872,
    // the default PrimaryColor.
    colour = LowByte(numbers[0]) | LowByte(numbers[1]) << 8 | LowByte(numbers[2]) << 16;
    if (withOpacity) {
        const double opacity = numbers.size() == 4 ? numbers[3] : 1;
        colour |= LowByte(opacity * 100) << 24;
    }
    return true;
}

CString CInternetTheme::GetPropColor(uint32_t colour)
{
    const double opacity = (colour >> 24) * 0.01;
    const int32_t hundredths = TruncateTo(opacity * 100);
    // Picks the fewest decimals that show the opacity: 25 percent gives "0.25", 50 gives "0.5" and
    // 100 gives "1". The packed 1682520872 thus becomes "40,59,73,1".
    const char16_t* format = hundredths % 10 != 0    ? u"%d,%d,%d,%.2f"
                             : hundredths % 100 != 0 ? u"%d,%d,%d,%.1f"
                                                     : u"%d,%d,%d,%.0f";
    return Formatted(format, colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF, opacity);
}

void CInternetTheme::ToXML(CMarkup& xml) const
{
    // The element is not entered, so the caller's next AddElem places a sibling after it.
    xml.AddElem(kThemeElement);
    for (size_t i = 0; i < m_properties.size(); ++i)
        CXMLTool::XMLWriteAttribOptional(xml, kProperties[i].name, m_properties[i], kProperties[i].xmlDefault);
}

void CInternetTheme::FromXML(CMarkup& xml)
{
    // Without a Theme element the properties stay as they are. With one, each absent attribute is
    // set to its xmlDefault, so nothing of the earlier look remains.
    if (!CXMLTool::FindChild(xml, kThemeElement))
        return;
    xml.IntoElem();
    for (size_t i = 0; i < m_properties.size(); ++i)
        CXMLTool::XMLReadAttrib(xml, kProperties[i].name, m_properties[i], kProperties[i].xmlDefault);
    xml.OutOfElem();
}

}  // namespace velto
