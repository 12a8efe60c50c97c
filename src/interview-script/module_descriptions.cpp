// What script modules export, as script editors read it. They rely on the exact layout, which is not strict JSON.

#include "interview-script/masque_language.h"
#include "script/precompiled_function.h"
#include "script/precompiled_module.h"

namespace velto {
namespace {

constexpr std::u16string_view kNextItem = u",\n";
constexpr std::u16string_view kNextMember = u"                ,\n";
constexpr std::u16string_view kExportStart = u"                {\n";
constexpr std::u16string_view kExportEnd = u"                }";

CString Joined(const CStringArray& items)
{
    CString text;
    // The first item is recognised by its address, not by its text, so equal items are still
    // separated: "a", "a" gives "a,\na". An empty array gives an empty text.
    for (const CString& item : items)
        text += &item == &items.front() ? item : kNextItem + item;
    return text;
}

CString TypeName(ObjectType type)
{
    // The type name is read from a token, so a temporary one carries the type. Functions and
    // parameters thus get their type names from the same method as variables do.
    CToken token;
    CVeltoLanguage::SetValueFromObjectType(token, type, nullptr);
    return CMasqueLanguage::GetScriptVariableType(token);
}

// No separator follows the last member: a caller that adds more, as DescribeFunction does with
// "args", has to put kNextMember first.
CString ExportMembers(const CString& name, const char16_t* base, const CString& type)
{
    return CVeltoLanguage::AddJSONProperty(u"name", name) + kNextMember +
           CVeltoLanguage::AddJSONProperty(u"base", base) + kNextMember +
           CVeltoLanguage::AddJSONProperty(u"type", type);
}

CString DescribeFunction(const CPrecompiledFunction& function)
{
    CStringArray parameters;
    for (int index = 0; index < function.GetParameterCount(); ++index) {
        const ObjectType type = CVeltoLanguage::GetTypeFromParameter(function.GetCodedParameterType(index), nullptr);
        parameters.push_back(u"                   {\n" +
                             CVeltoLanguage::AddJSONProperty(u"name", function.GetParameterName(index)) + kNextMember +
                             CVeltoLanguage::AddJSONProperty(u"type", TypeName(type)) + u"                   }\n");
    }
    // "args" is written even for a function without parameters, with only blanks between its
    // brackets.
    return kExportStart + ExportMembers(function.GetName(), u"method", TypeName(function.GetReturnType())) +
           kNextMember + u"                    \"args\" : [" + Joined(parameters) + u"                    ]" +
           kExportEnd;
}

CString DescribeVariable(const CString& name, const CToken& declaration)
{
    return kExportStart + ExportMembers(name, u"variable", CMasqueLanguage::GetScriptVariableType(declaration)) +
           kExportEnd;
}

}  // namespace

CString CMasqueLanguage::ModuleToJSON(const CPrecompiledModule* module)
{
    // A null module gives an empty text, not an empty object.
    if (!module)
        return {};
    CStringArray exports;
    // Functions and variables share the one list named "functions", functions first. A reader
    // tells them apart by "base", which is "method" or "variable".
    for (const auto& function : module->GetExportedFunctions())
        exports.push_back(DescribeFunction(*function.second));
    for (const auto& [name, position] : module->GetExportedVariables()) {
        // An exported variable is known by the position of its declaration among the module's
        // tokens. One whose position lies outside the token list is left out of the description.
        if (IsValidIndex(module->GetTokens(), position))
            exports.push_back(DescribeVariable(name, *At(module->GetTokens(), position)));
    }
    return u"{\n" + AddJSONProperty(u"name", module->GetName()) + u",\n   functions:[\n" + Joined(exports) +
           u"             ]\n}\n";
}

CString CMasqueLanguage::CreateModulesAsJson(const std::vector<const CPrecompiledModule*>& modules)
{
    // The brackets are written in any case, so an empty vector gives "[]".
    CStringArray texts;
    for (const CPrecompiledModule* module : modules)
        texts.push_back(ModuleToJSON(module));
    return u'[' + Joined(texts) + u']';
}

CString CMasqueLanguage::CreateModulesAsJson(const CPrecompiledScript& script)
{
    // Unlike the overload for a vector, this one returns the bare list without square brackets,
    // and an empty text for a script without modules. A caller that needs an array has to add the
    // brackets.
    CStringArray texts;
    for (const auto& module : script.GetModuleTable())
        texts.push_back(ModuleToJSON(module.second));
    return Joined(texts);
}

}  // namespace velto
