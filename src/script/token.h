#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/collections.h"
#include "platform/string.h"
#include "script/keyword.h"
#include "script/value_type.h"

namespace velto {

class CPrecompiledFunction;

using OwnedTokens = std::vector<std::unique_ptr<CToken>>;

/// A token of a script: a keyword with its place in the text, the type of its result and, once compiled, the places of
/// its operands in the postfix stack. A run never changes a token.
class CToken : public CKeyword {
public:
    CToken() = default;
    explicit CToken(const CKeyword& keyword) : CKeyword(keyword) {}
    /// Copies leave out the parameters: a new copy has none and an assigned token keeps its own.
    CToken(const CToken& other) : CKeyword(other), m_details(other.m_details) {}
    CToken& operator=(const CToken& other);
    virtual ~CToken() = default;

    /// The word as written, the name of a variable or label in upper case, or the text of a constant.
    const CString& GetString() const { return m_details.text; }
    void SetString(const CString& text) { m_details.text = text; }
    const std::vector<int32_t>& GetNumberSet() const { return m_details.numbers; }
    void SetNumbers(std::vector<int32_t> numbers) { m_details.numbers = std::move(numbers); }

    /// The place in the script text, counted from 1.
    int GetStart() const { return m_details.start; }
    void SetStart(int start) { m_details.start = start; }
    int GetLength() const { return m_details.length; }
    void SetLength(int length) { m_details.length = length; }

    /// The token's index in the postfix stack; -1 while it is not placed.
    int GetOrder() const { return m_details.order; }
    void SetOrder(int order) { m_details.order = order; }
    /// False for a token that the compiler passes over.
    bool IsAddToStack() const { return m_details.addToStack; }
    void SetAddToStack(bool add) { m_details.addToStack = add; }

    ValueType GetValueType() const { return m_details.valueType; }
    void SetValueType(ValueType type) { m_details.valueType = type; }
    /// kScalar or kArray.
    int16_t GetValueDimension() const { return m_details.dimension; }
    void SetValueDimension(int16_t dimension) { m_details.dimension = dimension; }
    /// Sets the value type and the dimension together.
    void SetResult(ValueType type, int16_t dimension = kScalar)
    {
        m_details.valueType = type;
        m_details.dimension = dimension;
    }
    void SetResultLike(const CToken& other) { SetResult(other.GetValueType(), other.GetValueDimension()); }
    bool IsScalar(ValueType type) const { return m_details.dimension == kScalar && m_details.valueType == type; }
    bool IsScalarNumberOrBoolean() const { return IsScalar(ValueType::Number) || IsScalar(ValueType::Boolean); }
    bool HasResultLike(const CToken& other) const
    {
        return GetValueType() == other.GetValueType() && GetValueDimension() == other.GetValueDimension();
    }
    /// True for what stands between the arguments of a call.
    bool IsSeparator() const { return GetType() == TokenType::Comma || GetType() == TokenType::Colon; }

    /// True for the token types that refer to a question.
    bool IsQuestion() const;
    /// An index in the questionnaire; -1 for none.
    int GetQuestion() const { return m_details.question; }
    void SetQuestion(int question) { m_details.question = question; }
    bool IsOutsideLoop() const { return m_details.outsideLoop; }
    void SetOutsideLoop(bool outside) { m_details.outsideLoop = outside; }

    /// The place of the variable that a modifier changes.
    bool IsLinkedToVariable(int& variable) const;
    void SetLinkedVariable(int variable) { m_details.linkedVariable = variable; }

    /// The value of a string set, date set or JSON literal, read once with the text; null for any other token. Threads
    /// share it, so a run takes a deep copy.
    const CTokenRunValue* GetConstant() const { return m_details.constant.get(); }
    void SetConstant(std::shared_ptr<const CTokenRunValue> value) { m_details.constant = std::move(value); }
    /// The function that a compiled TokenType::UserFunction token calls; null for any other token.
    const CPrecompiledFunction* GetCalledFunction() const { return m_details.calledFunction; }
    void SetCalledFunction(const CPrecompiledFunction* function) { m_details.calledFunction = function; }

    // Parameters are indices in the postfix stack: operands, then jump targets. An index outside the list throws the
    // invalid-argument exception.
    void AddParameter(int position) { m_parameters.push_back(position); }
    int GetParameter(int index) const { return At(m_parameters, index); }
    void SetParameter(int index, int position) { At(m_parameters, index) = position; }
    int GetParameterCount() const { return static_cast<int>(m_parameters.size()); }
    void ResetParameterCount(int count) { m_parameters.resize(static_cast<size_t>(count)); }
    void CopyParameters(const CToken& other) { m_parameters = other.m_parameters; }
    /// Follows an insertion into the stack: adds `delta` to the places held by the token that are at least `from`.
    void ShiftPosition(int from, int delta);

    // Write the token's constant.
    void RunNumber(CTokenRunValue& result) const;
    void RunBoolean(CTokenRunValue& result) const;
    void RunDate(CTokenRunValue& result) const;
    void RunString(CTokenRunValue& result) const;
    void RunSet(CTokenRunValue& result) const;

    /// Deletes the tokens that do not stand at their own order in `stack`.
    static void DeleteVectorNotInStack(OwnedTokens& tokens, const TokenList& stack);

    uint32_t CalculateMemoryUsage(bool embedded) const;

private:
    struct Details {
        ValueType valueType = ValueType::Unset;
        int16_t dimension = kScalar;
        bool outsideLoop = false;
        bool addToStack = true;
        int question = -1;
        int linkedVariable = -1;
        int order = -1;
        int start = 0;
        int length = 0;
        CString text;
        std::vector<int32_t> numbers;
        std::shared_ptr<const CTokenRunValue> constant;
        const CPrecompiledFunction* calledFunction = nullptr;
    };

    std::vector<int> m_parameters;
    Details m_details;
};

}  // namespace velto
