/*
 * Maps a Windows code page number to the charset name that a page declares, by a linear search of
 * a fixed table, with iso-8859-1 for a number that the table lacks.
 */
#include <algorithm>

#include "web-pages/internet_options.h"

namespace velto {
namespace {

struct Charset {
    int32_t codePage;
    std::u16string_view name;
};

// The search does not depend on the order of the rows, but a code page must appear once, since the
// first match wins. Names may repeat: 50220 and 50222 share one, so a name does not lead back to a
// single number.
constexpr Charset kCharsets[] = {
    {852, u"ibm852"},
    {866, u"ibm866"},
    {874, u"windows-874"},
    {932, u"shift-jis"},
    {936, u"gb2312"},
    {949, u"ks_c_5601"},
    {950, u"big5"},
    {1200, u"unicode"},
    {1201, u"unicodeFEFF"},
    {1250, u"windows-1250"},
    {1251, u"windows-1251"},
    {1253, u"windows-1253"},
    {1254, u"windows-1254"},
    {1255, u"windows-1255"},
    {1256, u"windows-1256"},
    {1257, u"windows-1257"},
    {1258, u"windows-1258"},
    {20105, u"irv"},
    {20106, u"DIN_66003"},
    {20107, u"SEN_850200_B"},
    {20108, u"NS_4551-1"},
    {20866, u"koi8-r"},
    {28591, u"iso-8859-1"},
    {28592, u"iso-8859-2"},
    {28593, u"iso-8859-3"},
    {28594, u"iso-8859-4"},
    {28595, u"iso-8859-5"},
    {28596, u"iso-8859-6"},
    {28597, u"iso-8859-7"},
    {28598, u"iso-8859-8"},
    {50000, u"x-user-defined"},
    {50220, u"iso-2022-jp"},
    {50221, u"csISO2022JP"},
    {50222, u"iso-2022-jp"},
    {50225, u"iso-2022-kr"},
    {50932, u"_autodetect"},
    {50949, u"_autodetect_kr"},
    {51932, u"x-euc"},
    {51949, u"euc-kr"},
    {52936, u"hz-gb-2312"},
    {65000, u"utf-7"},
    {65001, u"utf-8"},
};

}  // namespace

CString CInternetOptions::GetCharsetString(int32_t codePage)
{
    // Code page 1252 has no row, for example, and so gets the fallback name.
    const Charset* charset = std::ranges::find(kCharsets, codePage, &Charset::codePage);
    return charset == std::end(kCharsets) ? u"iso-8859-1" : charset->name;
}

}  // namespace velto
