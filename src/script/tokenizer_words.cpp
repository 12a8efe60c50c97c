// The words of a script: keywords, variables, labels and the members of modules.

#include <algorithm>

#include "script/precompiled_module.h"
#include "script/tokenizer.h"

namespace velto {
namespace {

/// Joins "Exit For", "Continue While", "End If" and their like into their first word.
void MergeTwoWords(CToken& first, CToken& second)
{
    // A pair counts as one statement only when both tokens have the right type and id, so each
    // half is tested in full.
    const bool isWhile = second.Is(TokenType::Loop, LoopId::While);
    const bool namesLoop = isWhile || second.Is(TokenType::Loop, LoopId::For);
    const bool afterEnd = first.Is(TokenType::Condition, ConditionId::End);

    if (namesLoop && first.Is(TokenType::Loop, LoopId::Exit)) {
        first.SetValue(LoopId::Break);
    } else if (afterEnd && isWhile) {
        // "End" alone is a condition token, so the pair has to change its type as well as its
        // value. For "End If" the type is right already.
        first.SetType(TokenType::Loop);
        first.SetValue(LoopId::EndWhile);
    } else if (afterEnd && second.Is(TokenType::Condition, ConditionId::If)) {
        first.SetValue(ConditionId::EndIf);
    } else if (!namesLoop || !first.Is(TokenType::Loop, LoopId::Continue)) {
        // Any other pair stays two tokens. "Continue For" and "Continue While" get past this test
        // with the first token unchanged.
        return;
    }
    // The second token is not taken away, only kept off the stack, so that the first acts for
    // both.
    second.SetAddToStack(false);
}

}  // namespace

// Tries the possible meanings of the word in a fixed order, and the first match wins: a function
// that the script defines hides a keyword of the same name, while variables, labels and modules
// come last, in ReadName.
void CTokenizer::ReadWord()
{
    CString word = CVeltoLanguage::ExtractKeyword(m_source.text, m_position, m_lettersOnly);
    // Where no word can be extracted, the character itself is taken. The length is then at least
    // one, so ReadName can report it and still move on.
    if (word.IsEmpty())
        word += Peek();

    // `keyword`, declared in the second condition, stays in scope in the branches below it. It is
    // null there until IsRecognisedKeyword sets it.
    if (m_script.IsDefinedFunction(word))
        Emit({TokenType::UserFunction, ScopeId::Script}, word.GetLength(), word);
    else if (const CKeyword* keyword = m_language.GetKeywordMap().Find(word))
        ReadKeyword(word, *keyword);
    else if (EqualsNoCase(word, u"Dim"))
        ReadDim(word);
    else if (EqualsNoCase(word, u"Goto"))
        ExtractGotoAndLabel(word);
    else if (EqualsNoCase(word, u"CrLf"))
        Emit({TokenType::String, 0}, word.GetLength(), u"\r\n");
    else if (m_language.IsRecognisedKeyword(word, keyword))
        Emit(*keyword, word.GetLength(), word);
    else
        ReadName(word);
}

void CTokenizer::ReadKeyword(const CString& word, const CKeyword& keyword)
{
    if (keyword.GetType() == TokenType::Definition)
        return ReadDefinitionWord(word, keyword);
    if (keyword.GetType() == TokenType::ImportFile)
        return ReadImportFile(word);

    // Fetched before Emit, after which the new token would be the last one. It is null when no
    // token precedes.
    CToken* previous = LastToken();
    CToken& token = Emit(keyword, word.GetLength(), word);
    if (previous)
        MergeTwoWords(*previous, token);
}

// The order settles names with several meanings: variable, question object, label, module. The
// test for a single colon follows the module, since "Name::Member" would otherwise be read as the
// label "Name".
void CTokenizer::ReadName(const CString& word)
{
    const int length = word.GetLength();
    const CString name = ToUpper(word);
    if (m_variables.contains(name)) {
        Emit({TokenType::Variable, ScopeId::Script}, length, name);
        return;
    }
    if (ReadBareQuestionObject(word))
        return;
    // Known here are the labels defined above and those announced by a Goto, whose entry is still
    // false.
    if (m_labels.contains(name))
        return ReadLabel(name);
    if (const CPrecompiledModule* module = m_script.FindModule(word))
        return ReadModuleMember(word, *module);
    if (Peek(length) == u':')
        return ReadLabel(name);

    // An unknown name of one letter is reported like a stray sign, as both are one unit long.
    FailAndMark(length == 1 ? ScriptError::UnexpectedCharacter : ScriptError::UnknownWord, m_position, length);
    m_position += length;
}

// Properties and methods do not count, so a variable or a label may bear such a name.
bool CTokenizer::IsReserved(const CString& name) const
{
    const CKeyword* keyword = nullptr;
    return m_language.IsRecognisedKeyword(name, keyword) && keyword->GetType() != TokenType::Property &&
           keyword->GetType() != TokenType::Method;
}

void CTokenizer::ReadDim(const CString& word)
{
    CString name;
    int nameEnd = m_position + word.GetLength();
    // The name's start is found by going back its length from `nameEnd`, which the extraction has
    // moved behind it.
    if (!CVeltoLanguage::ExtractVariable(name, m_source.text, nameEnd, true) || IsReserved(name))
        Fail(ScriptError::InvalidVariableName, nameEnd - name.GetLength(), name.GetLength());

    auto* module = dynamic_cast<CPrecompiledModule*>(&m_script);
    // `module` is tested first, so outside a module the Export token is not taken.
    const bool exported = module && TakeLastToken(TokenType::Definition, DefinitionId::Export);
    if (exported)
        module->ExportVariable(name, 0);

    // The name is read again as the next word.
    m_variables.insert(name);
    Emit({TokenType::Declaration, exported ? DeclarationId::ExportedDim : DeclarationId::Dim}, word.GetLength(), name);
}

// Emits the jump alone and leaves the label to be read as the next word. The entry made in
// m_labels then leads ReadName to ReadLabel.
void CTokenizer::ExtractGotoAndLabel(const CString& word)
{
    // A Goto at the very end has nothing behind it to step over, so the start is kept within the
    // text.
    const int nameStart = std::min(m_position + word.GetLength() + 1, m_source.text.GetLength());
    CString name;
    int nameEnd = nameStart;
    // Jumps go forward only. `m_labels[name]` is true if the label stands above; otherwise the
    // lookup itself adds the false entry that announces it. An invalid or reserved name gets no
    // entry.
    if (!CVeltoLanguage::ExtractVariable(name, m_source.text, nameEnd, true) || IsReserved(name))
        Fail(ScriptError::InvalidLabel, nameStart, name.GetLength());
    else if (m_labels[name])
        Fail(ScriptError::BackwardGoto, nameStart, name.GetLength());
    Emit({TokenType::Jump, JumpId::Goto}, word.GetLength(), name);
}

bool CTokenizer::ReadBareQuestionObject(const CString& word)
{
    int question = -1;
    bool isArray = false;
    CString translation;
    if (!m_language.IsQuestionObject(word, m_source.mode, false, question, isArray, WantTranslation(translation)))
        return false;
    Translate(word.GetLength(), translation);
    Emit({TokenType::QuestionObject, isArray ? 1.0 : 0.0}, word.GetLength(), ToUpper(word)).SetQuestion(question);
    return true;
}

void CTokenizer::ReadLabel(const CString& name)
{
    const int length = name.GetLength();
    // Without a colon the name is the target of a jump, with one it is the label itself.
    if (Peek(length) != u':') {
        Emit({TokenType::Jump, JumpId::GotoTarget}, length, name);
        return;
    }
    bool& defined = m_labels[name];
    if (defined)
        FailAndMark(ScriptError::LabelAlreadyDefined, m_position, length);
    defined = true;
    // One unit longer than the name, to take in the colon.
    Emit({TokenType::Jump, JumpId::Label}, length + 1, name);
}

// Needs the whole script to be read first, since the labels of forward jumps stand behind them.
void CTokenizer::CheckLabelsDefined()
{
    for (const CToken* token : m_script.GetTokens()) {
        if (token->Is(TokenType::Jump, JumpId::GotoTarget) && !m_labels[token->GetString()])
            FailAndMark(ScriptError::UndefinedLabel, token->GetStart() - 1, token->GetLength());
    }
}

// Reads "Module::Member" as two tokens. Blanks may stand before the colons, and the module's token
// stays even if what follows is wrong.
void CTokenizer::ReadModuleMember(const CString& word, const CPrecompiledModule& module)
{
    const int moduleStart = m_position;
    Emit({TokenType::Definition, DefinitionId::Module}, word.GetLength(), word);
    SkipBlanks();
    if (Peek() != u':' || Peek(1) != u':')
        return FailAndMark(ScriptError::UnexpectedModule, moduleStart, word.GetLength());
    m_position += 2;

    const CString member = CVeltoLanguage::ExtractKeyword(m_source.text, m_position, false);
    if (module.GetExportedVariables().contains(member)) {
        Emit({TokenType::Variable, ScopeId::Module}, member.GetLength(), member);
    } else if (module.FindExportedFunction(member)) {
        Emit({TokenType::UserFunction, ScopeId::Module}, member.GetLength(), member);
    } else {
        m_position += member.GetLength();
        FailBehind(ScriptError::UnknownModuleMember, member);
    }
}

}  // namespace velto
