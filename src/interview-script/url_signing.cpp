// "HMacSHA1", which signs the links that lead a respondent back to a panel.

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/hmac_sha1.h"
#include "foundation/static_tools.h"
#include "interview-script/builtin_functions.h"
#include "interview-script/masque_call.h"
#include "interview/masque_saisie.h"
#include "platform/encoding.h"

namespace velto {
namespace {

std::mutex signingKeysLock;
std::array<std::string, CMasqueLanguage::kSigningKeyCount> signingKeys;

bool NamesKey(int number)
{
    return number >= 1 && number <= CMasqueLanguage::kSigningKeyCount;
}

std::string GetSigningKey(int number)
{
    const std::lock_guard lock(signingKeysLock);
    return At(signingKeys, NamesKey(number) ? number - 1 : 0);
}

/// In the URL-safe Base64 alphabet, without padding.
CString Signature(const std::string& message, const std::string& key)
{
    const auto bytesOf = [](const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); };
    uint8_t digest[CHMAC_SHA1::kDigestLength];
    CHMAC_SHA1().HMAC_SHA1(bytesOf(message), CountOf(message), bytesOf(key), CountOf(key), digest);

    CString text;
    CStaticTools::EncodeFromBinary(digest, sizeof digest, text);
    text.Replace(u'+', u'-');
    text.Replace(u'/', u'_');
    return text.TrimRight(u"=\n");
}

/// Whether the segment of a path is one that a browser takes out, "." or "..", also written with "%2e"; 1 or 2 for the
/// count of its dots, else 0.
int DotsOf(std::u16string_view segment)
{
    CString lower(segment);
    lower.MakeLower();
    if (lower == u"." || lower == u"%2e")
        return 1;
    return lower == u".." || lower == u".%2e" || lower == u"%2e." || lower == u"%2e%2e" ? 2 : 0;
}

/// The address as a browser sends it, which is what the panel gets to verify: in the path of an address on the web a
/// backslash is a slash, and a segment "." or ".." is taken out, with the one before for "..". Nothing where outside
/// text stands in such a segment, which would let an answer climb up the author's path.
std::optional<CMixedText> AsTheBrowserSendsIt(const CMixedText& url)
{
    const CString& text = url.Text();
    const int schemeEnd = text.Find(u"://");
    CString scheme = text.Left(std::max(schemeEnd, 0));
    scheme.MakeLower();
    if (scheme != u"http" && scheme != u"https")
        return url;
    const size_t delimiter = text.View().find_first_of(u"/\\?#", schemeEnd + 3);
    if (delimiter == std::u16string_view::npos || text[static_cast<int>(delimiter)] == u'?' ||
        text[static_cast<int>(delimiter)] == u'#')
        return url;
    const int pathBegin = static_cast<int>(delimiter);
    const int pathEnd = static_cast<int>(std::min(text.View().find_first_of(u"?#", delimiter), text.View().size()));
    const std::u16string_view path = text.View().substr(pathBegin, pathEnd - pathBegin);
    // The usual address has neither, and stays as it is.
    if (path.find(u'\\') == path.npos && path.find(u'.') == path.npos && path.find(u'%') == path.npos)
        return url;

    std::vector<std::pair<int, int>> kept;  // Where each segment that stays begins and ends; an empty one at the end.
    for (int begin = pathBegin + 1, end = begin;; begin = end + 1) {
        for (end = begin; end < pathEnd && text[end] != u'/' && text[end] != u'\\';)
            ++end;
        const bool isLast = end == pathEnd;
        if (const int dots = DotsOf(text.View().substr(begin, end - begin)); dots == 0) {
            kept.emplace_back(begin, end);
        } else {
            for (int index = begin; index < end; ++index) {
                if (url.IsOutside(index))
                    return std::nullopt;
            }
            if (dots == 2 && !kept.empty())
                kept.pop_back();
            if (isLast)
                kept.emplace_back(end, end);
        }
        if (isLast)
            break;
    }
    CMixedText sent = url.Slice(0, pathBegin);
    for (const auto& [begin, end] : kept) {
        sent.Append(u"/");
        sent.Append(url, begin, end);
    }
    sent.Append(url, pathEnd, text.GetLength());
    return sent;
}

}  // namespace

bool CMasqueLanguage::SetSigningKey(int number, std::string key)
{
    if (!NamesKey(number))
        return false;
    const std::lock_guard lock(signingKeysLock);
    At(signingKeys, number - 1) = std::move(key);
    return true;
}

void RunSignUrl(CMasqueCall& call)
{
    const std::string key = GetSigningKey(RoundToInteger(call.Number(2)));
    if (key.empty())
        return call.Result().SetRunError();

    // Only the respondent's units of the address are encoded: its structure is the author's.
    const TranslateContext translation = {.position = call.Dialect().GetCurrentEntry(), .target = TextTarget::Url};
    const CMixedText argument(call.Text(0), call.Origins(0));
    std::optional<CMixedText> sent = AsTheBrowserSendsIt(
        call.Interview().TranslateMixed(argument, translation).EscapedWithOrigins(translation.target));
    if (!sent)
        return call.Result().SetRunError();
    CMixedText url = std::move(*sent);
    if (!url.Text().Contains(u'?'))
        url.Append(u"?");
    else if (!url.Text().EndsWith(u"?") && !url.Text().EndsWith(u"&"))
        url.Append(u"&");

    // The peers verify the bytes of the ANSI code page.
    const CString signature = Signature(ToWindows1252(url.Text()), key);
    // The parameter's name is a query key like any other: what of it came from outside is encoded.
    url.Append(CMixedText(call.Text(1), call.Origins(1)).EscapedWithOrigins(TextTarget::Url));
    url.Append(u"=" + signature);
    SetMixedValue(call.Result(), std::move(url));
    call.ResultOriginsAreExact();
}

}  // namespace velto
