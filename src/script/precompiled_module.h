#pragma once

#include "script/precompiled_script.h"

namespace velto {

/// A named group of variables, statements and functions. Its stack is the code that gives its variables their first
/// values.
class CPrecompiledModule : public CPrecompiledScript {
public:
    CPrecompiledModule() = default;
    /// The module takes the path of `definer` and sees the modules that it has at this moment.
    CPrecompiledModule(const CString& name, const CPrecompiledScript& definer);

    void Clean() override;

    /// As written after "Module".
    const CString& GetName() const { return m_name; }
    /// For the owner: the index of the resource that the module comes from, or -1.
    int GetIdentifier() const { return m_identifier; }
    void SetIdentifier(int identifier) { m_identifier = identifier; }

    const FunctionTable& GetExportedFunctions() const { return m_exportedFunctions; }
    const CPrecompiledFunction* FindExportedFunction(const CString& name) const;
    void ExportFunction(const CPrecompiledFunction& function);

    /// The place of each variable in the module's stack; 0 until the module is compiled.
    const NameMap<int>& GetExportedVariables() const { return m_exportedVariables; }
    void ExportVariable(const CString& name, int position) { m_exportedVariables[name] = position; }

    /// For a module read from a file: where the text that imports the file names it, counted from 1. A fault of the
    /// module is reported there, since its own positions are those of the file. The length is 0 for any other module.
    struct ImportPlace {
        int start = 0;
        int length = 0;
    };
    const ImportPlace& GetImportPlace() const { return m_importPlace; }
    void SetImportPlace(ImportPlace place) { m_importPlace = place; }

private:
    CString m_name;
    int m_identifier = -1;
    ImportPlace m_importPlace;
    FunctionTable m_exportedFunctions;
    NameMap<int> m_exportedVariables;
};

}  // namespace velto
