#pragma once

#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "script/precompiled_function.h"
#include "script/velto_language.h"

namespace velto {

/// One left-to-right pass that cuts a text, or the body of a function or module in it, into the tokens of a script.
///
/// Only the first error is kept. After most errors the pass reads on, so that an editor is coloured completely.
class CTokenizer {
public:
    /// What the pass over a text shares with the passes over the bodies in it.
    struct Source {
        const CString& text;
        ScriptMode mode = ScriptMode::ById;
        CString* rebuilt = nullptr;
        CWnd* window = nullptr;

        ScriptFault fault = {};
        bool ok = true;
        bool stopped = false;  ///< An error has left no way to read on.
        int64_t setItems = 0;  ///< The numbers of all sets so far.
        int rebuiltUpTo = 0;   ///< The text before this position is accounted for in `rebuilt`.
    };

    /// Tokenizes a whole script, and the files that it imports.
    static bool DoFindTokens(CVeltoLanguage& language, Source& source, CPrecompiledScript& script, bool lettersOnly);

private:
    struct Imports {
        /// By the path of each file read: the modules that it gave the text that imported it first. A file is read
        /// once, so that its modules, and their values, are one for all the texts that import it.
        std::map<CString, std::vector<const CPrecompiledModule*>> files;
        int depth = 0;
    };
    using QuestionReader = bool (*)(const CString&, int, CString&);
    using QuestionFinder = decltype(&CVeltoLanguage::FindTokenQuestion);
    /// A reference to a question between two doubled markers.
    struct QuestionMarker {
        TokenType type;
        int missingMarkerError;
        QuestionReader extract;
        QuestionFinder find;
    };

    CTokenizer(CVeltoLanguage& language, Source& source, CPrecompiledScript& script, Imports& imports);
    /// A pass over the body that starts at the position of `outer`.
    CTokenizer(const CTokenizer& outer, CPrecompiledScript& body);
    void Run();

    // Symbols and literals (tokenizer.cpp). Each reader starts at the position and moves past what it reads.
    void ReadToken();
    bool ReadSymbol();
    void ReadNumber();
    void ReadComment();
    void ReadString();
    void ReadDate();
    void ReadQuestion(const QuestionMarker& marker);
    void ReadMarkedQuestionObject();
    void ReadJson();
    void ReadSet();
    bool IsAggregateCounterExpected() const;

    // Words (tokenizer_words.cpp)
    void ReadWord();
    void ReadKeyword(const CString& word, const CKeyword& keyword);
    void ReadName(const CString& word);
    void ReadDim(const CString& word);
    void ExtractGotoAndLabel(const CString& word);
    bool ReadBareQuestionObject(const CString& word);
    void ReadLabel(const CString& name);
    void ReadModuleMember(const CString& word, const CPrecompiledModule& module);
    void CheckLabelsDefined();
    /// True for a keyword that cannot also name a variable, a label, a function or a module.
    bool IsReserved(const CString& name) const;

    // Functions, modules and imports (tokenizer_definitions.cpp)
    void ReadDefinitionWord(const CString& word, const CKeyword& keyword);
    void ExtractFunction(bool exported);
    bool ReadDeclaration(CPrecompiledFunction::Declaration& declaration);
    bool ReadParameter(std::vector<CPrecompiledFunction::Parameter>& parameters);
    bool ReadTypeWord(CString& word);
    void ReadDefaultValue(CPrecompiledFunction::Parameter& parameter);
    void ExtractModule();
    void ReadImport();
    void ReadImportFile(const CString& word);
    /// The word after any blanks, as the name in a definition; nothing when it cannot be one.
    std::optional<CString> ReadDefinedName(int error);

    // Shared steps. Positions count from 0 here.
    /// The unit at an offset from the position; zero past the end.
    char16_t Peek(int offset = 0) const;
    void SkipBlanks() { CVeltoLanguage::MoveToNextWord(m_source.text, m_position); }
    /// Makes a token of the next `length` units, colours it and moves past it.
    CToken& Emit(const CKeyword& keyword, int length, const CString& text = {});
    /// Colours the next `length` units and moves past them.
    void Pass(TokenType colour, int length);
    CToken* LastToken() const;
    /// Removes the last token when it is this word.
    template <class Id>
    bool TakeLastToken(TokenType type, Id id)
    {
        const bool found = LastToken() && LastToken()->Is(type, id);
        if (found)
            m_script.RemoveLastToken();
        return found;
    }
    void Send(uint32_t message, TokenType colour, int position, int length) const;
    /// Returns false.
    bool Fail(int code, int position, int length);
    /// Fail for the `word` that ends at the position.
    bool FailBehind(int code, const CString& word);
    /// Fail, and mark the place in the editor.
    void FailAndMark(int code, int position, int length);
    void Stop(int code, int length);
    /// Puts a dialect's translation, unless it is empty, in the place of the next `length` units of the rebuilt text.
    void Translate(int length, const CString& translation);
    /// Where a recogniser writes its translation: null when no text is rebuilt.
    CString* WantTranslation(CString& translation) const { return m_source.rebuilt ? &translation : nullptr; }

    CVeltoLanguage& m_language;
    Source& m_source;
    CPrecompiledScript& m_script;
    Imports& m_imports;
    int m_position = 0;
    bool m_lettersOnly = false;
    bool m_inModule = false;
    /// The word that ended the body: EndFunction or EndModule.
    std::optional<DefinitionId> m_endWord;
    /// In upper case: the variables declared so far, and whether each label has been defined yet.
    std::unordered_set<CString> m_variables;
    std::unordered_map<CString, bool> m_labels;
};

}  // namespace velto
