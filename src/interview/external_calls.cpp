// The responses to the web-service calls and database imports that an interview has made.

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "foundation/encryption.h"
#include "foundation/json_parser.h"
#include "foundation/static_tools.h"
#include "interview/masque_saisie.h"
#include "platform/crypto.h"
#include "platform/encoding.h"

namespace velto {
namespace {

using Texts = std::vector<std::string>;

/// The headers of a web request follow its method, URL and body.
constexpr size_t kFirstRequestHeader = 3;
/// A web response holds its status, then its body.
constexpr size_t kResponseBody = 1;

/// Web-service records are of one request whether their response was cut or not.
MaskExternalCallType RequestKindOf(MaskExternalCallType kind)
{
    return kind == MaskExternalCallType::CutWebService ? MaskExternalCallType::WebService : kind;
}

/// The longest start of the UTF-8 text that is at most `limit` bytes long and ends between two characters.
std::string CutBetweenCharacters(const std::string& text, size_t limit)
{
    size_t end = std::min(limit, text.size());
    while (end > 0 && end < text.size() && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

Texts WebRequestTexts(const CString& method, const CString& url, const CString& body,
                      const std::vector<std::pair<CString, CString>>& headers)
{
    Texts texts{ToUtf8(method), ToUtf8(url), ToUtf8(body)};
    for (const auto& [name, value] : headers)
        texts.insert(texts.end(), {ToUtf8(name), ToUtf8(value)});
    return texts;
}

/// Whether the name of a header or of a query parameter says that it holds a key, a token, a secret or a password.
bool NamesCredential(const CString& name)
{
    return std::ranges::any_of(std::initializer_list<std::u16string_view>{u"key", u"token", u"secret", u"password"},
                               [&](std::u16string_view word) { return FindNoCase(name, word) >= 0; });
}

/// The two standard headers, the cookies that a client sends and a server sets, which hold a session, and any whose
/// name names a credential.
bool IsCredentialHeader(const CString& name)
{
    return std::ranges::any_of(std::initializer_list<std::u16string_view>{u"Authorization", u"Proxy-Authorization",
                                                                          u"Cookie", u"Set-Cookie", u"Set-Cookie2"},
                               [&](std::u16string_view standard) { return EqualsNoCase(name, standard); }) ||
           NamesCredential(name);
}

constexpr std::string_view kDigestPrefix = "sha256:";
constexpr size_t kDigestLength = kDigestPrefix.size() + 64;

/// A credential as it is kept. A digest stays as it is, so that a kept request reads back unchanged.
std::string Digest(const std::string& secret)
{
    if (secret.size() == kDigestLength && secret.starts_with(kDigestPrefix) &&
        secret.find_first_not_of("0123456789abcdefABCDEF", kDigestPrefix.size()) == std::string::npos)
        return secret;
    CString digits;
    CEncryption::ByteArrayToHexString(Sha256(AsBytes(secret)), digits);
    return std::string(kDigestPrefix) + ToUtf8(digits);
}

/// The address with its user part, which the client sends as a Basic credential, kept as a digest.
std::string WithoutUserPart(const std::string& url)
{
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos || url.find_first_of("/?#") < schemeEnd)
        return url;
    const size_t authority = schemeEnd + 3;
    const size_t authorityEnd = std::min(url.find_first_of("/?#", authority), url.size());
    const size_t at = url.rfind('@', authorityEnd - 1);
    if (at == std::string::npos || at < authority || authorityEnd == authority)
        return url;
    return url.substr(0, authority) + Digest(url.substr(authority, at - authority)) + url.substr(at);
}

/// Items `name=value` joined by "&", as in a query or a form, with the value of each whose name names a credential
/// kept as a digest.
std::string WithoutItemCredentials(std::string_view items)
{
    std::string kept;
    for (size_t start = 0; start <= items.size();) {
        const size_t end = std::min(items.find('&', start), items.size());
        const std::string_view item = items.substr(start, end - start);
        const size_t equals = item.find('=');
        if (equals != std::string_view::npos && NamesCredential(FromUtf8(item.substr(0, equals))))
            kept.append(item.substr(0, equals + 1)).append(Digest(std::string(item.substr(equals + 1))));
        else
            kept.append(item);
        if (end < items.size())
            kept += '&';
        start = end + 1;
    }
    return kept;
}

/// The address with the value of each query parameter whose name names a credential, an API key say, kept as a
/// digest, as a header of that name is.
std::string WithoutQueryCredentials(const std::string& url)
{
    const size_t query = url.find_first_of("?#");
    if (query == std::string::npos || url[query] != '?')
        return url;
    const size_t end = std::min(url.find('#', query), url.size());
    return url.substr(0, query + 1) + WithoutItemCredentials(std::string_view(url).substr(query + 1, end - query - 1)) +
           url.substr(end);
}

/// Just after the JSON string that begins at `quote`, or npos when it is not closed.
size_t JsonStringEnd(std::string_view json, size_t quote)
{
    for (size_t at = quote + 1; at < json.size(); ++at) {
        if (json[at] == '\\')
            ++at;
        else if (json[at] == '"')
            return at + 1;
    }
    return std::string_view::npos;
}

/// A JSON text with the value of each member whose name names a credential kept as a digest, where the value is a
/// string, a number or another word; the rest stays byte for byte, so that bodies that differ stay apart.
std::string WithoutJsonCredentials(std::string_view json)
{
    constexpr std::string_view kBlanks = " \t\r\n";
    std::string kept;
    size_t done = 0;
    for (size_t quote = json.find('"'); quote != std::string_view::npos; quote = json.find('"', done)) {
        const size_t nameEnd = JsonStringEnd(json, quote);
        if (nameEnd == std::string_view::npos)
            break;
        kept.append(json.substr(done, nameEnd - done));
        done = nameEnd;
        const size_t colon = json.find_first_not_of(kBlanks, nameEnd);
        if (colon == std::string_view::npos || json[colon] != ':' ||
            !NamesCredential(FromUtf8(json.substr(quote + 1, nameEnd - quote - 2))))
            continue;
        const size_t value = json.find_first_not_of(kBlanks, colon + 1);
        if (value == std::string_view::npos || json[value] == '{' || json[value] == '[')
            continue;
        const bool isString = json[value] == '"';
        const size_t valueEnd =
            std::min(isString ? JsonStringEnd(json, value) : json.find_first_of(" \t\r\n,}]", value), json.size());
        const std::string_view secret = json.substr(value, valueEnd - value);
        kept.append(json.substr(done, value - done)).append("\"");
        // A string's digest is of its content, so that a digest kept already stays as it is.
        kept.append(Digest(std::string(isString && secret.size() >= 2 ? secret.substr(1, secret.size() - 2) : secret)));
        kept += '"';
        done = valueEnd;
    }
    return kept.append(json.substr(done));
}

/// Whether a body reads as the items of a form: every name made of the characters that such a name takes.
bool IsFormBody(std::string_view body)
{
    if (body.find('=') == std::string_view::npos)
        return false;
    for (size_t start = 0; start <= body.size();) {
        const size_t end = std::min(body.find('&', start), body.size());
        const std::string_view name = body.substr(start, std::min(body.find('=', start), end) - start);
        if (name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~%+[]") !=
            std::string_view::npos)
            return false;
        start = end + 1;
    }
    return true;
}

/// The body of a request, with the value of each field whose name names a credential kept as a digest, in a body of
/// JSON or of a form; any other body stays as it is.
std::string WithoutBodyCredentials(const std::string& body)
{
    const size_t first = body.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && (body[first] == '{' || body[first] == '['))
        return WithoutJsonCredentials(body);
    return IsFormBody(body) ? WithoutItemCredentials(body) : body;
}

/// Keeps each credential among the headers of a web response, a cookie that it sets say, as a digest. Whether there was
/// one: such a response is no longer held whole, so the same request calls again rather than hand a digest to the
/// routing for the cookie.
bool KeepsResponseCredentialsAsDigests(Texts& output)
{
    bool isChanged = false;
    for (size_t name = kResponseBody + 1; name + 1 < output.size(); name += 2) {
        if (IsCredentialHeader(FromUtf8(output[name]))) {
            std::string digest = Digest(output[name + 1]);
            isChanged = isChanged || digest != output[name + 1];
            output[name + 1] = std::move(digest);
        }
    }
    return isChanged;
}

}  // namespace

CMasqueSaisie::CallTexts CMasqueSaisie::WithoutCredentials(MaskExternalCallType kind, CallTexts input)
{
    if (kind == MaskExternalCallType::Query && !input.empty()) {
        input.front() = ToUtf8(CStaticTools::RemovePasswordFromDSN(FromUtf8(input.front())));
    } else if (RequestKindOf(kind) == MaskExternalCallType::WebService) {
        if (input.size() > 1)
            input[1] = WithoutQueryCredentials(WithoutUserPart(input[1]));
        if (input.size() > 2)
            input[2] = WithoutBodyCredentials(input[2]);
        for (size_t name = kFirstRequestHeader; name + 1 < input.size(); name += 2) {
            if (IsCredentialHeader(FromUtf8(input[name])))
                input[name + 1] = Digest(input[name + 1]);
        }
    }
    return input;
}

namespace {

CDataObject ToJsonArray(const Texts& texts)
{
    CDataObject array = CDataObject::MakeEmptyArray();
    for (const std::string& text : texts)
        array.PushLast(FromUtf8(text));
    return array;
}

Texts FromJsonArray(const CDataObject& array)
{
    Texts texts;
    for (const CDataObject& element : array.GetArray())
        texts.push_back(ToUtf8(element.GetString()));
    return texts;
}

}  // namespace

int CMasqueSaisie::IndexOfExternalCall(MaskExternalCallType kind, const CallTexts& input) const
{
    // Every kept request is without credentials, also one that was read from an older record.
    const CallTexts sought = WithoutCredentials(kind, input);
    const auto found = std::ranges::find_if(m_externalCalls, [&](const ExternalCall& call) {
        return RequestKindOf(call.kind) == RequestKindOf(kind) && call.input == sought;
    });
    return found == m_externalCalls.end() ? -1 : static_cast<int>(found - m_externalCalls.begin());
}

bool CMasqueSaisie::FindExternalCall(MaskExternalCallType kind, const CallTexts& input, CallTexts& output) const
{
    const CallTexts sought = WithoutCredentials(kind, input);
    const auto found = std::ranges::find_if(
        m_externalCalls, [&](const ExternalCall& call) { return call.kind == kind && call.input == sought; });
    if (found == m_externalCalls.end())
        return false;
    output = found->output;
    return true;
}

void CMasqueSaisie::AddExternalCall(MaskExternalCallType kind, const CallTexts& input, const CallTexts& output)
{
    ExternalCall call{kind, WithoutCredentials(kind, input), output};
    if (const int index = IndexOfExternalCall(kind, input); index >= 0)
        m_externalCalls[index] = std::move(call);
    else
        m_externalCalls.push_back(std::move(call));
}

bool CMasqueSaisie::FindRunWebService(const CString& method, const CString& url, const CString& body,
                                      const Headers& headers, CallTexts& output) const
{
    return FindExternalCall(MaskExternalCallType::WebService, WebRequestTexts(method, url, body, headers), output);
}

void CMasqueSaisie::AddWebService(const CString& method, const CString& url, const CString& body,
                                  const Headers& headers, const CallTexts& output)
{
    // Every save writes the record again, so a large body is kept only in part; the status and the headers stay.
    const CallTexts input = WebRequestTexts(method, url, body, headers);
    CallTexts kept = output;
    bool isWhole = !KeepsResponseCredentialsAsDigests(kept);
    if (kept.size() > kResponseBody && kept[kResponseBody].size() > m_recordedBodyLimit) {
        kept[kResponseBody] = CutBetweenCharacters(output[kResponseBody], m_recordedBodyLimit);
        isWhole = false;
    }
    AddExternalCall(isWhole ? MaskExternalCallType::WebService : MaskExternalCallType::CutWebService, input, kept);
}

bool CMasqueSaisie::FindRunQuery(const CString& connection, const CString& query, CallTexts& values) const
{
    return FindExternalCall(MaskExternalCallType::Query, {ToUtf8(connection), ToUtf8(query)}, values);
}

void CMasqueSaisie::AddRunQuery(const CString& connection, const CString& query, const CallTexts& values)
{
    AddExternalCall(MaskExternalCallType::Query, {ToUtf8(connection), ToUtf8(query)}, values);
}

CString CMasqueSaisie::GetExternalCallsAsJson() const
{
    CDataObject calls;
    for (const ExternalCall& call : m_externalCalls) {
        CDataObject& record = calls.PushLast({});
        record[u"type"] = static_cast<int>(call.kind);
        record[u"input"] = ToJsonArray(call.input);
        record[u"output"] = ToJsonArray(call.output);
    }
    return calls.ToJson();
}

void CMasqueSaisie::SetExternalCallsFromJson(const CString& json)
{
    m_externalCalls.clear();
    CDataObject calls;
    if (!CJSONParser().Parse(json, calls))
        return;
    for (CDataObject record : calls.GetArray()) {
        if (record.GetDataType() != CDataObject::Type::Object)
            continue;
        // Older records still hold their credentials, which a later save must not write.
        auto kind = static_cast<MaskExternalCallType>(record[u"type"].GetInt());
        CallTexts output = FromJsonArray(record[u"output"]);
        if (RequestKindOf(kind) == MaskExternalCallType::WebService && KeepsResponseCredentialsAsDigests(output))
            kind = MaskExternalCallType::CutWebService;
        m_externalCalls.push_back({kind, WithoutCredentials(kind, FromJsonArray(record[u"input"])), std::move(output)});
    }
}

}  // namespace velto
