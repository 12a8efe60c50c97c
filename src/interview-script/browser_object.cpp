// "Browser": what the identity page of a web interview reported about the respondent's browser.

#include <algorithm>

#include "foundation/property_list.h"
#include "interview-script/masque_call.h"
#include "interview/masque_saisie.h"

namespace velto {
namespace {

using Id = MasquePropertyId;

/// A property, and the key under which the identity page posts it.
struct ReportedValue {
    const char16_t* name;
    Id id;
    ObjectType result;
    std::u16string_view key;
};

constexpr ReportedValue kIdentity[] = {
    {u"Mobile", Id::Mobile, ObjectType::Number, u"mobile"},
    {u"Name", Id::Name, ObjectType::String, u"name"},
    {u"OS", Id::OS, ObjectType::String, u"os"},
    {u"UserAgent", Id::UserAgent, ObjectType::String, u"useragent"},
    {u"Version", Id::Version, ObjectType::String, u"version"},
};

constexpr ReportedValue kResolution[] = {
    {u"ScreenAvailWidth", Id::ScreenAvailWidth, ObjectType::Number, u"screen-availWidth"},
    {u"ScreenAvailHeight", Id::ScreenAvailHeight, ObjectType::Number, u"screen-availHeight"},
    {u"ScreenColorDepth", Id::ScreenColorDepth, ObjectType::Number, u"screen-colorDepth"},
    {u"ScreenHeight", Id::ScreenHeight, ObjectType::Number, u"screen-height"},
    {u"ScreenWidth", Id::ScreenWidth, ObjectType::Number, u"screen-width"},
    {u"WindowHeight", Id::WindowHeight, ObjectType::Number, u"window-height"},
    {u"WindowWidth", Id::WindowWidth, ObjectType::Number, u"window-width"},
};

void AddProperties(CKeywordMap& keywords, std::span<const ReportedValue> values, RunFunction run)
{
    for (const ReportedValue& value : values)
        keywords.AddKeyword(value.name, {TokenType::Property, value.id, ObjectType::Browser, {}, value.result, run});
}

std::u16string_view KeyOf(std::span<const ReportedValue> values, Id id)
{
    const auto found = std::ranges::find(values, id, &ReportedValue::id);
    return found == values.end() ? std::u16string_view() : found->key;
}

CString ReportedText(const CString& report, std::u16string_view key)
{
    CPropertyList values;
    values.SetStringFromCSV(report);
    return values.GetPropertyString(key);
}

}  // namespace

void CMasqueLanguage::AddBrowserMethodsAndProperties(CKeywordMap& keywords)
{
    // clang-format off
    static constexpr KeywordRow kRows[] = {
        {u"Browser", TokenType::Browser},
        {u"PluginVersion", TokenType::Method, MasqueMethodId::PluginVersion, ObjectType::Browser,
            {ParameterCode::String}, ObjectType::String, RunMethodSupport},
        {u"Support", TokenType::Method, MasqueMethodId::Support, ObjectType::Browser,
            {ParameterCode::String}, ObjectType::Number, RunMethodSupport},
    };
    // clang-format on
    keywords.AddKeywords(kRows);
    AddProperties(keywords, kIdentity, RunPropertyIdentity);
    AddProperties(keywords, kResolution, RunPropertyResolution);
}

bool CMasqueLanguage::RunPropertyIdentity(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots,
                                          int& error)
{
    CMasqueCall call(language, index, tokens, slots);
    if (call[0].GetRunType() == ValueType::Qmc)
        return RunPropertyQMC(language, index, tokens, slots, error);

    const Id id = call.GetId<Id>();
    const CString text = ReportedText(call.Interview().GetWebIdentity(), KeyOf(kIdentity, id));
    if (id == Id::Mobile)
        call.Result().SetValue(EqualsNoCase(text, u"true"));
    else
        call.ReturnOutsideText(text);
    return true;
}

bool CMasqueLanguage::RunPropertyResolution(CVeltoLanguage* language, int index, const TokenList& tokens,
                                            SlotList& slots, int&)
{
    CMasqueCall call(language, index, tokens, slots);
    CPropertyList sizes;
    sizes.SetStringFromCSV(call.Interview().GetWebResolution());
    call.Result().SetValue(sizes.GetPropertyDouble(KeyOf(kResolution, call.GetId<Id>()), 0));
    return true;
}

bool CMasqueLanguage::RunMethodSupport(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots,
                                       int&)
{
    CMasqueCall call(language, index, tokens, slots);
    const CString text = ReportedText(call.Interview().GetWebCapabilities(), call.Text(1));
    if (call.GetId<MasqueMethodId>() == MasqueMethodId::Support)
        call.Result().SetValue(!text.IsEmpty() && text != u"false");
    else
        call.ReturnOutsideText(text);
    return true;
}

}  // namespace velto
