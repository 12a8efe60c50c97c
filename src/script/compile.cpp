// From a text to a compiled script: the entry points, and the steps that concern a script as a whole.

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "script/precompiled_function.h"
#include "script/precompiled_module.h"
#include "script/stack_compiler.h"
#include "script/tokenizer.h"

namespace velto {
namespace {

// Success sets the code to None whatever the fault holds, because an attempt that failed before
// another one matched may have left its error there. Position and length are then left as they
// were.
bool Report(bool succeeded, const ScriptFault& fault, int& error, int& position, int& length)
{
    error = succeeded ? ScriptError::None : fault.code;
    if (!succeeded) {
        position = fault.start;
        length = fault.length;
    }
    return succeeded;
}

ObjectType TypeInsideFunction(ParameterCode code)
{
    // No optional code exists for dates, so a date with a default value is declared as any value.
    return code == ParameterCode::OptionalAnyValue ? ObjectType::Date
                                                   : CVeltoLanguage::GetTypeFromParameter(code, nullptr);
}

}  // namespace

bool CVeltoLanguage::FindTokens(const CString& text, CPrecompiledScript& script, int& error, int& position, int& length,
                                ScriptMode mode, bool lettersOnly, CString* rebuilt, CWnd* window)
{
    CTokenizer::Source source{text, mode, rebuilt, window};
    const bool read = CTokenizer::DoFindTokens(*this, source, script, lettersOnly);
    return Report(read, source.fault, error, position, length);
}

bool CVeltoLanguage::ColorizeScript(const CString& text, int& error, int& position, int& length, CWnd* window)
{
    CPrecompiledScript scratch;
    return FindTokens(text, scratch, error, position, length, ScriptMode::ByShortcut, false, nullptr, window);
}

bool CVeltoLanguage::Compile(const CString& text, CPrecompiledScript& script, bool emptyAllowed, int& error,
                             int& position, int& length)
{
    return Compile(text, ScriptMode::ById, script, emptyAllowed, error, position, length);
}

bool CVeltoLanguage::Compile(const CString& text, ScriptMode mode, CPrecompiledScript& script, bool emptyAllowed,
                             int& error, int& position, int& length)
{
    if (!FindTokens(text, script, error, position, length, mode, false, nullptr, nullptr)) {
        // Older scripts run words and numbers together, as in "5Mod2".
        script.Clean();
        CTokenizer::Source source{text, mode};
        // Called directly and not through FindTokens, so that when both readings fail the caller
        // keeps the error of the first.
        if (!CTokenizer::DoFindTokens(*this, source, script, true))
            return false;
    }
    ScriptFault fault;
    const bool compiled = CStackCompiler::CreateAllStacks(*this, script, emptyAllowed, fault);
    return Report(compiled, fault, error, position, length);
}

bool CVeltoLanguage::VerifyScript(const CString& text, ScriptMode mode, CPrecompiledScript& script, int& error,
                                  int& position, int& length, std::unique_ptr<CToken>& result)
{
    if (!FindTokens(text, script, error, position, length, mode, false, nullptr, nullptr))
        return false;
    ScriptFault fault;
    const bool compiled = CStackCompiler::CreateAllStacks(*this, script, false, fault);
    // Empty text is refused above, so a compiled script has exactly one value and its result token
    // is set. The caller gets a copy of its own.
    if (compiled)
        result = std::make_unique<CToken>(script.GetResultToken());
    return Report(compiled, fault, error, position, length);
}

bool CVeltoLanguage::TranslateScript(CString& text, ScriptMode mode)
{
    CString rebuilt;
    bool read = false;
    bool complete = false;
    for (const bool lettersOnly : {false, true}) {
        CPrecompiledScript scratch;
        CTokenizer::Source source{text, mode, &rebuilt};
        read = CTokenizer::DoFindTokens(*this, source, scratch, lettersOnly);
        complete = !source.stopped;
        if (read)
            break;
    }
    // Depends on the last reading made: one that failed without being stopped still replaces the
    // text, while a stopped one leaves it as it was. The return value tells only whether the
    // reading succeeded.
    if (complete)
        text = std::move(rebuilt);
    return read;
}

CStackCompiler::CStackCompiler(CVeltoLanguage& language, CPrecompiledScript& script, ScriptFault& fault)
    : m_language(language), m_script(script), m_fault(fault), m_compilation(fault)
{}

bool CStackCompiler::CreateAllStacks(CVeltoLanguage& language, CPrecompiledScript& script, bool emptyAllowed,
                                     ScriptFault& fault)
{
    return CStackCompiler(language, script, fault).CompileAll(emptyAllowed, nullptr);
}

// Works in a fixed order: modules, own code, then functions, which need the variables that the
// definer's own code has filled in. The definer is null for a script or a module; for a function
// it is the compiler of the script that defines it.
bool CStackCompiler::CompileAll(bool emptyAllowed, const CStackCompiler* definer)
{
    // The modules of a function are compiled with those of its definer, before any code: a file that the function
    // imports gives its modules to every later text that imports it too, the definer's own code among them.
    if (!definer) {
        if (!CompileModules(m_script))
            return false;
        for (const auto& function : m_script.GetFunctions()) {
            if (!CompileModules(*function))
                return false;
        }
    }

    COperandStack operands;
    if (!CompileOwnCode(definer, operands)) {
        // A failure leaves the script with an empty stack; the half-built one goes away with this
        // compiler.
        m_script.SetStack({}, {});
        return false;
    }
    const int valueCount = operands.GetCount();
    // Copied before the stack is handed over, and given to the script only after the functions
    // have compiled and the number of values has proved right.
    const CToken result = valueCount == 1 ? operands.Top() : CToken();
    m_compilation.MoveTo(m_script);

    m_script.SetOptimisationInformation(true);
    m_language.FindScriptOptimisationInformation(m_script);
    if (!CompileFunctions())
        return false;

    // Tested last, so an error inside a function is reported before a wrong number of values. Two
    // values left over are always an error, none only where empty text is not allowed.
    if (valueCount > 1 || (valueCount == 0 && !emptyAllowed)) {
        m_fault = {valueCount > 1 ? ScriptError::TooManyValues : ScriptError::EmptyScript, 0, 1};
        return false;
    }
    if (valueCount == 1)
        m_script.SetResultToken(result);
    return true;
}

bool CStackCompiler::CompileModules(const CPrecompiledScript& owner)
{
    for (const auto& module : owner.GetModules()) {
        // Each module is compiled as a script without a definer, so its own modules and functions
        // are handled in the same way. It may be empty, since a module need not leave a value.
        if (CreateAllStacks(m_language, *module, true, m_fault))
            continue;
        // A module of a file is marked where the importing text names the file. The dialect's refusal of a module keeps
        // its code: the file compiles where such a module is allowed, so the code alone tells why it does not here.
        if (const CPrecompiledModule::ImportPlace& place = module->GetImportPlace(); place.length > 0) {
            const int code =
                m_fault.code == ScriptError::ForbiddenKeyword ? m_fault.code : ScriptError::CannotCompileImport;
            m_fault = {code, place.start, place.length};
        }
        return false;
    }
    return true;
}

bool CStackCompiler::CompileOwnCode(const CStackCompiler* definer, COperandStack& operands)
{
    ObjectType returnType = ObjectType::None;
    if (definer) {
        // The cast holds because a definer is passed only by CompileFunctions, which compiles the
        // functions of a script.
        const auto& function = static_cast<const CPrecompiledFunction&>(m_script);
        returnType = function.GetReturnType();
        // Comes before the code is compiled, so that names in it find the parameters and globals
        // already in m_variables.
        PlaceParametersAndGlobals(function, *definer);
    }

    List list({0, m_script.GetTokenCount()}, operands);
    // A function declared to return a question or a response has to hand back the object itself,
    // so its list does not resolve objects.
    list.resolveObjects = !ReturnsObject();
    if (!CreateStack(list) || !CheckReturnValue(operands, returnType))
        return false;
    if (operands.GetCount() == 1 && !RequireValue(operands.Top()))
        return false;
    // Waits until the code is complete, because an insertion in the stack shifts the positions
    // behind it and a jump needs the final ones.
    ResolveGotoTargets();
    PlaceExportedVariables();
    return true;
}

bool CStackCompiler::ReturnsObject() const
{
    // A plain script or a module is no function, so the cast gives null and the type counts as
    // None.
    const auto* function = dynamic_cast<const CPrecompiledFunction*>(&m_script);
    const ObjectType type = function ? function->GetReturnType() : ObjectType::None;
    return type == ObjectType::Question || type == ObjectType::Response;
}

bool CStackCompiler::CompileFunctions()
{
    CVeltoLanguage::VisitedScripts visited;
    // True here means that a forbidden module is in use, so it ends the compilation. The same
    // visited set then serves the checks of the functions.
    if (m_language.IsScriptUsingUnauthorisedModules(m_script, m_script, m_fault, visited))
        return false;
    for (const auto& function : m_script.GetFunctions()) {
        // A function may end without a value, hence true for empty text. Its modules are checked
        // only after it has compiled.
        if (!CStackCompiler(m_language, *function, m_fault).CompileAll(true, this) ||
            m_language.IsScriptUsingUnauthorisedModules(*function, m_script, m_fault, visited))
            return false;
    }
    return true;
}

void CStackCompiler::PlaceParametersAndGlobals(const CPrecompiledFunction& function, const CStackCompiler& definer)
{
    using Kind = CVariablePosition::Kind;
    // Parameters have no token of their own in the function's code, so they carry the place of the
    // function's name and an error about one is marked there.
    CToken name;
    name.SetStart(function.GetNamePosition());
    name.SetLength(function.GetName().GetLength());

    for (int index = 0; index < function.GetParameterCount(); ++index) {
        CToken& parameter = m_compilation.NewToken({TokenType::Placeholder, 0}, name);
        parameter.SetString(function.GetParameterName(index));
        CVeltoLanguage::SetValueFromObjectType(parameter, TypeInsideFunction(function.GetCodedParameterType(index)),
                                               nullptr);
        Place(parameter);
        m_variables.Set(parameter.GetString(), {parameter.GetOrder(), Kind::Parameter});
    }

    // Only outer variables that the function names are bound, and a parameter of the same name
    // hides the outer one.
    for (const auto* entry : FindNamedVariables(definer.m_variables.GetAll())) {
        const auto& [variableName, variable] = *entry;
        // The definer may not have reached its module variables yet when it calls, so the function binds its own.
        if (variable.kind == Kind::OfModule || m_variables.Find(variableName))
            continue;
        // Placeholders and global positions are added in step, so the two orders must stay alike.
        // If the function names x and y, at 7 and 12 in the definer, it gets placeholders for x
        // and y in that order and the global positions 7, 12.
        CToken& global = m_compilation.CopyToken(definer.Token(variable.position));
        global.SetType(TokenType::Placeholder);
        Place(global);
        m_variables.Set(variableName, {global.GetOrder(), Kind::Outer});
        m_script.AddGlobalPosition(variable.position);
    }
}

/// The variables whose names the tokens of the function hold, in the order of the table. A function can reach no
/// other, and a script may define thousands of variables and of functions.
std::vector<const CStackCompiler::NamedVariable*> CStackCompiler::FindNamedVariables(
    const NameMap<CVariablePosition>& variables) const
{
    std::vector<const NamedVariable*> named;
    for (const CToken* token : m_script.GetTokens()) {
        if (const auto found = variables.find(token->GetString()); found != variables.end())
            named.push_back(&*found);
    }
    // Sorting brings repeated entries together, as std::unique needs. Tokens naming b, a, b give
    // a, b, b and then a, b; comparing pointers is enough, since one name has one entry in the
    // table.
    std::ranges::sort(named, [&](const NamedVariable* left, const NamedVariable* right) {
        return variables.key_comp()(left->first, right->first);
    });
    named.erase(std::unique(named.begin(), named.end()), named.end());
    return named;
}

// Brings the returns of the code and the value left at its end to one result. The operands then
// hold that result, against which the declared type is checked.
bool CStackCompiler::CheckReturnValue(COperandStack& operands, ObjectType returnType)
{
    const auto isReturn = [](const CToken& token) { return token.Is(TokenType::Jump, JumpId::Return); };
    const auto returnedBy = [&](const CToken& token) -> CToken& {
        return m_compilation.GetToken(token.GetParameter(0));
    };

    // Taken before the loop, which may append a result token that must not be visited as well.
    const int size = m_compilation.GetSize();
    // When the code ends in a return, the value of that return serves as the result and no extra
    // token is needed.
    if (operands.IsEmpty() && size > 0 && isReturn(m_compilation.GetToken(size - 1)))
        operands.Push(returnedBy(m_compilation.GetToken(size - 1)));

    for (int position = 0; position < size; ++position) {
        const CToken& token = m_compilation.GetToken(position);
        if (!isReturn(token))
            continue;
        const CToken& value = returnedBy(token);
        if (operands.IsEmpty()) {
            // Reached when a return stands earlier but the code ends without a value. The first
            // such return provides a result token typed like its value, and later returns are
            // compared with it: a number in one and a text in the next is an inconsistent return.
            CToken& result = m_compilation.CopyToken(token);
            result.SetValue(JumpId::Result);
            result.SetResultLike(value);
            PlaceAndPush(operands, result);
        } else if (!value.HasResultLike(operands.Top())) {
            return Fail(ScriptError::InconsistentReturn, token);
        }
    }

    // Without a declared type, or without a value, there is nothing to compare.
    return returnType == ObjectType::None || operands.IsEmpty() ||
           CVeltoLanguage::IsObjectOfVeltoObjectType(operands.Top(), returnType) ||
           Fail(ScriptError::InconsistentReturn, operands.Top());
}

void CStackCompiler::ResolveGotoTargets()
{
    std::unordered_map<CString, int> followingLabels;
    // Walks backwards so that the table holds only labels behind the current token, the nearest
    // one winning. With a label of one name at 5 and at 9, a goto at 7 gets 10 and a goto at 3
    // gets 6, each the position after its label.
    for (int position = m_compilation.GetSize() - 1; position >= 0; --position) {
        CToken& token = m_compilation.GetToken(position);
        if (token.Is(TokenType::Jump, JumpId::Label)) {
            followingLabels[token.GetString()] = position;
        } else if (token.Is(TokenType::Jump, JumpId::GotoTarget)) {
            // A goto with no such label behind it gets no parameter, and no error is raised here.
            if (const auto label = followingLabels.find(token.GetString()); label != followingLabels.end())
                token.AddParameter(label->second + 1);
        }
    }
}

void CStackCompiler::PlaceExportedVariables()
{
    auto* module = dynamic_cast<CPrecompiledModule*>(&m_script);
    if (!module)
        return;
    for (const auto& exported : module->GetExportedVariables()) {
        // Gives the exported name the position of its variable, known only now that the code is
        // compiled. A name that the code did not define is passed over.
        if (const CVariablePosition* variable = m_variables.Find(exported.first))
            module->ExportVariable(exported.first, variable->position);
    }
}

}  // namespace velto
