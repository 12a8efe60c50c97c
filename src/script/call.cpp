/*
 * Gives an implementation its operands as values, texts and origins, and asks the language for
 * what belongs to the whole run. Converted texts and origins go into forward lists of the call, so
 * references already handed out stay valid when another operand is converted.
 */
#include "script/call.h"

#include "script/velto_language.h"

namespace velto {

CTokenRunValue& CCall::Missing()
{
    // Made on the first read only, because its existence is what HasReadMissingOperand reports.
    if (!m_missing)
        m_missing = std::make_unique<CTokenRunValue>();
    return *m_missing;
}

const CString& CCall::Text(int operand)
{
    const CTokenRunValue& value = (*this)[operand];
    return value.IsPlainString() ? value.GetRunStringValue()
                                 : m_convertedTexts.emplace_front(value.GetValueAsString(0));
}

const TextOrigins& CCall::Origins(int operand)
{
    static const TextOrigins kNone;
    const CTokenRunValue& value = (*this)[operand];
    if (value.IsPlainString())
        return value.GetTextOrigins();
    if (!value.HoldsOutsideText())
        return kNone;
    // Those of the text that Text gives, so that a question or an array that shows outside text is not taken for
    // the author's.
    TextOrigins& origins = m_convertedOrigins.emplace_front();
    value.GetValueAsString(0, origins);
    return origins;
}

void CCall::ResultOriginsAreExact()
{
    m_language.m_resultOriginsAreExact = true;
}

int32_t CCall::LanguageId() const
{
    return m_language.GetLanguageID();
}

int32_t CCall::Seed() const
{
    return Seed(m_language.GetCustomSeed());
}

int32_t CCall::Seed(int32_t offset) const
{
    // Unsigned addition wraps where a signed one would be undefined on overflow. A sum of -5 is
    // held as 4294967291, and 0 minus that gives 5.
    const uint32_t sum = static_cast<uint32_t>(m_language.GetBaseSeed()) + static_cast<uint32_t>(offset);
    return static_cast<int32_t>(static_cast<int32_t>(sum) < 0 ? 0 - sum : sum);
}

void CCall::CopyToResult(const CTokenRunValue& value) const
{
    m_language.CopyRunValue(Result(), value);
}

}  // namespace velto
