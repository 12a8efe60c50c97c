#include <openssl/evp.h>
#include <unicode/utf8.h>

#include <algorithm>

#include "foundation/static_tools.h"
#include "platform/encoding.h"
#include "platform/numbers.h"

namespace velto {
namespace {

constexpr size_t kBytesInBase64Line = 54;
constexpr size_t kBase64LineLength = 72;

/// -1 for a unit outside the alphabet.
int Base64Value(char16_t unit)
{
    if (IsAsciiLetter(unit))
        return unit <= u'Z' ? unit - u'A' : unit - u'a' + 26;
    if (IsAsciiDigit(unit))
        return unit - u'0' + 52;
    return unit == u'+' ? 62 : unit == u'/' ? 63 : -1;
}

uint32_t HexValueOrZero(char16_t unit)
{
    return static_cast<uint32_t>(std::max(HexDigitValue(unit), 0));
}

/// True when the bytes hold an ill-formed sequence and no character of several bytes: a text in the code page. A
/// broken sequence counts as no character however many bytes of it the converter takes together, so that an accented
/// letter followed by a byte from 0x80 to 0xBF is still seen as the code page's.
bool IsCodePageText(std::string_view bytes)
{
    bool isIllFormed = false;
    for (int64_t at = 0, length = static_cast<int64_t>(bytes.size()); at < length;) {
        UChar32 character = 0;
        U8_NEXT(bytes.data(), at, length, character);
        if (character >= 0x80)
            return false;
        isIllFormed = isIllFormed || character < 0;
    }
    return isIllFormed;
}

template <class Unit>
std::basic_string<Unit> WithoutUrlEscapes(std::basic_string_view<Unit> text)
{
    std::basic_string<Unit> plain;
    plain.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            plain.push_back(static_cast<Unit>(CStaticTools::HexToAscii(text[i + 1], text[i + 2])));
            i += 2;
        } else {
            plain.push_back(text[i]);
        }
    }
    return plain;
}

}  // namespace

CStringA CStaticTools::ToUTF8(std::u16string_view text)
{
    return ToUtf8(text);
}

CString CStaticTools::FromUTF8(std::string_view bytes)
{
    return IsCodePageText(bytes) ? FromWindows1252(bytes) : FromUtf8(bytes);
}

void CStaticTools::EncodeFromBinary(const void* bytes, size_t length, CString& text)
{
    text.Empty();
    text.Units().reserve((length / kBytesInBase64Line + 1) * (kBase64LineLength + 1));
    for (size_t done = 0; done < length; done += kBytesInBase64Line) {
        const size_t count = std::min(length - done, kBytesInBase64Line);
        unsigned char line[kBase64LineLength + 1];
        const int written = EVP_EncodeBlock(line, static_cast<const uint8_t*>(bytes) + done, static_cast<int>(count));
        text.Units().append(line, line + written);
        if (count == kBytesInBase64Line)
            text += u'\n';
    }
    text += u'\n';
}

void CStaticTools::DecodeToBinary(std::u16string_view text, CByteArray& bytes)
{
    // OpenSSL's decoder would refuse the stray characters and the incomplete last group that are accepted here.
    bytes.clear();
    bytes.reserve(text.size() / 4 * 3 + 2);
    uint32_t bits = 0;
    int bitCount = 0;
    for (const char16_t unit : text) {
        const int value = Base64Value(unit & 0xFF);
        if (value < 0)
            continue;
        bits = bits << 6 | static_cast<uint32_t>(value);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            bytes.push_back(static_cast<uint8_t>(bits >> bitCount));
        }
    }
}

CStringA CStaticTools::EscapeToAscii(std::string_view text)
{
    return WithoutUrlEscapes(text);
}

CString CStaticTools::EscapeToAscii(std::u16string_view text)
{
    return WithoutUrlEscapes(text);
}

uint8_t CStaticTools::HexToAscii(char16_t high, char16_t low)
{
    return static_cast<uint8_t>(HexValueOrZero(high) << 4 | HexValueOrZero(low));
}

int32_t CStaticTools::FromHex(std::u16string_view text)
{
    uint32_t value = 0;
    for (const char16_t unit : TrimmedView(text))
        value = value << 4 | HexValueOrZero(unit);
    return static_cast<int32_t>(value);
}

}  // namespace velto
