// Outside text in the author's addresses, against curl's reading of them: an address that may be sent has the scheme,
// host, port, path segments and query keys that it has with a harmless value in the same place.

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <random>

#include "interview/outside_text.h"
#include "platform/encoding.h"

namespace velto {
namespace {

constexpr char16_t kMarker = u'\u00A4';  ///< Stands for a stretch of outside text in the patterns.

const char16_t* const kSchemes[] = {u"http://", u"https://", u"h\u00A4://", u"\u00A4//", u"http:/\u00A4/"};
const char16_t* const kUsers[] = {u"", u"", u"u:\u00A4@", u"\u00A4@"};
const char16_t* const kHosts[] = {u"127.0.0.1", u"\u00A4.example", u"panel.\u00A4", u"\u00A4", u"[::1]"};
const char16_t* const kPorts[] = {u"", u":8080", u":\u00A4", u":80\u00A4"};
const char16_t* const kPaths[] = {u"",       u"/",           u"/a/\u00A4",   u"/\u00A4",
                                  u"\u00A4", u"/a\u00A4b/c", u"/a/\u00A4/b", u"/a/.\u00A4"};
const char16_t* const kQueries[] = {u"", u"?id=\u00A4", u"?\u00A4=1", u"?a=1&b=\u00A4", u"?\u00A4"};
const char16_t* const kFragments[] = {u"", u"#\u00A4", u"#top"};
const char16_t* const kOutside[] = {
    u"/evil?x=1&y=2#z",
    u"127.0.0.1:18732/stolen#",
    u"@127.0.0.1:18732/via-userinfo?",
    u":81",
    u"a b",
    u"%41",
    u"\u00E9\u4E2D",
    u"\U0001F600",
    u"&k=v",
    u"#",
    u"?",
    u"/",
    u"..",
    u".",
    u"\r\n",
    u"\\",
    u"[::2]",
    u"x",
    u"panel",
    u"evil.com",
    u"@",
    u"=",
};

/// What curl reads in an address; `isRead` is false where it cannot read it.
struct Parts {
    /// Keys of outside text differ from the harmless value's, and only their number must be the same.
    bool Matches(const Parts& harmless) const
    {
        const auto sameKey = [](const std::string& key, const std::string& harmlessKey) {
            return harmlessKey.find('x') != std::string::npos || key == harmlessKey;
        };
        return isRead == harmless.isRead && scheme == harmless.scheme && user == harmless.user &&
               host == harmless.host && port == harmless.port && fragment == harmless.fragment &&
               pathSegments == harmless.pathSegments && std::ranges::equal(queryKeys, harmless.queryKeys, sameKey);
    }

    /// For the test's messages.
    friend void PrintTo(const Parts& parts, std::ostream* out)
    {
        *out << (parts.isRead ? "" : "unread ") << parts.scheme << " " << parts.user << " " << parts.host << " "
             << parts.port << " " << parts.pathSegments << " segments, keys";
        for (const std::string& key : parts.queryKeys)
            *out << " [" << key << "]";
        *out << " " << parts.fragment;
    }

    bool isRead = false;
    std::string scheme, user, host, port, fragment;  ///< The user and fragment only as whether there is one.
    int pathSegments = 0;
    std::vector<std::string> queryKeys;
};

/// `asWritten` keeps the segments "." and "..", which curl otherwise takes out of the path with the one before: so the
/// harmless value's segments are counted as the author wrote them.
Parts ReadWithCurl(const CString& url, bool asWritten = false)
{
    Parts parts;
    CURLU* const handle = curl_url();
    if (curl_url_set(handle, CURLUPART_URL, ToUtf8(url).c_str(), asWritten ? CURLU_PATH_AS_IS : 0) != CURLUE_OK) {
        curl_url_cleanup(handle);
        return parts;
    }
    const auto part = [&](CURLUPart which) {
        char* text = nullptr;
        std::string value;
        if (curl_url_get(handle, which, &text, 0) == CURLUE_OK && text)
            value = text;
        curl_free(text);
        return value;
    };
    parts.isRead = true;
    parts.scheme = part(CURLUPART_SCHEME);
    parts.user = part(CURLUPART_USER).empty() ? "" : "@";
    parts.host = part(CURLUPART_HOST);
    parts.port = part(CURLUPART_PORT);
    parts.fragment = part(CURLUPART_FRAGMENT).empty() ? "" : "#";
    const std::string path = part(CURLUPART_PATH);
    parts.pathSegments = static_cast<int>(std::ranges::count(path, '/'));
    const std::string query = part(CURLUPART_QUERY);
    for (size_t start = 0; !query.empty() && start <= query.size();) {
        const size_t end = std::min(query.find('&', start), query.size());
        const std::string item = query.substr(start, end - start);
        parts.queryKeys.push_back(item.substr(0, item.find('=')));
        start = end + 1;
    }
    curl_url_cleanup(handle);
    return parts;
}

/// Letters, digits, "-" and "." are harmless anywhere, and a host may take them; for anything else, a letter.
CString HarmlessFor(const CString& outside)
{
    const bool isHostText = std::ranges::all_of(outside.View(), [](char16_t unit) {
        return IsAsciiLetter(unit) || IsAsciiDigit(unit) || unit == u'-' || unit == u'.';
    });
    return isHostText ? outside : CString(u"x");
}

template <size_t count>
const char16_t* Pick(std::mt19937& random, const char16_t* const (&pieces)[count])
{
    return pieces[random() % count];
}

template <typename Fill>
CMixedText Filled(std::u16string_view pattern, Fill fill)
{
    CMixedText url;
    for (const char16_t unit : pattern) {
        if (unit == kMarker)
            url.Append(fill(), TextOrigin::Outside);
        else
            url.Append(std::u16string_view(&unit, 1));
    }
    return url;
}

TEST(OutsideUrl, KeepsTheSchemeHostPortPathAndQueryKeysForCurlsParser)
{
    constexpr uint32_t kSeed = 43;
    constexpr int kCases = 20000;
    std::mt19937 random(kSeed);
    int sent = 0;
    for (int index = 0; index < kCases; ++index) {
        const CString pattern = CString(Pick(random, kSchemes)) + Pick(random, kUsers) + Pick(random, kHosts) +
                                Pick(random, kPorts) + Pick(random, kPaths) + Pick(random, kQueries) +
                                Pick(random, kFragments);
        CStringArray fills;
        const CMixedText url = Filled(pattern, [&] {
            CString outside = Pick(random, kOutside);
            if (random() % 2 == 0)
                outside += Pick(random, kOutside);
            fills.push_back(outside);
            return outside;
        });
        const CString encoded = url.Escaped(TextTarget::Url);
        // Whether or not it may be sent, no unit of outside text delimits a part once it is encoded.
        const CString authors = Filled(pattern, [] { return CString(); }).Text();
        for (const char16_t delimiter : std::u16string_view(u":/?#[]@&=")) {
            EXPECT_EQ(std::ranges::count(encoded.View(), delimiter), std::ranges::count(authors.View(), delimiter))
                << ToUtf8(encoded);
        }
        if (!url.UrlRefusal().IsEmpty())
            continue;
        ++sent;
        size_t next = 0;
        const CString harmless =
            Filled(pattern, [&] { return HarmlessFor(fills.at(next++)); }).Escaped(TextTarget::Url);
        const Parts parts = ReadWithCurl(encoded);
        EXPECT_TRUE(parts.isRead) << ToUtf8(encoded);
        EXPECT_TRUE(parts.Matches(ReadWithCurl(harmless, true)))
            << testing::PrintToString(parts) << " against " << testing::PrintToString(ReadWithCurl(harmless, true))
            << ", seed " << kSeed << ", case " << index << ": " << ToUtf8(encoded) << " against " << ToUtf8(harmless);
    }
    EXPECT_GT(sent, kCases / 20);
}

}  // namespace
}  // namespace velto
