/*
 * Keeps the tokens, functions and modules of a compiled script, and the lookups by name over them.
 * Owning lists hold the objects, while the token list and the name tables hold bare pointers, some
 * to objects that another script owns. A function or module copies the tables of its definer when
 * it is constructed, so later additions to the definer do not reach it. Every change of the tokens
 * also drops the shortcut.
 */
#include "script/precompiled_script.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "script/precompiled_function.h"
#include "script/precompiled_module.h"

namespace velto {
namespace {

template <class T>
const T* FindEntry(const NameMap<const T*>& table, const CString& name)
{
    const auto* entry = FindByName(table, name);
    return entry ? *entry : nullptr;
}

}  // namespace

// Defined here because the header only declares the function and module types, and deleting the
// owned ones needs them complete.
CPrecompiledScript::CPrecompiledScript() = default;
CPrecompiledScript::~CPrecompiledScript() = default;

void CPrecompiledScript::Clean()
{
    m_tokens.clear();
    m_ownedTokens.clear();
    m_functionTable.clear();
    m_functions.clear();
    m_moduleTable.clear();
    m_modules.clear();
    m_globalPositions.clear();
    m_shortcut.reset();
}

CToken& CPrecompiledScript::AddToken(std::unique_ptr<CToken> token)
{
    m_shortcut.reset();
    CToken& added = *m_ownedTokens.emplace_back(std::move(token));
    m_tokens.push_back(&added);
    return added;
}

// Needs at least one token, and the last entry of both lists must be the same token. AddToken
// keeps them in step; SetStack may not.
void CPrecompiledScript::RemoveLastToken()
{
    m_shortcut.reset();
    m_tokens.pop_back();
    m_ownedTokens.pop_back();
}

void CPrecompiledScript::SetStack(TokenList stack, OwnedTokens made)
{
    m_shortcut.reset();
    m_tokens = std::move(stack);
    // The new tokens become owned before the cleanup, which then deletes whatever the stack does
    // not name, old or new.
    std::ranges::move(made, std::back_inserter(m_ownedTokens));
    CToken::DeleteVectorNotInStack(m_ownedTokens, m_tokens);
    m_ownedTokens.shrink_to_fit();
}

void CPrecompiledScript::SetResultToken(const CToken& token)
{
    m_result = token;
    m_stackEmpty = false;
}

const CPrecompiledFunction* CPrecompiledScript::GetDefinedFunction(const CString& name) const
{
    return FindEntry(m_functionTable, name);
}

// The table keeps a pointer to the object itself, which stays valid when the list grows. A second
// function of the same name replaces the first in the table, but both stay owned.
void CPrecompiledScript::AddFunction(std::unique_ptr<CPrecompiledFunction> function)
{
    EnterFunction(*m_functions.emplace_back(std::move(function)));
}

void CPrecompiledScript::EnterFunction(const CPrecompiledFunction& function)
{
    m_functionTable[function.GetName()] = &function;
}

const CPrecompiledModule* CPrecompiledScript::FindModule(const CString& name) const
{
    return FindEntry(m_moduleTable, name);
}

void CPrecompiledScript::AddModule(std::unique_ptr<CPrecompiledModule> module)
{
    const CPrecompiledModule& added = *m_modules.emplace_back(std::move(module));
    m_moduleTable[added.GetName()] = &added;
}

CPrecompiledScript::Modules CPrecompiledScript::ReleaseModules()
{
    return std::exchange(m_modules, {});
}

// Follows owned objects only, so an imported module is left out, and so are modules after
// ReleaseModules.
void CPrecompiledScript::FindQuestionUsage(std::set<int>& questions) const
{
    for (const CToken* token : m_tokens) {
        if (token->IsQuestion())
            questions.insert(token->GetQuestion());
    }
    for (const auto& function : m_functions)
        function->FindQuestionUsage(questions);
    for (const auto& module : m_modules)
        module->FindQuestionUsage(questions);
}

uint32_t CPrecompiledScript::CalculateMemoryUsage(bool /*embedded*/) const
{
    constexpr uint32_t kScriptSize = 328;
    constexpr uint32_t kListSize = 32;
    uint32_t size = kScriptSize + kListSize + static_cast<uint32_t>(m_tokens.capacity());
    for (const CToken* token : m_tokens)
        size += token->CalculateMemoryUsage(false);
    return size;
}

CPrecompiledFunction::CPrecompiledFunction(Declaration declaration, const CPrecompiledScript& definer)
    : m_declaration(std::move(declaration)), m_definingModule(dynamic_cast<const CPrecompiledModule*>(&definer))
{
    // Adds one character for each parameter, in order; without parameters the prototype is empty.
    for (const Parameter& parameter : m_declaration.parameters)
        m_prototype += static_cast<char16_t>(parameter.code);
    SetPath(definer.GetPath());
    SetModuleTable(definer.GetModuleTable());
    SetFunctionTable(definer.GetFunctionTable());
    // Must follow the copy of the table, which would overwrite it. The function can so call
    // itself, and its name hides one of the definer's.
    EnterFunction(*this);
}

void CPrecompiledFunction::Clean()
{
    CPrecompiledScript::Clean();
    m_declaration.parameters.clear();
    m_prototype.Empty();
}

CPrecompiledModule::CPrecompiledModule(const CString& name, const CPrecompiledScript& definer) : m_name(name)
{
    // The functions of the definer are not taken over, unlike in a function.
    SetPath(definer.GetPath());
    SetModuleTable(definer.GetModuleTable());
}

void CPrecompiledModule::Clean()
{
    // The export table holds bare pointers, so it is emptied before the base deletes the owned
    // functions.
    m_exportedFunctions.clear();
    m_exportedVariables.clear();
    CPrecompiledScript::Clean();
}

const CPrecompiledFunction* CPrecompiledModule::FindExportedFunction(const CString& name) const
{
    return FindEntry(m_exportedFunctions, name);
}

void CPrecompiledModule::ExportFunction(const CPrecompiledFunction& function)
{
    m_exportedFunctions[function.GetName()] = &function;
}

}  // namespace velto
