/*
 * Adds one method, SetProperty, to the interview dialect, so that a script can set properties on
 * the current control. The keyword map ties the name to RunMethodQMX, which gathers the values in
 * m_qmcProperties for GetOverridenQMCProperties to hand out.
 */
#include "interview-script/masque_qmx_language.h"

#include "design-packages/qmc_control.h"
#include "interview-script/masque_call.h"

namespace velto {

constinit CSharedKeywordMap CMasqueQmxLanguage::m_pMapMasqueQmxKeywords(PrepareMasqueQmxKeywords);

void CMasqueQmxLanguage::PrepareMasqueQmxKeywords(CKeywordMap& keywords)
{
    // clang-format off
    static constexpr KeywordRow kRows[] = {
        {u"SetProperty", TokenType::Method, MasqueMethodId::SetProperty, ObjectType::Qmc,
            {ParameterCode::String, ParameterCode::Variant}, ObjectType::Qmc, RunMethodQMX},
    };
    // clang-format on
    keywords = m_pMapMasqueKeywords.Get();
    // Has to follow the assignment, which replaces the map's whole content.
    keywords.AddKeywords(kRows);
}

void CMasqueQmxLanguage::FreeKeywords()
{
    m_pMapMasqueQmxKeywords.Free();
}

const CKeywordMap& CMasqueQmxLanguage::GetKeywordMap() const
{
    return m_pMapMasqueQmxKeywords.Get();
}

bool CMasqueQmxLanguage::IsUsableAsProcedure(const CToken& token) const
{
    // The token may still be undecided between method and function, so both types are accepted.
    return token.Is(TokenType::Method, MasqueMethodId::SetProperty) ||
           token.Is(TokenType::MethodOrFunction, MasqueMethodId::SetProperty) ||
           CMasqueLanguage::IsUsableAsProcedure(token);
}

bool CMasqueQmxLanguage::RunMethodQMX(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots,
                                      int&)
{
    CMasqueCall call(language, index, tokens, slots);
    auto& self = static_cast<CMasqueQmxLanguage&>(*language);
    // Operand 0 is the object, so SetProperty("Color", "red") finds "Color" at 1 and "red" at 2.
    self.SetPackageProperty(self.GetCurrentQMC(), call.Text(1), CMixedText(call.Text(2), call.Origins(2)),
                            self.m_qmcProperties);
    call.Result().SetScalar(ValueType::Qmc, 0);
    return true;
}

}  // namespace velto
