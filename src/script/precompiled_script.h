#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "script/name_map.h"
#include "script/token.h"

namespace velto {

class CPrecompiledFunction;
class CPrecompiledModule;

/// A quicker way to run a compiled script, which a dialect may find when it compiles one. It is made from the postfix
/// stack alone, and it goes with it: any change of the tokens drops it.
class CScriptShortcut {
public:
    virtual ~CScriptShortcut() = default;
};

/// The compiled form of a script text: its postfix stack, and the functions and modules that it defines or imports.
///
/// It holds no value of a run. Once compiled it is only read, so any number of threads may run it at once.
class CPrecompiledScript {
public:
    using Functions = std::vector<std::unique_ptr<CPrecompiledFunction>>;
    using Modules = std::vector<std::unique_ptr<CPrecompiledModule>>;
    using FunctionTable = NameMap<const CPrecompiledFunction*>;
    using ModuleTable = NameMap<const CPrecompiledModule*>;
    /// The values of one run (script/global_values.h).
    struct CGlobalValues;

    CPrecompiledScript();
    CPrecompiledScript(const CPrecompiledScript&) = delete;
    CPrecompiledScript& operator=(const CPrecompiledScript&) = delete;
    virtual ~CPrecompiledScript();

    /// Drops the tokens, functions and modules. The result token, the path and the flags stay.
    virtual void Clean();
    virtual bool IsFunction() const { return false; }

    /// In source order after tokenizing; the postfix stack once compiled.
    const TokenList& GetTokens() const { return m_tokens; }
    int GetTokenCount() const { return static_cast<int>(m_tokens.size()); }
    CToken& AddToken(std::unique_ptr<CToken> token);
    void RemoveLastToken();
    /// Makes `stack` the token list. It may hold the script's tokens and those of `made`; all others are deleted.
    void SetStack(TokenList stack, OwnedTokens made);

    /// True until a compilation has left a value.
    bool IsStackEmpty() const { return m_stackEmpty; }
    /// Its value type and dimension tell what the script gives.
    const CToken& GetResultToken() const { return m_result; }
    void SetResultToken(const CToken& token);

    /// The functions that the script defines, in order.
    const Functions& GetFunctions() const { return m_functions; }
    /// The functions that its code may call.
    const FunctionTable& GetFunctionTable() const { return m_functionTable; }
    bool IsDefinedFunction(const CString& name) const { return m_functionTable.contains(name); }
    const CPrecompiledFunction* GetDefinedFunction(const CString& name) const;
    void AddFunction(std::unique_ptr<CPrecompiledFunction> function);

    /// The modules that the script defines or has read from files, in order.
    const Modules& GetModules() const { return m_modules; }
    /// The modules that its code may name: its own and the imported ones.
    const ModuleTable& GetModuleTable() const { return m_moduleTable; }
    const CPrecompiledModule* FindModule(const CString& name) const;
    void AddModule(std::unique_ptr<CPrecompiledModule> module);
    /// Enters a module that is owned elsewhere and outlives the script.
    void AddImportedModule(const CString& name, const CPrecompiledModule& module) { m_moduleTable[name] = &module; }
    /// Hands the owned modules over. The module table still names them, so they must outlive any further use of it.
    Modules ReleaseModules();

    /// In a function: for each slot behind the parameters, the place of its variable in the defining script or module.
    const std::vector<int>& GetGlobalPositions() const { return m_globalPositions; }
    void AddGlobalPosition(int position) { m_globalPositions.push_back(position); }

    /// The file that the text comes from; "ImportFile" reads relative to it.
    const CString& GetPath() const { return m_path; }
    void SetPath(const CString& path) { m_path = path; }

    /// Set by a dialect's FindScriptOptimisationInformation: a run may skip entries of the interview.
    bool IsCallingSkip() const { return m_callingSkip; }
    void SetCallingSkip(bool calling) { m_callingSkip = calling; }
    /// True from just before the compiler calls FindScriptOptimisationInformation.
    bool HasOptimisationInformation() const { return m_hasOptimisationInformation; }
    void SetOptimisationInformation(bool has) { m_hasOptimisationInformation = has; }

    /// Null when the dialect found none.
    const CScriptShortcut* GetShortcut() const { return m_shortcut.get(); }
    void SetShortcut(std::unique_ptr<const CScriptShortcut> shortcut) { m_shortcut = std::move(shortcut); }

    /// Adds the question index of every question token, those of the owned functions and modules included.
    void FindQuestionUsage(std::set<int>& questions) const;
    /// An estimate without the functions and modules.
    uint32_t CalculateMemoryUsage(bool embedded) const;

protected:
    void SetFunctionTable(const FunctionTable& table) { m_functionTable = table; }
    void SetModuleTable(const ModuleTable& table) { m_moduleTable = table; }
    void EnterFunction(const CPrecompiledFunction& function);

private:
    TokenList m_tokens;
    OwnedTokens m_ownedTokens;
    Functions m_functions;
    FunctionTable m_functionTable;
    Modules m_modules;
    ModuleTable m_moduleTable;
    std::vector<int> m_globalPositions;
    CToken m_result;
    CString m_path;
    std::unique_ptr<const CScriptShortcut> m_shortcut;
    bool m_stackEmpty = true;
    bool m_callingSkip = false;
    bool m_hasOptimisationInformation = false;
};

}  // namespace velto
