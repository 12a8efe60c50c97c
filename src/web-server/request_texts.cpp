// What the server reads from the texts of a request, and the encodings that it offers its host.

#include <algorithm>

#include "foundation/data_object.h"
#include "foundation/static_tools.h"
#include "platform/encoding.h"
#include "web-server/http_masque_server_virtual.h"

namespace velto {
namespace {

// The comparison with these is exact, so the overloads that read a request put the text in upper
// case first.
constexpr std::u16string_view kLanguagePrefixes[] = {u"EN", u"FR", u"DE", u"IT", u"SP", u"NL", u"DA", u"NO"};

}  // namespace

bool CHttpMasqueServerVirtual::GetSurveyFromParams(const CIsapiParameter& parameters, CString* name,
                                                   int32_t* /*surveyId*/)
{
    const CString& survey = parameters.Get(u"Survey");
    // The name is written even when it is empty; only the return value tells whether a survey was
    // given. The survey id is never filled in.
    if (name)
        *name = survey;
    return !survey.IsEmpty();
}

void CHttpMasqueServerVirtual::AddURLToParams(CHttpInputVirtual& request)
{
    CIsapiParameter& parameters = request.GetRequestParameters();
    // An address already among the parameters is kept. Otherwise server "host", path "/a" and
    // query "b=1" give "host/a?b=1", without a scheme. If the server or the path is empty, nothing
    // is added.
    if (!parameters.Get(u"fullurl").IsEmpty())
        return;
    const CString server = request.GetServerVariable(u"SERVER_NAME");
    if (server.IsEmpty())
        return;
    if (const CString path = request.GetServerVariable(u"URL"); !path.IsEmpty())
        parameters.GetMap()[u"fullurl"] = server + path + u'?' + request.GetQueryString();
}

void CHttpMasqueServerVirtual::GetParamsFromBodyInJson(CIsapiParameter& parameters, const CDataObject& body,
                                                       int32_t languageId)
{
    for (const auto& [name, value] : body.GetObjectMap()) {
        // A member of the body replaces a parameter of the same name. Strings are taken without
        // their quotes, and other values as their JSON text.
        CString& text = parameters.GetMap()[name];
        text = value.GetDataType() == CDataObject::Type::String ? value.GetString() : value.ToJson();
        // JSON writes every number with a decimal point, whatever the language of the interview.
        if (value.GetDataType() == CDataObject::Type::Double)
            text = CStaticTools::DoubleToLocale(text, languageId);
    }
}

CString CHttpMasqueServerVirtual::TextOfMember(const CDataObject& body, const CString& name)
{
    // The key is tested first because the result of FindKey is dereferenced at once. A missing
    // member and a null one both give an empty text.
    if (!body.HasKey(name))
        return {};
    const CDataObject& value = body.FindKey(name)->second;
    if (value.IsNull())
        return {};
    return value.GetDataType() == CDataObject::Type::String ? value.GetString() : value.ToJson();
}

CString CHttpMasqueServerVirtual::FindLanguagePrefix(const CString& text)
{
    return std::ranges::count(kLanguagePrefixes, text.View()) > 0 ? text : CString();
}

CString CHttpMasqueServerVirtual::FindLanguagePrefix(const CDataObject& body)
{
    // Upper case comes first, so "en" is found as "EN"; an unlisted language gives an empty text.
    return body.HasKey(u"lang") ? FindLanguagePrefix(ToUpper(body.FindKey(u"lang")->second.GetString())) : CString();
}

CString CHttpMasqueServerVirtual::FindLanguagePrefix(const CIsapiParameter& parameters)
{
    return FindLanguagePrefix(ToUpper(parameters.Get(u"Lang")));
}

// Letters and ASCII digits stay as they are and a space becomes a plus sign. Other units up to
// 0xFF become one escape with their own value, so "&" gives %26 and U+00A7 gives %A7. Anything
// above is escaped as UTF-8: U+20AC gives %E2%82%AC.
CString CHttpMasqueServerVirtual::URLEncode(std::u16string_view text)
{
    constexpr char16_t kLastOneByteUnit = 0xFF;
    CString encoded;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (IsLetter(unit) || IsAsciiDigit(unit)) {
            encoded += unit;
        } else if (IsSpace(unit)) {
            encoded += u'+';
        } else if (unit <= kLastOneByteUnit) {
            encoded.AppendFormat(u"%%%02X", static_cast<int>(unit));
        } else {
            // A surrogate pair is one character and must be converted whole: U+1F600 gives the
            // four bytes F0 9F 98 80. The index then skips the second half.
            const size_t length = IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]) ? 2 : 1;
            // The cast to an unsigned byte matters where char is signed: a negative value would be
            // widened and print as eight hexadecimal digits.
            for (const char byte : ToUtf8(text.substr(i, length)))
                encoded.AppendFormat(u"%%%02X", static_cast<uint8_t>(byte));
            i += length - 1;
        }
    }
    return encoded;
}

}  // namespace velto
