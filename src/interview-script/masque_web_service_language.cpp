/*
 * Gives scripts read access to the response of a web-service call. The keyword table adds
 * "CurrentHttpResponse" and its properties to the interview's words; at compile time
 * ReduceCustomObject gives that token the HttpResponse type. At run time the token yields a mere
 * placeholder, and RunPropertyHttpResponse takes the status, headers or body from the language
 * object itself, so one object serves exactly one response.
 */
#include "interview-script/masque_web_service_language.h"

#include "interview-script/masque_call.h"

namespace velto {
namespace {

constexpr TokenType kCurrentHttpResponse = TokenType::CustomObject1;

/// A name that comes once gives a text, and one that is repeated an array.
void ReturnHeaders(CMasqueCall& call, const CMasqueWebServiceLanguage::Headers& headers)
{
    // Values of a repeated name keep the order of the response, while the names come out sorted:
    // "b: 1", "a: 2", "b: 3" gives "a" the text "2" and "b" the array "1", "3".
    std::map<CString, CStringArray> valuesByName;
    for (const auto& [name, value] : headers)
        valuesByName[name].push_back(value);
    CTokenRunValue& dictionary = call.Result();
    // Done before the loop, so that a response without headers still gives a dictionary, an empty
    // one.
    dictionary.Reinitialize();
    dictionary.TransformNullIntoDictionary();
    for (const auto& [name, values] : valuesByName) {
        auto member = std::make_unique<CTokenRunValue>();
        if (values.size() == 1)
            member->SetOutsideText(values.front());
        else
            member->SetValue(values, TextOrigin::Outside);
        // The names come from the response just as the values do, so the whole length of the name
        // is marked as outside text too.
        dictionary.SetPropertyAdr(name, TextOrigins(name.GetLength(), TextOrigin::Outside), std::move(member));
    }
}

}  // namespace

constinit CSharedKeywordMap CMasqueWebServiceLanguage::m_pMapMasqueWSKeywords(PrepareMasqueWSKeywords);

void CMasqueWebServiceLanguage::PrepareMasqueWSKeywords(CKeywordMap& keywords)
{
    using Id = MasquePropertyId;
    // The rows share one run function, which tells them apart by the id.
    constexpr auto property = [](const char16_t* name, Id id, ObjectType result) {
        return KeywordRow{name, TokenType::Property, id, ObjectType::HttpResponse, {}, result, RunPropertyHttpResponse};
    };
    static constexpr KeywordRow kRows[] = {
        {u"CurrentHttpResponse", kCurrentHttpResponse},
        property(u"Body", Id::Body, ObjectType::String),
        property(u"StatusCode", Id::StatusCode, ObjectType::Number),
        property(u"Headers", Id::Headers, ObjectType::Dictionary),
    };
    // This assignment replaces the whole table, so it has to come before the additions. It starts
    // from the interview's words rather than from those of the parent class, which keeps "Skip"
    // and "GoTo" from being inherited here.
    keywords = m_pMapMasqueKeywords.Get();
    AddSetValueMethods(keywords);
    keywords.AddKeywords(kRows);
}

void CMasqueWebServiceLanguage::FreeKeywords()
{
    m_pMapMasqueWSKeywords.Free();
}

const CKeywordMap& CMasqueWebServiceLanguage::GetKeywordMap() const
{
    return m_pMapMasqueWSKeywords.Get();
}

bool CMasqueWebServiceLanguage::ReduceCustomObject(CToken& token, CCompilation& compilation)
{
    if (token.GetType() != kCurrentHttpResponse)
        return CMasqueRWLanguage::ReduceCustomObject(token, compilation);
    token.SetValueType(ValueType::HttpResponse);
    return true;
}

bool CMasqueWebServiceLanguage::RunCustomObject(const CToken& token, CTokenRunValue& result, const TokenList&)
{
    // The 0 carries no information: the properties never look at it.
    if (token.GetType() == kCurrentHttpResponse)
        result.SetScalar(ValueType::HttpResponse, 0);
    return true;
}

bool CMasqueWebServiceLanguage::RunPropertyHttpResponse(CVeltoLanguage* language, int index, const TokenList& tokens,
                                                        SlotList& slots, int&)
{
    CMasqueCall call(language, index, tokens, slots);
    // The cast is unchecked, so the running language must be an object of this class.
    const auto& self = static_cast<const CMasqueWebServiceLanguage&>(*language);
    switch (call.GetId<MasquePropertyId>()) {
    case MasquePropertyId::Body: call.ReturnOutsideText(self.m_body); break;
    case MasquePropertyId::StatusCode: call.Result().SetValue(self.m_status); break;
    case MasquePropertyId::Headers: ReturnHeaders(call, self.m_headers); break;
    default: break;
    }
    return true;
}

}  // namespace velto
