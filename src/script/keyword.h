#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/string.h"
#include "script/keyword_ids.h"
#include "script/token_type.h"
#include "script/value_type.h"

namespace velto {

class CToken;
class CTokenRunValue;
class CVeltoLanguage;

/// Tokens in source or postfix order; their script owns them.
using TokenList = std::vector<CToken*>;
/// For each token of a postfix stack, where its value is during a run.
using SlotList = std::vector<CTokenRunValue*>;

/// Runs `tokens[index]`: reads the slots that its parameters name and writes `slots[index]`. False stops the run.
using RunFunction = bool (*)(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots, int& error);

/// The value of a keyword: a number, or an id of any enumeration.
struct KeywordValue {
    constexpr KeywordValue(double value = 0) : number(value) {}
    template <class Id>
    requires std::is_enum_v<Id>
    constexpr KeywordValue(Id id) : number(static_cast<double>(id)) {}

    double number;
};

/// One meaning of a word of the language, followed by the other meanings of the same word (its homonyms).
///
/// A chain is never changed in place, so copies share it and still behave as independent values.
class CKeyword {
public:
    /// The number constant 0.
    CKeyword() = default;
    CKeyword(TokenType type, KeywordValue value, ObjectType target = ObjectType::None, CString prototype = {},
             ObjectType returnType = ObjectType::None, RunFunction run = nullptr);

    TokenType GetType() const { return m_type; }
    void SetType(TokenType type) { m_type = type; }

    /// The number of a constant, the id of anything else.
    double GetValue() const { return m_value; }
    void SetValue(KeywordValue value);
    /// The value truncated to 16 bits.
    int16_t GetFunctionID() const { return m_id; }
    template <class Id>
    Id GetId() const
    {
        return static_cast<Id>(m_id);
    }
    template <class Id>
    bool Is(TokenType type, Id id) const
    {
        return m_type == type && GetId<Id>() == id;
    }

    ObjectType GetTargetObjectType() const { return m_target; }
    void SetTargetObjectType(ObjectType target) { m_target = target; }
    /// One ParameterCode for each parameter.
    const CString& GetPrototype() const { return m_prototype; }
    void SetPrototype(const CString& prototype) { m_prototype = prototype; }
    ObjectType GetReturnType() const { return m_returnType; }
    void SetReturnType(ObjectType type) { m_returnType = type; }
    /// Null when the evaluator runs the keyword by its id.
    RunFunction GetRunFunction() const { return m_run; }
    void SetRunFunction(RunFunction run) { m_run = run; }

    /// Null at the end of the chain.
    const CKeyword* GetHomonym() const { return m_homonym.get(); }
    /// Adds a meaning at the end of the chain, but a specific one before the first generic homonym. This keyword keeps
    /// its place.
    void AddHomonym(const CKeyword& keyword);
    /// Becomes the next homonym, if there is one.
    void ApplyHomonym();
    /// Becomes `first` again, with its whole chain.
    void RevertToFirstHomonym(const CKeyword& first) { *this = first; }

    uint32_t CalculateMemoryUsage(bool embedded) const;

private:
    TokenType m_type = TokenType::Number;
    int16_t m_id = 0;
    double m_value = 0;
    RunFunction m_run = nullptr;
    ObjectType m_target = ObjectType::None;
    ObjectType m_returnType = ObjectType::None;
    CString m_prototype;
    std::shared_ptr<const CKeyword> m_homonym;
};

}  // namespace velto
