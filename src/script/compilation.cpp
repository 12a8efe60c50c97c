/*
 * Builds the postfix stack and keeps each token's order equal to its position there, with -1 for a
 * token that is copied or taken off. Tokens made here belong to the compilation until MoveTo hands
 * them over together with the stack that points to them.
 */
#include "script/compilation.h"

#include <algorithm>
#include <utility>

#include "script/precompiled_script.h"

namespace velto {

CToken& CCompilation::NewToken(const CKeyword& keyword, const CToken& place)
{
    CToken& token = *m_made.emplace_back(std::make_unique<CToken>(keyword));
    token.SetStart(place.GetStart());
    token.SetLength(place.GetLength());
    return token;
}

CToken& CCompilation::CopyToken(const CToken& token)
{
    CToken& copy = *m_made.emplace_back(std::make_unique<CToken>(token));
    copy.SetOrder(-1);
    return copy;
}

void CCompilation::AddToFinalStack(CToken& token)
{
    token.SetOrder(GetSize());
    m_stack.push_back(&token);
}

void CCompilation::InsertInFinalStack(int position, CToken& token)
{
    // Runs before the insertion, so that the new token is not shifted itself.
    for (int index = position; index < GetSize(); ++index)
        GetToken(index).ShiftPosition(position, 1);
    token.SetOrder(position);
    InsertAt(m_stack, position, &token);
}

void CCompilation::TruncateFinalStack(int size)
{
    while (GetSize() > size) {
        m_stack.back()->SetOrder(-1);
        m_stack.pop_back();
    }
}

bool CCompilation::Fail(int code, const CToken& token) const
{
    // A token without length still marks one character.
    m_fault = {code, token.GetStart(), std::max(token.GetLength(), 1)};
    return false;
}

void CCompilation::MoveTo(CPrecompiledScript& script)
{
    script.SetStack(std::exchange(m_stack, {}), std::exchange(m_made, {}));
}

}  // namespace velto
