#pragma once

#include <vector>

#include "script/script_error.h"
#include "script/token.h"

namespace velto {

class CPrecompiledScript;

/// How deep groups, blocks and imported files may nest. Deeper text is refused, so that none exhausts a thread's stack.
constexpr int kMaxScriptNesting = 400;

/// An error code with its place in the text, counted from 1.
struct ScriptFault {
    int code = ScriptError::None;
    int start = 0;
    int length = 0;
};

/// The tokens whose values are available, the last on top. Between the arguments of a call stand their separators
/// (TokenType::Comma, TokenType::Colon).
class COperandStack {
public:
    bool IsEmpty() const { return m_tokens.empty(); }
    int GetCount() const { return static_cast<int>(m_tokens.size()); }
    /// From the bottom up, which is source order.
    const TokenList& GetTokens() const { return m_tokens; }

    void Push(CToken& token) { m_tokens.push_back(&token); }
    /// Both throw the invalid-argument exception on an empty stack.
    CToken& Top() const { return *At(m_tokens, GetCount() - 1); }
    CToken& Pop()
    {
        CToken& top = Top();
        m_tokens.pop_back();
        return top;
    }
    void Clear() { m_tokens.clear(); }

private:
    TokenList m_tokens;
};

/// The postfix stack of one script, function or module while it is built, and the error that ends the building. This
/// is what the reductions of a dialect work on.
class CCompilation {
public:
    explicit CCompilation(ScriptFault& fault) : m_fault(fault) {}

    const TokenList& GetFinalStack() const { return m_stack; }
    int GetSize() const { return static_cast<int>(m_stack.size()); }
    CToken& GetToken(int position) const { return *At(m_stack, position); }

    /// A token that is not in the text, reported at the place of `place`. It is deleted unless it reaches the stack.
    CToken& NewToken(const CKeyword& keyword, const CToken& place);
    /// A copy of a token, without its parameters and not yet placed.
    CToken& CopyToken(const CToken& token);

    /// Appends the token and gives it its order.
    void AddToFinalStack(CToken& token);
    /// Inserts the token and shifts those behind it.
    void InsertInFinalStack(int position, CToken& token);
    /// Takes the tokens from `size` on out of the stack again.
    void TruncateFinalStack(int size);

    ScriptFault& GetFault() const { return m_fault; }
    /// Records an error at the token and returns false.
    bool Fail(int code, const CToken& token) const;

    /// Ends the compilation: hands the stack, and the tokens made for it, to the script.
    void MoveTo(CPrecompiledScript& script);

private:
    ScriptFault& m_fault;
    TokenList m_stack;
    OwnedTokens m_made;
};

}  // namespace velto
