// "Assert": expectations that a test run of the questionnaire collects, and an ordinary interview ignores.

#include "interview-script/masque_call.h"
#include "interview/masque_saisie.h"

namespace velto {

void CMasqueLanguage::AddAssertMethodsAndProperties(CKeywordMap& keywords)
{
    using Id = AssertModifierId;
    using Object = ObjectType;
    using Takes = ParameterCode;
    constexpr TokenType kModifier = TokenType::Modifier;
    constexpr RunFunction kRun = RunMethodAssert;
    // clang-format off
    static constexpr KeywordRow kRows[] = {
        {u"Assert", TokenType::Assert},
        {u"Check", kModifier, Id::Check, Object::Assert, {Takes::Number, Takes::String}, Object::Boolean, kRun},
        {u"Check", kModifier, Id::Check, Object::Assert, {Takes::Boolean, Takes::String}, Object::Boolean, kRun},
        {u"AddContext", kModifier, Id::AddContext, Object::Assert, {Takes::Question, Takes::OptionalString},
            Object::Assert, kRun},
        {u"ResetContext", kModifier, Id::ResetContext, Object::Assert, {}, Object::Assert, kRun},
    };
    // clang-format on
    keywords.AddKeywords(kRows);
}

bool CMasqueLanguage::RunMethodAssert(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots,
                                      int&)
{
    CMasqueCall call(language, index, tokens, slots);
    const CMasqueSaisie& interview = call.Interview();
    switch (call.GetId<AssertModifierId>()) {
    case AssertModifierId::Check:
        interview.RunAssert(call.Token(), RoundToInteger(call.Number(1)) != 0, call.Text(2));
        call.Result().SetScalar(ValueType::Boolean, call.Number(1));
        return true;
    case AssertModifierId::AddContext: interview.AddAssertContext(&call[1], call.OptionalText(2)); break;
    case AssertModifierId::ResetContext: interview.ResetAssertContext(); break;
    default: return false;
    }
    call.Result().SetValue(ValueType::Assert, call[0].GetRunObject());
    return true;
}

}  // namespace velto
