/*
 * Converts between UTF-16 text and bytes in UTF-8, Windows-1252 or little-endian UTF-16.
 * DecodeText and EncodeText pick the conversion. The UTF-8 routines copy leading ASCII themselves,
 * hand the rest to ICU with room for the worst case and then cut the result to length. Characters
 * that do not fit the target are replaced, not reported.
 */
#include "platform/encoding.h"

#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <cstring>
#include <limits>

#include "platform/exception.h"

namespace velto {
namespace {

constexpr UChar32 kReplacementCharacter = 0xFFFD;
// A surrogate pair takes 4 bytes for its two units, so 3 for each unit is always enough.
constexpr size_t kMostUtf8BytesForAUnit = 3;

/// Windows-1252 is Latin-1 but for the 32 bytes from 0x80 on. The five that it leaves open keep their own code.
constexpr char16_t kFirstSpecialByte = 0x80;
constexpr std::u16string_view kSpecialUnits = u"€\x81‚ƒ„…†‡ˆ‰Š‹Œ\x8DŽ\x8F\x90‘’“”•–—˜™š›œ\x9DžŸ";
static_assert(kSpecialUnits.size() == 32);

bool IsSpecialByte(char16_t code)
{
    return code >= kFirstSpecialByte && code < kFirstSpecialByte + kSpecialUnits.size();
}

char Windows1252Byte(char16_t unit)
{
    if (unit <= 0xFF && !IsSpecialByte(unit))
        return static_cast<char>(unit);
    // The position in the table gives the byte: "€" stands first and becomes 0x80. What is not
    // found becomes a question mark.
    const size_t index = kSpecialUnits.find(unit);
    return index == kSpecialUnits.npos ? '?' : static_cast<char>(kFirstSpecialByte + index);
}

int32_t IcuLength(size_t length)
{
    // ICU counts in int32_t, so a longer text has to be refused before the cast.
    if (length > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw CMemoryException();
    return static_cast<int32_t>(length);
}

CString FromUtf16Be(std::string_view bytes)
{
    CString text = FromUtf16Le(bytes);
    // FromUtf16Le has put the bytes together the wrong way round: 0x4100 becomes 0x0041, "A".
    for (char16_t& unit : text.Units())
        unit = static_cast<char16_t>(unit << 8 | unit >> 8);
    return text;
}

}  // namespace

std::string ToUtf8(std::u16string_view text)
{
    std::string bytes;
    AppendUtf8(bytes, text);
    return bytes;
}

void AppendUtf8(std::string& bytes, std::u16string_view text)
{
    // Markup, names and numbers are mostly ASCII, which is copied as it stands.
    size_t start = bytes.size();
    bytes.resize(start + text.size());
    size_t ascii = 0;
    for (char* out = bytes.data() + start; ascii < text.size() && text[ascii] < 0x80; ++ascii)
        out[ascii] = static_cast<char>(text[ascii]);
    start += ascii;
    text.remove_prefix(ascii);

    size_t room = 0;
    for (const char16_t unit : text)
        room += unit < 0x80 ? 1 : kMostUtf8BytesForAUnit;
    // For pure ASCII, room is 0 and the size is already exact. "aé" gets 1 + 3 bytes here and is
    // cut to 3 at the end.
    bytes.resize(start + room);
    if (text.empty())
        return;

    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    // An unpaired surrogate comes out as the replacement character.
    u_strToUTF8WithSub(bytes.data() + start, IcuLength(room), &length, text.data(), IcuLength(text.size()),
                       kReplacementCharacter, nullptr, &status);
    bytes.resize(start + static_cast<size_t>(length));
}

CString FromUtf8(std::string_view bytes)
{
    // One unit for each byte is enough, as no UTF-8 sequence yields more units than it has bytes.
    // Truncate drops the surplus.
    CString text(u'\0', IcuLength(bytes.size()));
    char16_t* out = text.Units().data();
    size_t ascii = 0;
    for (; ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80; ++ascii)
        out[ascii] = static_cast<char16_t>(bytes[ascii]);
    bytes.remove_prefix(ascii);
    if (bytes.empty())
        return text;

    const int32_t room = IcuLength(bytes.size());
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(out + ascii, room, &length, bytes.data(), room, kReplacementCharacter, nullptr, &status);
    text.Truncate(static_cast<int>(ascii) + length);
    return text;
}

bool IsValidUtf8(std::string_view bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    // With no room for output ICU only counts, and reports an overflow for valid text; so only the
    // invalid character status means bad bytes.
    u_strFromUTF8(nullptr, 0, nullptr, bytes.data(), IcuLength(bytes.size()), &status);
    return status != U_INVALID_CHAR_FOUND;
}

std::string ToWindows1252(std::u16string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    // Goes by units, so a character outside the BMP becomes two question marks.
    for (const char16_t unit : text)
        bytes.push_back(Windows1252Byte(unit));
    return bytes;
}

CString FromWindows1252(std::string_view bytes)
{
    CString text;
    text.Units().reserve(bytes.size());
    for (const char byte : bytes) {
        const char16_t code = static_cast<unsigned char>(byte);
        text += IsSpecialByte(code) ? kSpecialUnits[code - kFirstSpecialByte] : code;
    }
    return text;
}

std::string ToUtf16Le(std::u16string_view text)
{
    return std::string(std::string_view(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t)));
}

CString FromUtf16Le(std::string_view bytes)
{
    // The division drops an odd last byte: 5 bytes give 2 units.
    std::u16string units(bytes.size() / sizeof(char16_t), u'\0');
    if (!units.empty())
        std::memcpy(units.data(), bytes.data(), units.size() * sizeof(char16_t));
    return units;
}

CString DecodeText(std::string_view bytes, TextEncoding unmarked)
{
    // A byte order mark outranks the caller's choice and is not part of the text.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return FromUtf8(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE"))
        return FromUtf16Le(bytes.substr(2));
    if (bytes.starts_with("\xFE\xFF"))
        return FromUtf16Be(bytes.substr(2));

    switch (unmarked) {
    case TextEncoding::Windows1252: return FromWindows1252(bytes);
    case TextEncoding::Utf16Le: return FromUtf16Le(bytes);
    default: return FromUtf8(bytes);
    }
}

std::string EncodeText(std::u16string_view text, TextEncoding encoding)
{
    // Writes no byte order mark, so a reader has to know the encoding.
    switch (encoding) {
    case TextEncoding::Windows1252: return ToWindows1252(text);
    case TextEncoding::Utf16Le: return ToUtf16Le(text);
    default: return ToUtf8(text);
    }
}

void AppendCodePoint(CString& text, char32_t codePoint)
{
    if (U_IS_BMP(codePoint)) {
        text += static_cast<char16_t>(codePoint);
    } else {
        text += U16_LEAD(codePoint);
        text += U16_TRAIL(codePoint);
    }
}

CString LeftWhole(const CString& text, int count)
{
    if (count <= 0)
        return {};
    if (text.GetLength() <= count)
        return text;
    // When the last unit kept is the first half of a pair, it goes too, so the result may be one
    // unit shorter than count. The checks above keep the index in range.
    return text.Left(IsHighSurrogate(text[count - 1]) ? count - 1 : count);
}

}  // namespace velto
