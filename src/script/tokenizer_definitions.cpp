// The definitions of functions and modules, and the two ways to import a module.

#include <algorithm>
#include <iterator>
#include <memory>
#include <string_view>
#include <utility>

#include "foundation/static_tools.h"
#include "platform/encoding.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "script/precompiled_module.h"
#include "script/token_run_value.h"
#include "script/tokenizer.h"

namespace velto {
namespace {

using Parameter = CPrecompiledFunction::Parameter;

/// Each imported file takes far more of the thread's stack than a group does.
constexpr int kMaxImportDepth = kMaxScriptNesting / 8;

// The constant that a parameter of some code takes as its default value, and the code that the
// parameter has from then on.
struct DefaultValueRule {
    ParameterCode code;
    TokenType constant;
    ParameterCode optionalCode;
};

// A parameter code without a row takes no default value. Date is the odd one: it turns into
// OptionalAnyValue.
constexpr DefaultValueRule kDefaultValueRules[] = {
    {ParameterCode::Number, TokenType::Number, ParameterCode::OptionalNumber},
    {ParameterCode::Boolean, TokenType::Boolean, ParameterCode::OptionalBoolean},
    {ParameterCode::String, TokenType::String, ParameterCode::OptionalString},
    {ParameterCode::Date, TokenType::Date, ParameterCode::OptionalAnyValue},
    {ParameterCode::NumberArray, TokenType::NumberSet, ParameterCode::OptionalNumberArray},
    {ParameterCode::StringArray, TokenType::StringSet, ParameterCode::OptionalStringArray},
};

// Takes the name relative to the folder of the importing file. ReadImportFile uses the result as a
// key, so two spellings of one path must give the same canonical form.
CString ResolveFileName(const CString& baseFile, const CString& fileName)
{
    return CanonicalPath(JoinPath(FolderOf(baseFile), fileName));
}

}  // namespace

void CTokenizer::ReadDefinitionWord(const CString& word, const CKeyword& keyword)
{
    auto id = keyword.GetId<DefinitionId>();
    if (id == DefinitionId::Export) {
        // Export is valid in a module but not inside a function. It is the one word here that
        // becomes a token, which a Function right behind it takes off again.
        if (!m_inModule || m_script.IsFunction())
            Fail(ScriptError::InvalidExport, m_position, word.GetLength());
        Emit(keyword, word.GetLength(), word);
        return;
    }

    Pass(TokenType::Definition, word.GetLength());
    const bool opens = id == DefinitionId::Function || id == DefinitionId::Module;
    // `End Function` arrives as two words, and `End` has already made a token, which is removed
    // here. A line end between them would be the last token instead, so the words join only on one
    // line.
    if (opens && TakeLastToken(TokenType::Condition, ConditionId::End))
        id = id == DefinitionId::Function ? DefinitionId::EndFunction : DefinitionId::EndModule;

    // The word has been passed by now, so its fault is placed behind the position.
    const auto require = [&](bool allowed, int error) { return allowed || FailBehind(error, word); };
    switch (id) {
    case DefinitionId::Function:
        if (require(!m_script.IsFunction(), ScriptError::NestedFunction))
            ExtractFunction(TakeLastToken(TokenType::Definition, DefinitionId::Export));
        break;
    case DefinitionId::Module:
        if (require(!m_inModule, ScriptError::NestedModule) &&
            require(!m_script.IsFunction(), ScriptError::InvalidModuleDeclaration))
            ExtractModule();
        break;
    case DefinitionId::EndFunction:
        if (require(m_script.IsFunction(), ScriptError::InvalidFunctionDeclaration))
            m_endWord = id;
        break;
    case DefinitionId::EndModule:
        // A function body in a module inherits m_inModule, so EndModule also ends a function that
        // lacks its own end.
        if (require(m_inModule, ScriptError::InvalidModuleDeclaration))
            m_endWord = id;
        break;
    default: ReadImport();
    }
}

std::optional<CString> CTokenizer::ReadDefinedName(int error)
{
    SkipBlanks();
    const CString name = CVeltoLanguage::ExtractKeyword(m_source.text, m_position, false);
    // The name is passed even when it is refused, because FailBehind looks for it in front of the
    // position. With no name the fault falls on the position itself.
    if (!name.IsEmpty())
        Pass(TokenType::Variable, name.GetLength());
    if (!name.IsEmpty() && !IsReserved(name))
        return name;
    FailBehind(error, name);
    return std::nullopt;
}

void CTokenizer::ExtractFunction(bool exported)
{
    CPrecompiledFunction::Declaration declaration;
    // A declaration can be read to its end and still have recorded an error, such as a bad default
    // value, so the flag is tested too. After an error the body is not read as a function: the
    // outer pass reads on through it.
    if (!ReadDeclaration(declaration) || !m_source.ok)
        return;

    auto function = std::make_unique<CPrecompiledFunction>(std::move(declaration), m_script);
    CTokenizer body(*this, *function);
    // The body knows the variables declared before it and its parameters. It works on a copy, so
    // what it declares does not reach the outer pass.
    body.m_variables = m_variables;
    for (int index = 0; index < function->GetParameterCount(); ++index)
        body.m_variables.insert(ToUpper(function->GetParameterName(index)));
    body.Run();
    m_position = body.m_position;

    if (body.m_endWord != DefinitionId::EndFunction) {
        // The name position counts from 1, but Fail counts from 0.
        Fail(ScriptError::InvalidFunctionDeclaration, function->GetNamePosition() - 1, function->GetName().GetLength());
        // The body ended at EndModule or without any end word. EndModule has been passed already,
        // so the module's pass learns of its end only through this.
        m_endWord = body.m_endWord;
    }
    if (!m_source.ok)
        return;
    // Must come before AddFunction, since the move leaves `function` empty.
    if (auto* module = dynamic_cast<CPrecompiledModule*>(&m_script); module && exported)
        module->ExportFunction(*function);
    m_script.AddFunction(std::move(function));
}

bool CTokenizer::ReadDeclaration(CPrecompiledFunction::Declaration& declaration)
{
    const std::optional<CString> name = ReadDefinedName(ScriptError::InvalidFunctionName);
    if (!name)
        return false;
    declaration.name = *name;
    // For `Sum` at 9 the position is now 12, and 12 - 3 + 1 = 10 is its place counted from 1.
    declaration.namePosition = m_position - name->GetLength() + 1;

    SkipBlanks();
    if (Peek() != u'(')
        return Fail(ScriptError::InvalidFunctionDeclaration, m_position, 1);
    Pass(TokenType::Parenthesis, 1);
    // An empty list `()` skips the loop.
    for (SkipBlanks(); Peek() != u')'; SkipBlanks()) {
        if (!ReadParameter(declaration.parameters))
            return false;
        if (Peek() == u',') {
            // A comma must be followed by a parameter, so a comma before the bracket is the fault.
            const int comma = m_position++;
            SkipBlanks();
            if (Peek() == u')')
                return Fail(ScriptError::InvalidParameterName, comma, 1);
        } else if (Peek() != u')') {
            return Fail(ScriptError::InvalidFunctionDeclaration, m_position, 1);
        }
    }
    Pass(TokenType::Parenthesis, 1);

    // The return type is required: without `As` the declaration fails.
    if (!ReadTypeWord(declaration.returnTypeWord))
        return false;
    return m_language.IsValidReturnType(declaration.returnTypeWord, declaration.returnType) ||
           FailBehind(ScriptError::InvalidType, declaration.returnTypeWord);
}

bool CTokenizer::ReadParameter(std::vector<Parameter>& parameters)
{
    Parameter parameter;
    const auto colourWord = [&](TokenType colour) {
        const int length = parameter.name.GetLength();
        Send(CVeltoLanguage::kColourMessage, colour, m_position - length, length);
    };

    // The first word may be ByVal or ByRef; the name is then read over it as a second word.
    bool named = CVeltoLanguage::ExtractVariable(parameter.name, m_source.text, m_position, false);
    std::optional<bool> byValue;
    if (EqualsNoCase(parameter.name, u"ByVal") || EqualsNoCase(parameter.name, u"ByRef")) {
        byValue = EqualsNoCase(parameter.name, u"ByVal");
        colourWord(TokenType::Condition);
        named = CVeltoLanguage::ExtractVariable(parameter.name, m_source.text, m_position, false);
    }
    if (named)
        colourWord(TokenType::Variable);
    if (!named || IsReserved(parameter.name))
        return FailBehind(ScriptError::InvalidParameterName, parameter.name);
    // Case does not count: `a` and `A` are the same parameter.
    if (std::ranges::any_of(parameters, [&](const Parameter& p) { return EqualsNoCase(p.name, parameter.name); }))
        return FailBehind(ScriptError::ParameterAlreadyDefined, parameter.name);
    // Kept now, because reading the type moves the position, and a missing default value is
    // reported at the name.
    const int nameStart = m_position - parameter.name.GetLength();

    if (!ReadTypeWord(parameter.typeWord))
        return false;
    if (!m_language.IsValidParameterType(parameter.typeWord, parameter.code, parameter.byValue))
        return FailBehind(ScriptError::InvalidType, parameter.typeWord);
    // A written ByVal or ByRef wins; without one the value stays as the type check left it.
    parameter.byValue = byValue.value_or(parameter.byValue);

    SkipBlanks();
    // After a parameter with a default value the next needs one too. A look at the last one is
    // enough, as an earlier gap has failed already. Neither error here ends the declaration, so
    // the rest of it is still read.
    if (Peek() == u'=')
        ReadDefaultValue(parameter);
    else if (!parameters.empty() && parameters.back().defaultValue)
        Fail(ScriptError::DefaultValueExpected, nameStart, parameter.name.GetLength());
    parameters.push_back(std::move(parameter));
    return true;
}

/// Reads "As" and the word after it, which the caller checks.
bool CTokenizer::ReadTypeWord(CString& word)
{
    CVeltoLanguage::ExtractVariable(word, m_source.text, m_position, false);
    if (!EqualsNoCase(word, u"As"))
        return FailBehind(ScriptError::AsExpected, word);
    CVeltoLanguage::ExtractVariable(word, m_source.text, m_position, false);
    return true;
}

void CTokenizer::ReadDefaultValue(Parameter& parameter)
{
    ++m_position;
    SkipBlanks();
    const std::u16string_view rest = m_source.text.View().substr(static_cast<size_t>(m_position));
    // Ends before the first line feed, comma or closing bracket, or takes all the rest when there
    // is none. For `= 5, b` the text is `5`.
    const CString text = rest.substr(0, rest.find_first_of(u"\n,)"));
    m_position += text.GetLength();

    // A function of its own, so that the text can open no further definition.
    CPrecompiledFunction scratch;
    // A Source of its own keeps the positions and the fault of this short text apart from the
    // outer ones. It has no window and no rebuilt text, so nothing is coloured or translated.
    Source source{text, m_source.mode};
    CTokenizer(m_language, source, scratch, m_imports).Run();

    auto value = std::make_shared<CTokenRunValue>();
    // Exactly one token is accepted: `5` passes, while `5 + 1` makes three and is refused.
    // CheckDefaultValue also turns the parameter's code into the optional one.
    if (source.ok && scratch.GetTokenCount() == 1 &&
        m_language.CheckDefaultValue(parameter.code, *scratch.GetTokens().front(), *value))
        parameter.defaultValue = std::move(value);
    else
        FailBehind(ScriptError::InvalidFunctionDeclaration, text);
}

void CTokenizer::ExtractModule()
{
    const std::optional<CString> name = ReadDefinedName(ScriptError::InvalidModuleName);
    if (!name)
        return;

    auto module = std::make_unique<CPrecompiledModule>(*name, m_script);
    CTokenizer body(*this, *module);
    // Set on the body alone, so that Export and EndModule are accepted there. Unlike a function, a
    // module is not given the outer variables.
    body.m_inModule = true;
    body.Run();
    m_position = body.m_position;
    if (m_source.ok)
        m_script.AddModule(std::move(module));
}

void CTokenizer::ReadImport()
{
    SkipBlanks();
    const CString name = CVeltoLanguage::ExtractKeyword(m_source.text, m_position, false);
    // Comes before Pass, while the position is still at the start of the name.
    if (!m_language.ImportModule(m_script, name))
        Fail(ScriptError::UnknownModule, m_position, name.GetLength());
    Pass(TokenType::Variable, name.GetLength());
}

void CTokenizer::ReadImportFile(const CString& word)
{
    // Looks ahead without moving the pass, so that Stop can still report the import word when no
    // string follows.
    int nameStart = m_position + word.GetLength();
    CVeltoLanguage::MoveToNextWord(m_source.text, nameStart);
    CString name;
    CString raw;
    if (m_source.text[nameStart] != u'"' || !CVeltoLanguage::ExtractString(m_source.text, nameStart + 1, name, raw))
        return Stop(ScriptError::StringExpected, word.GetLength());

    const int nameLength = raw.GetLength() + 2;
    Pass(TokenType::ImportFile, word.GetLength());
    SkipBlanks();
    Pass(TokenType::String, nameLength);
    const CString path = ResolveFileName(m_script.GetPath(), name);
    // The entry is made before the file is read, which ends a circle of imports: a file that
    // imports itself finds its entry, still without modules. Insertions leave a map's iterators
    // valid, so `imported` can be used after the nested passes.
    const auto [imported, isNew] = m_imports.files.try_emplace(path);
    if (!isNew) {
        // The file is read already, or being read when it imports itself: this text may name what it gave.
        for (const CPrecompiledModule* module : imported->second)
            m_script.AddImportedModule(module->GetName(), *module);
        return;
    }

    CString text;
    if (!m_language.OpenRelativeFile(m_script.GetPath(), name, text)) {
        Fail(ScriptError::CannotOpenImport, nameStart, nameLength);
        return;
    }

    CPrecompiledScript file;
    // Imports inside the file are resolved against its own folder.
    file.SetPath(path);
    Source source{text, ScriptMode::ByShortcut};
    // The depth counts files that are open inside each other, so it must go down again on success
    // and failure alike. A file that is too deep is not read and fails its import, which in turn
    // fails each import around it.
    source.ok = ++m_imports.depth <= kMaxImportDepth;
    if (source.ok)
        CTokenizer(m_language, source, file, m_imports).Run();
    --m_imports.depth;

    if (!source.ok) {
        // A place inside the file means nothing in this text, so the fault is put on the file name
        // after the import word.
        Fail(ScriptError::CannotCompileImport, nameStart, nameLength);
        return;
    }
    // Only the modules are taken over; the file's tokens and functions end with `file`.
    for (auto& module : file.ReleaseModules()) {
        // A file that imports another takes its modules over, so the outermost import names the place last.
        module->SetImportPlace({nameStart + 1, nameLength});
        // Noted before the move empties `module`. The object keeps its address when its owner
        // changes, so the pointer stays good for later imports of the same file.
        imported->second.push_back(module.get());
        m_script.AddModule(std::move(module));
    }
}

bool CVeltoLanguage::CheckDefaultValue(ParameterCode& code, const CToken& token, CTokenRunValue& value)
{
    const auto* rule = std::ranges::find(kDefaultValueRules, code, &DefaultValueRule::code);
    // A refusal leaves both the code and the value as they were.
    if (rule == std::end(kDefaultValueRules) || rule->constant != token.GetType())
        return false;

    // The rule has limited the token to the six constants of the table, so the default case below
    // is a string set.
    code = rule->optionalCode;
    switch (token.GetType()) {
    case TokenType::Number: token.RunNumber(value); break;
    case TokenType::Boolean: token.RunBoolean(value); break;
    case TokenType::String: token.RunString(value); break;
    case TokenType::Date: token.RunDate(value); break;
    case TokenType::NumberSet: token.RunSet(value); break;
    default: RunStringSet(token, value);
    }
    return true;
}

bool CVeltoLanguage::OpenRelativeFile(const CString& baseFile, const CString& fileName, CString& text)
{
    // When the file cannot be read, `text` is left unchanged.
    const std::optional<std::string> bytes = ReadFileBytes(ResolveFileName(baseFile, fileName));
    if (!bytes)
        return false;
    // A file without a byte-order mark may have been saved in the code page: it is read as "ReadTextFile" reads it.
    constexpr std::string_view kMarks[] = {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
    const bool isMarked = std::ranges::any_of(kMarks, [&](std::string_view mark) { return bytes->starts_with(mark); });
    text = isMarked ? DecodeText(*bytes, TextEncoding::Utf8) : CStaticTools::FromUTF8(*bytes);
    return true;
}

}  // namespace velto
