#pragma once

#include <cstdint>
#include <forward_list>
#include <memory>

#include "platform/numbers.h"
#include "script/token.h"
#include "script/token_run_value.h"

namespace velto {

class CVeltoLanguage;

/// One execution of a function, method, property or modifier: its operands and its result. Operand 0 of a member is
/// the value before the dot. An operand that the call left out reads as an unset value.
class CCall {
public:
    CCall(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots)
        : m_language(*language), m_token(*tokens[index]), m_tokens(tokens), m_slots(slots), m_index(index)
    {}

    CVeltoLanguage& Language() const { return m_language; }
    const CToken& Token() const { return m_token; }
    template <class Id>
    Id GetId() const
    {
        return m_token.GetId<Id>();
    }
    CTokenRunValue& Result() const { return *m_slots[m_index]; }
    /// Makes the result the operand itself rather than a copy of it.
    void AliasResult(int operand) { m_slots[m_index] = m_slots[m_token.GetParameter(operand)]; }

    int Count() const { return m_token.GetParameterCount(); }
    bool Has(int operand) const { return operand < Count(); }
    CTokenRunValue& operator[](int operand)
    {
        return Has(operand) ? *m_slots[m_token.GetParameter(operand)] : Missing();
    }
    /// The token that gives an operand, which tells its declared type.
    const CToken& TokenOf(int operand) const { return *m_tokens[m_token.GetParameter(operand)]; }
    double Number(int operand) { return (*this)[operand].GetValue(); }
    int32_t Integer(int operand) { return TruncateTo(Number(operand)); }
    /// Whether the operand is given and is not 0.
    bool Flag(int operand) { return Has(operand) && Number(operand) != 0; }
    /// The text in the fixed formats. It lasts as long as the call does and the operand is unchanged.
    const CString& Text(int operand);
    /// Whether an operand was read that the call does not have.
    bool HasReadMissingOperand() const { return m_missing != nullptr; }
    /// The origins of the units of Text(operand): those of a plain string, or of the display text of another value.
    const TextOrigins& Origins(int operand);
    /// Says that the implementation gave each unit of its result the origin of the unit that it came from. A result
    /// that does not say so is taken as made of all its inputs: when one of them held outside text, so does every
    /// text of the result.
    void ResultOriginsAreExact();

    // What the language answers for this run.
    int32_t LanguageId() const;
    /// The absolute value of the base seed plus the custom seed, or plus `offset`, in 32-bit arithmetic.
    int32_t Seed() const;
    int32_t Seed(int32_t offset) const;
    /// Makes the result a copy of the value, in the dialect's way.
    void CopyToResult(const CTokenRunValue& value) const;

private:
    CTokenRunValue& Missing();

    CVeltoLanguage& m_language;
    const CToken& m_token;
    const TokenList& m_tokens;
    SlotList& m_slots;
    int m_index;
    std::unique_ptr<CTokenRunValue> m_missing;
    std::forward_list<CString> m_convertedTexts;
    std::forward_list<TextOrigins> m_convertedOrigins;
};

}  // namespace velto
