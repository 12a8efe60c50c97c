// "HMacSHA1", which signs the links that lead a respondent back to a panel.

#include <array>
#include <mutex>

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
    CMixedText url = call.Interview().TranslateMixed(argument, translation).EscapedWithOrigins(translation.target);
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
