/*
 * Turns a colour text into a number with red in the lowest byte, then green, then blue, the layout
 * of a Windows COLORREF. GetColorFromString chooses by prefix between the functional form, "#"
 * with hex digits, and a name searched in a sorted table. The three paths meet in FromComponents,
 * which fixes the byte order. When a text cannot be read, the result is false and the caller's
 * colour stays as it was.
 */
#include <algorithm>
#include <string_view>
#include <vector>

#include "foundation/static_tools.h"
#include "screens/html_drawer.h"

namespace velto {

namespace {

// The number is in HTML order, with red in the highest byte, so it must go through FromComponents
// before it is handed out.
struct NamedColour {
    std::u16string_view name;
    uint32_t rrggbb;
};

/// The 140 colour names of HTML, sorted.
constexpr NamedColour kNamedColours[] = {
    {u"aliceblue", 0xF0F8FF},
    {u"antiquewhite", 0xFAEBD7},
    {u"aqua", 0x00FFFF},
    {u"aquamarine", 0x7FFFD4},
    {u"azure", 0xF0FFFF},
    {u"beige", 0xF5F5DC},
    {u"bisque", 0xFFE4C4},
    {u"black", 0x000000},
    {u"blanchedalmond", 0xFFEBCD},
    {u"blue", 0x0000FF},
    {u"blueviolet", 0x8A2BE2},
    {u"brown", 0xA52A2A},
    {u"burlywood", 0xDEB887},
    {u"cadetblue", 0x5F9EA0},
    {u"chartreuse", 0x7FFF00},
    {u"chocolate", 0xD2691E},
    {u"coral", 0xFF7F50},
    {u"cornflowerblue", 0x6495ED},
    {u"cornsilk", 0xFFF8DC},
    {u"crimson", 0xDC143C},
    {u"cyan", 0x00FFFF},
    {u"darkblue", 0x00008B},
    {u"darkcyan", 0x008B8B},
    {u"darkgoldenrod", 0xB8860B},
    {u"darkgray", 0xA9A9A9},
    {u"darkgreen", 0x006400},
    {u"darkkhaki", 0xBDB76B},
    {u"darkmagenta", 0x8B008B},
    {u"darkolivegreen", 0x556B2F},
    {u"darkorange", 0xFF8C00},
    {u"darkorchid", 0x9932CC},
    {u"darkred", 0x8B0000},
    {u"darksalmon", 0xE9967A},
    {u"darkseagreen", 0x8FBC8F},
    {u"darkslateblue", 0x483D8B},
    {u"darkslategray", 0x2F4F4F},
    {u"darkturquoise", 0x00CED1},
    {u"darkviolet", 0x9400D3},
    {u"deeppink", 0xFF1493},
    {u"deepskyblue", 0x00BFFF},
    {u"dimgray", 0x696969},
    {u"dodgerblue", 0x1E90FF},
    {u"firebrick", 0xB22222},
    {u"floralwhite", 0xFFFAF0},
    {u"forestgreen", 0x228B22},
    {u"fuchsia", 0xFF00FF},
    {u"gainsboro", 0xDCDCDC},
    {u"ghostwhite", 0xF8F8FF},
    {u"gold", 0xFFD700},
    {u"goldenrod", 0xDAA520},
    {u"gray", 0x808080},
    {u"green", 0x008000},
    {u"greenyellow", 0xADFF2F},
    {u"honeydew", 0xF0FFF0},
    {u"hotpink", 0xFF69B4},
    {u"indianred", 0xCD5C5C},
    {u"indigo", 0x4B0082},
    {u"ivory", 0xFFFFF0},
    {u"khaki", 0xF0E68C},
    {u"lavender", 0xE6E6FA},
    {u"lavenderblush", 0xFFF0F5},
    {u"lawngreen", 0x7CFC00},
    {u"lemonchiffon", 0xFFFACD},
    {u"lightblue", 0xADD8E6},
    {u"lightcoral", 0xF08080},
    {u"lightcyan", 0xE0FFFF},
    {u"lightgoldenrodyellow", 0xFAFAD2},
    {u"lightgray", 0xD3D3D3},
    {u"lightgreen", 0x90EE90},
    {u"lightpink", 0xFFB6C1},
    {u"lightsalmon", 0xFFA07A},
    {u"lightseagreen", 0x20B2AA},
    {u"lightskyblue", 0x87CEFA},
    {u"lightslategray", 0x778899},
    {u"lightsteelblue", 0xB0C4DE},
    {u"lightyellow", 0xFFFFE0},
    {u"lime", 0x00FF00},
    {u"limegreen", 0x32CD32},
    {u"linen", 0xFAF0E6},
    {u"magenta", 0xFF00FF},
    {u"maroon", 0x800000},
    {u"mediumaquamarine", 0x66CDAA},
    {u"mediumblue", 0x0000CD},
    {u"mediumorchid", 0xBA55D3},
    {u"mediumpurple", 0x9370DB},
    {u"mediumseagreen", 0x3CB371},
    {u"mediumslateblue", 0x7B68EE},
    {u"mediumspringgreen", 0x00FA9A},
    {u"mediumturquoise", 0x48D1CC},
    {u"mediumvioletred", 0xC71585},
    {u"midnightblue", 0x191970},
    {u"mintcream", 0xF5FFFA},
    {u"mistyrose", 0xFFE4E1},
    {u"moccasin", 0xFFE4B5},
    {u"navajowhite", 0xFFDEAD},
    {u"navy", 0x000080},
    {u"oldlace", 0xFDF5E6},
    {u"olive", 0x808000},
    {u"olivedrab", 0x6B8E23},
    {u"orange", 0xFFA500},
    {u"orangered", 0xFF4500},
    {u"orchid", 0xDA70D6},
    {u"palegoldenrod", 0xEEE8AA},
    {u"palegreen", 0x98FB98},
    {u"paleturquoise", 0xAFEEEE},
    {u"palevioletred", 0xDB7093},
    {u"papayawhip", 0xFFEFD5},
    {u"peachpuff", 0xFFDAB9},
    {u"peru", 0xCD853F},
    {u"pink", 0xFFC0CB},
    {u"plum", 0xDDA0DD},
    {u"powderblue", 0xB0E0E6},
    {u"purple", 0x800080},
    {u"red", 0xFF0000},
    {u"rosybrown", 0xBC8F8F},
    {u"royalblue", 0x4169E1},
    {u"saddlebrown", 0x8B4513},
    {u"salmon", 0xFA8072},
    {u"sandybrown", 0xF4A460},
    {u"seagreen", 0x2E8B57},
    {u"seashell", 0xFFF5EE},
    {u"sienna", 0xA0522D},
    {u"silver", 0xC0C0C0},
    {u"skyblue", 0x87CEEB},
    {u"slateblue", 0x6A5ACD},
    {u"slategray", 0x708090},
    {u"snow", 0xFFFAFA},
    {u"springgreen", 0x00FF7F},
    {u"steelblue", 0x4682B4},
    {u"tan", 0xD2B48C},
    {u"teal", 0x008080},
    {u"thistle", 0xD8BFD8},
    {u"tomato", 0xFF6347},
    {u"turquoise", 0x40E0D0},
    {u"violet", 0xEE82EE},
    {u"wheat", 0xF5DEB3},
    {u"white", 0xFFFFFF},
    {u"whitesmoke", 0xF5F5F5},
    {u"yellow", 0xFFFF00},
    {u"yellowgreen", 0x9ACD32},
};
// ReadName's binary search needs this order. The check compares the characters as they are while
// the search ignores case; the two agree because the names hold lower-case letters only, so a new
// name must keep to that.
static_assert(std::ranges::is_sorted(kNamedColours, {}, &NamedColour::name));

// Only the low 8 bits of each component count, so 256 becomes 0 and -1 becomes 255. For example
// 255, 128, 0 gives 0x0080FF.
uint32_t FromComponents(uint32_t red, uint32_t green, uint32_t blue)
{
    return (red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16;
}

// Reads what stands between the first "(" and the next ")"; at least three components are needed
// and further ones are ignored. So "rgba(10,20,30,1)" gives 0x1E140A, the same as "rgb(10,20,30)".
bool ReadFunctionalForm(const CString& text, uint32_t& colour)
{
    const int open = text.Find(u'(');
    // A missing "(" also makes this -1, so the one test below covers both brackets. Searching from
    // the opening one passes over a ")" that stands before it.
    const int close = open < 0 ? -1 : text.Find(u')', open);
    if (close < 0)
        return false;
    std::vector<int32_t> components;
    // In "rgb(1,2,3)" the brackets are at 3 and 9, so this takes 5 characters from position 4:
    // "1,2,3".
    CStaticTools::FindTokensLong(text.Mid(open + 1, close - open - 1), u',', components);
    if (components.size() < 3)
        return false;
    colour = FromComponents(components[0], components[1], components[2]);
    return true;
}

bool ReadName(const CString& text, uint32_t& colour)
{
    const NamedColour* named = std::ranges::lower_bound(kNamedColours, text.View(), LessNoCase(), &NamedColour::name);
    // lower_bound gives the first name not below the text, which need not be equal: "grey" lands
    // on "honeydew" and is refused. The end must be tested first, since a text behind
    // "yellowgreen" leaves no entry to look at.
    if (named == std::end(kNamedColours) || !EqualsNoCase(named->name, text))
        return false;
    // The shifted values still carry higher bits, which FromComponents masks off: for orange,
    // 0xFFA500 >> 8 is 0xFFA5 and only 0xA5 is kept. The result is 0x00A5FF.
    colour = FromComponents(named->rrggbb >> 16, named->rrggbb >> 8, named->rrggbb);
    return true;
}

// Padding on the left means that missing digits are taken from red first. "ABC" gives red 0x00,
// green 0x0A and blue 0xBC, so 0xBC0A00; no digits at all give black.
uint32_t FromHexDigits(const CString& digits)
{
    // Existing captions rely on "#ABC" meaning "#000ABC", not "#AABBCC".
    const CString padded = CString(u'0', 6 - digits.GetLength()) + digits;
    const auto byteAt = [&](int position) { return CStaticTools::FromHex(padded.Mid(position, 2)); };
    return FromComponents(byteAt(0), byteAt(2), byteAt(4));
}

}  // namespace

bool CHTMLDrawer::GetColorFromString(const CString& text, uint32_t& colour)
{
    // This prefix settles the form: without usable brackets the text fails and is not tried as a
    // name. No name in the table starts with "rgb", so none is hidden by it.
    if (StartsWithNoCase(text, u"rgb"))
        return ReadFunctionalForm(text, colour);
    if (!text.StartsWith(u"#"))
        return ReadName(text, colour);
    colour = FromHexDigits(text.Mid(1));
    return true;
}

}  // namespace velto
