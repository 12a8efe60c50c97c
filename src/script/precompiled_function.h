#pragma once

#include <memory>
#include <vector>

#include "script/precompiled_script.h"

namespace velto {

/// A user function. Its stack starts with one placeholder for each parameter and then one for each global position.
class CPrecompiledFunction : public CPrecompiledScript {
public:
    struct Parameter {
        CString name;      ///< As written.
        CString typeWord;  ///< As written.
        ParameterCode code = ParameterCode::None;
        bool byValue = false;
        std::shared_ptr<const CTokenRunValue> defaultValue;  ///< Null when the parameter has none.
    };

    /// What stands between "Function" and the body.
    struct Declaration {
        CString name;
        int namePosition = 0;  ///< Counted from 1.
        std::vector<Parameter> parameters;
        CString returnTypeWord;
        ObjectType returnType = ObjectType::Generic;
    };

    CPrecompiledFunction() = default;
    /// The function sees itself, and the functions and modules that `definer` has at this moment.
    CPrecompiledFunction(Declaration declaration, const CPrecompiledScript& definer);

    /// Also drops the parameters.
    void Clean() override;
    bool IsFunction() const override { return true; }

    const CString& GetName() const { return m_declaration.name; }
    int GetNamePosition() const { return m_declaration.namePosition; }
    ObjectType GetReturnType() const { return m_declaration.returnType; }
    const CString& GetReturnTypeWord() const { return m_declaration.returnTypeWord; }
    const CString& GetPrototype() const { return m_prototype; }

    int GetParameterCount() const { return static_cast<int>(m_declaration.parameters.size()); }
    const Parameter& GetParameter(int index) const { return At(m_declaration.parameters, index); }
    const CString& GetParameterName(int index) const { return GetParameter(index).name; }
    ParameterCode GetCodedParameterType(int index) const { return GetParameter(index).code; }
    bool IsParameterByValue(int index) const { return GetParameter(index).byValue; }

    /// The module that defines the function and holds its globals; null for a function of a plain script.
    const CPrecompiledModule* GetDefiningModule() const { return m_definingModule; }

private:
    Declaration m_declaration;
    CString m_prototype;
    const CPrecompiledModule* m_definingModule = nullptr;
};

}  // namespace velto
