/*
 * Implements the parts of a token that compiling and running share: copying, keeping stack places
 * right when the stack grows, and writing constants into a result. The places are the token's
 * order, its linked variable and its parameters, and they have to move together. The Run methods
 * only read the token and differ in the type they give the result.
 */
#include "script/token.h"

#include "foundation/static_tools.h"
#include "script/token_run_value.h"

namespace velto {

CToken& CToken::operator=(const CToken& other)
{
    CKeyword::operator=(other);
    // The constant is shared with the other token rather than copied, as the details hold it by
    // shared_ptr.
    m_details = other.m_details;
    return *this;
}

bool CToken::IsQuestion() const
{
    switch (GetType()) {
    case TokenType::Question:
    case TokenType::Response:
    case TokenType::QuestionValue:
    case TokenType::QuestionEntryCode:
    case TokenType::QuestionObject: return true;
    default: return false;
    }
}

bool CToken::IsLinkedToVariable(int& variable) const
{
    // `variable` is left untouched when there is no link.
    if (m_details.linkedVariable < 0)
        return false;
    variable = m_details.linkedVariable;
    return true;
}

// With `from` 3 and `delta` 2, a place 3 becomes 5 and a place 2 stays. The -1 of an unset place
// stays too, as long as `from` is not negative.
void CToken::ShiftPosition(int from, int delta)
{
    const auto shift = [=](int& position) {
        if (position >= from)
            position += delta;
    };
    shift(m_details.order);
    shift(m_details.linkedVariable);
    for (int& parameter : m_parameters)
        shift(parameter);
}

[[gnu::hot]] void CToken::RunNumber(CTokenRunValue& result) const
{
    result.SetValue(GetValue());
}

void CToken::RunBoolean(CTokenRunValue& result) const
{
    result.SetScalar(ValueType::Boolean, GetValue());
}

void CToken::RunDate(CTokenRunValue& result) const
{
    result.SetDate(GetValue());
}

void CToken::RunString(CTokenRunValue& result) const
{
    result.SetText(m_details.text);
}

[[gnu::hot]] void CToken::RunSet(CTokenRunValue& result) const
{
    result.SetValue(m_details.numbers);
}

void CToken::DeleteVectorNotInStack(OwnedTokens& tokens, const TokenList& stack)
{
    // Orders have to be up to date before this call, since a token that stands in the stack at
    // another place than its order is deleted. The index is tested first because an unplaced token
    // has -1. Comparing addresses also catches a token whose place another one has taken.
    std::erase_if(tokens, [&](const std::unique_ptr<CToken>& token) {
        return !IsValidIndex(stack, token->GetOrder()) || At(stack, token->GetOrder()) != token.get();
    });
}

uint32_t CToken::CalculateMemoryUsage(bool embedded) const
{
    const CDWordArray parameters(m_parameters.begin(), m_parameters.end());
    const size_t ownSize = m_details.numbers.capacity() + sizeof(int32_t) + (embedded ? 0 : sizeof(CToken));
    return CStaticTools::CalculateMemoryUsage(m_details.text, true) +
           CStaticTools::CalculateMemoryUsage(parameters, true) + static_cast<uint32_t>(ownSize);
}

}  // namespace velto
