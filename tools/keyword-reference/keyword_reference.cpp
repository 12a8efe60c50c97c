// The keyword reference, read from the keyword tables of the dialects, so that it names every word that the compiler
// knows and no other.

#include "keyword_reference.h"

#include <algorithm>
#include <map>
#include <span>
#include <sstream>
#include <tuple>
#include <vector>

#include "interview-script/masque_language.h"
#include "interview-script/masque_qmx_language.h"
#include "interview-script/masque_rw_language.h"
#include "interview-script/masque_web_service_language.h"
#include "platform/encoding.h"
#include "questionnaire/questionnaire.h"
#include "script/velto_language.h"

namespace velto {
namespace {

/// The base language keeps its table for the dialects alone.
class BaseLanguage : public CVeltoLanguage {
public:
    static const CKeywordMap& Keywords() { return m_pMapKeywords.Get(); }
};

struct Dialect {
    const char* title;
    const char* text;
    const CKeywordMap* words;
    const CKeywordMap* extended;  ///< Null for the base language.
};

enum class Section { Statements, Constants, Objects, Functions, Members };

struct Kind {
    TokenType type;
    Section section;
    const char* name;
};

constexpr Kind kKinds[] = {
    {TokenType::Logic, Section::Statements, "logical operator"},
    {TokenType::Operator, Section::Statements, "set or number operator"},
    {TokenType::Comparison, Section::Statements, "comparison"},
    {TokenType::Condition, Section::Statements, "conditional statement"},
    {TokenType::Loop, Section::Statements, "loop statement"},
    {TokenType::Jump, Section::Statements, "jump"},
    {TokenType::Declaration, Section::Statements, "declaration"},
    {TokenType::Definition, Section::Statements, "definition of a function or module"},
    {TokenType::ImportFile, Section::Statements, "import of a script file"},
    {TokenType::Number, Section::Constants, "number"},
    {TokenType::Boolean, Section::Constants, "boolean"},
    {TokenType::Null, Section::Constants, "no value"},
    {TokenType::DynamicNumber, Section::Constants, "number of the run"},
    {TokenType::DynamicDate, Section::Constants, "date of the run"},
    {TokenType::DynamicString, Section::Constants, "text of the run"},
    {TokenType::QuestionObject, Section::Objects, "questions"},
    {TokenType::Browser, Section::Objects, "the respondent's browser"},
    {TokenType::Interview, Section::Objects, "the interview"},
    {TokenType::Theme, Section::Objects, "the theme of the page"},
    {TokenType::Survey, Section::Objects, "the survey"},
    {TokenType::Assert, Section::Objects, "answer checks"},
    {TokenType::CurrentQmc, Section::Objects, "the question control being rendered"},
    {TokenType::CurrentQmp, Section::Objects, "the page template being rendered"},
    {TokenType::Message, Section::Objects, "messages"},
    // The web-service dialect gives the first object of a host's own to the answer of the call.
    {TokenType::CustomObject1, Section::Objects, "the answer of the web service"},
    {TokenType::Function, Section::Functions, "function"},
    {TokenType::Procedure, Section::Functions, "procedure"},
    {TokenType::Method, Section::Members, "method"},
    {TokenType::Modifier, Section::Members, "method that changes its object"},
    {TokenType::Property, Section::Members, "property"},
    {TokenType::SettableProperty, Section::Members, "property that a script may set"},
    {TokenType::MethodOrFunction, Section::Members, "method, or function without a dot"},
    {TokenType::PropertyOrFunction, Section::Members, "property, or function without a dot"},
};

struct TypeName {
    ObjectType type;
    const char* name;
};

constexpr TypeName kTypeNames[] = {
    {ObjectType::None, "any value"},
    {ObjectType::Number, "Number"},
    {ObjectType::String, "String"},
    {ObjectType::Date, "Date"},
    {ObjectType::Boolean, "Boolean"},
    {ObjectType::Variant, "Variant"},
    {ObjectType::Dictionary, "Dictionary"},
    {ObjectType::NumberArray, "NumberArray"},
    {ObjectType::StringArray, "StringArray"},
    {ObjectType::DateArray, "DateArray"},
    {ObjectType::VariantArray, "VariantArray"},
    {ObjectType::Question, "Question"},
    {ObjectType::QuestionArray, "QuestionArray"},
    {ObjectType::Response, "Response"},
    {ObjectType::ResponseArray, "ResponseArray"},
    {ObjectType::Browser, "Browser"},
    {ObjectType::Interview, "Interview"},
    {ObjectType::Theme, "Theme"},
    {ObjectType::Survey, "Survey"},
    {ObjectType::Assert, "Assert"},
    {ObjectType::Language, "Language"},
    {ObjectType::LanguageArray, "Language array"},
    {ObjectType::EntryError, "answer error"},
    {ObjectType::EntryErrorArray, "answer error array"},
    {ObjectType::Message, "Message"},
    {ObjectType::Quota, "quota"},
    {ObjectType::MethodResult, "method result"},
    {ObjectType::HttpResponse, "HTTP response"},
    {ObjectType::Qmc, "question control"},
    {ObjectType::Qmp, "page template"},
    {ObjectType::QmcOrQmp, "question control or page template"},
    {ObjectType::QmxContent, "package content"},
    {ObjectType::QmxContentArray, "package content array"},
    {ObjectType::QmxProperty, "package property"},
    {ObjectType::QmxPropertyArray, "package property array"},
    {ObjectType::HostObject, "host object"},
    {ObjectType::HostReference, "host object"},
    {ObjectType::AnyValue, "any value"},
    {ObjectType::AnyArray, "any array"},
    {ObjectType::AnyArrayOrVariant, "any array, or Variant"},
    {ObjectType::BasicArrayOrVariant, "array of numbers, texts or dates, or Variant"},
    {ObjectType::NumberArrayOrVariant, "NumberArray, or Variant"},
    {ObjectType::VariantOrVariantArray, "Variant or VariantArray"},
    {ObjectType::DictionaryOrVariant, "Dictionary, or Variant"},
    {ObjectType::StringOrVariant, "String, or Variant"},
    {ObjectType::NumberOrVariant, "Number, or Variant"},
    {ObjectType::DateOrVariant, "Date, or Variant"},
    {ObjectType::SameAsObject, "the type of its object"},
    {ObjectType::ElementOfObject, "an element of its object"},
};

std::string NameOf(ObjectType type)
{
    const auto* row = std::ranges::find(kTypeNames, type, &TypeName::type);
    if (row != std::end(kTypeNames))
        return row->name;
    return "host type " + std::to_string(static_cast<uint32_t>(type));
}

/// A kind of word that no row names is listed as such, so that a new kind shows in the reference.
constexpr Kind kUnknownKind = {TokenType::Unresolved, Section::Objects, "(a kind of word that this reference lacks)"};

const Kind& KindOf(const CKeyword& word)
{
    const auto* kind = std::ranges::find(kKinds, word.GetType(), &Kind::type);
    return kind != std::end(kKinds) ? *kind : kUnknownKind;
}

bool IsPlainFunction(const CKeyword& word)
{
    return word.GetTargetObjectType() == ObjectType::None || word.GetTargetObjectType() == ObjectType::Generic;
}

/// A property of a question whose type the compiler takes from the question, such as `.Value`.
bool IsQuestionProperty(const CKeyword& word)
{
    return word.GetType() == TokenType::Property && word.GetTargetObjectType() == ObjectType::Generic;
}

/// Where a word is listed; a method or property that also stands alone is listed under both.
Section SectionOf(const CKeyword& word, const Kind& kind)
{
    if (IsQuestionProperty(word))
        return Section::Members;
    return kind.section == Section::Members && IsPlainFunction(word) ? Section::Functions : kind.section;
}

std::string Parameters(const CKeyword& word)
{
    if (word.GetTargetObjectType() == ObjectType::Generic && word.GetPrototype().IsEmpty() &&
        SectionOf(word, KindOf(word)) == Section::Functions)
        return "checked when compiled";
    std::string text;
    for (const char16_t unit : std::u16string_view(word.GetPrototype())) {
        const auto code = static_cast<ParameterCode>(unit);
        if (code == ParameterCode::Repeat) {
            text += ", …";
            continue;
        }
        std::string name = code == ParameterCode::ElementOfObject ? NameOf(ObjectType::ElementOfObject)
                           : code == ParameterCode::SameAsObject
                               ? NameOf(ObjectType::SameAsObject)
                               : NameOf(CVeltoLanguage::GetTypeFromParameter(code, nullptr));
        if (CVeltoLanguage::IsParameterOptional(code))
            name = "[" + name + "]";
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

std::string Result(const CKeyword& word)
{
    if (IsQuestionProperty(word))
        return "depends on the question";
    return word.GetReturnType() == ObjectType::None ? "" : NameOf(word.GetReturnType());
}

std::string NumberText(double value)
{
    std::ostringstream text;
    text.precision(15);
    text << value;
    return text.str();
}

/// What a statement word or a constant is.
std::string Meaning(const CKeyword& word, const Kind& kind)
{
    switch (word.GetType()) {
    case TokenType::Number: return "number " + NumberText(word.GetValue());
    case TokenType::Boolean: return word.GetValue() != 0 ? "boolean true" : "boolean false";
    case TokenType::Declaration:
        if (word.GetValue() < 0)
            return "declaration";
        return "declares a " + NameOf(static_cast<ObjectType>(word.GetValue()));
    default: return kind.name;
    }
}

/// Meanings with the same key are one entry under several names.
using MeaningKey = std::tuple<int, double, uint32_t, std::u16string, uint32_t, RunFunction>;

MeaningKey KeyOf(const CKeyword& word)
{
    return {static_cast<int>(word.GetType()),
            word.GetValue(),
            static_cast<uint32_t>(word.GetTargetObjectType()),
            std::u16string(std::u16string_view(word.GetPrototype())),
            static_cast<uint32_t>(word.GetReturnType()),
            word.GetRunFunction()};
}

bool HasMeaning(const CKeywordMap* words, const CString& name, const MeaningKey& key)
{
    for (const CKeyword* word = words ? words->Find(name) : nullptr; word; word = word->GetHomonym()) {
        if (KeyOf(*word) == key)
            return true;
    }
    return false;
}

struct Entry {
    std::vector<std::string> names;
    const CKeyword* word;
    const Kind* kind;
};

/// The meanings that the dialect adds, in the order of their names, each with all its names.
std::vector<Entry> AddedEntries(const Dialect& dialect)
{
    std::vector<Entry> entries;
    std::map<MeaningKey, size_t> byKey;
    for (const auto& [name, first] : dialect.words->GetEntries()) {
        for (const CKeyword* word = &first; word; word = word->GetHomonym()) {
            const MeaningKey key = KeyOf(*word);
            if (HasMeaning(dialect.extended, name, key))
                continue;
            const auto [found, added] = byKey.try_emplace(key, entries.size());
            if (added)
                entries.push_back({{}, word, &KindOf(*word)});
            std::vector<std::string>& names = entries[found->second].names;
            if (std::ranges::find(names, ToUtf8(name)) == names.end())
                names.push_back(ToUtf8(name));
        }
    }
    return entries;
}

std::string Names(const Entry& entry, const std::string& prefix = {})
{
    std::string text;
    for (const std::string& name : entry.names)
        text += (text.empty() ? "`" : ", `") + prefix + name + "`";
    return text;
}

void WriteStatements(std::ostream& out, std::span<const Entry* const> entries, const char* heading)
{
    if (entries.empty())
        return;
    out << "\n### " << heading << "\n\n| Word | What it is |\n| --- | --- |\n";
    for (const Entry* entry : entries)
        out << "| " << Names(*entry) << " | " << Meaning(*entry->word, *entry->kind) << " |\n";
}

void WriteFunctions(std::ostream& out, std::span<const Entry* const> entries)
{
    if (entries.empty())
        return;
    out << "\n### Functions\n\n| Function | Takes | Gives |\n| --- | --- | --- |\n";
    for (const Entry* entry : entries)
        out << "| " << Names(*entry) << " | " << Parameters(*entry->word) << " | " << Result(*entry->word) << " |\n";
}

void WriteMembers(std::ostream& out, std::span<const Entry* const> entries)
{
    std::map<std::string, std::vector<const Entry*>> byTarget;
    for (const Entry* entry : entries)
        byTarget[IsQuestionProperty(*entry->word) ? NameOf(ObjectType::Question)
                                                  : NameOf(entry->word->GetTargetObjectType())]
            .push_back(entry);
    for (const auto& [target, members] : byTarget) {
        out << "\n### Members of " << target << "\n\n| Member | Kind | Takes | Gives |\n| --- | --- | --- | --- |\n";
        for (const Entry* entry : members)
            out << "| " << Names(*entry, ".") << " | " << entry->kind->name << " | " << Parameters(*entry->word)
                << " | " << Result(*entry->word) << " |\n";
    }
}

void WriteDialect(std::ostream& out, const Dialect& dialect)
{
    const std::vector<Entry> entries = AddedEntries(dialect);
    std::map<Section, std::vector<const Entry*>> sections;
    for (const Entry& entry : entries)
        sections[SectionOf(*entry.word, *entry.kind)].push_back(&entry);

    out << "\n## " << dialect.title << "\n\n" << dialect.text << "\n";
    WriteStatements(out, sections[Section::Statements], "Statements and operators");
    WriteStatements(out, sections[Section::Constants], "Constants and values of the run");
    WriteStatements(out, sections[Section::Objects], "Objects");
    WriteFunctions(out, sections[Section::Functions]);
    WriteMembers(out, sections[Section::Members]);
}

}  // namespace

std::string KeywordReference()
{
    const CQuestionnaire survey;
    const CMasqueLanguage interview(survey, 0);
    const CMasqueRWLanguage routing(survey, 0);
    const CMasqueWebServiceLanguage webService(survey, 0);
    const CMasqueQmxLanguage package(survey, 0);
    const Dialect dialects[] = {
        {"VeltoScript", "The words of every script.", &BaseLanguage::Keywords(), nullptr},
        {"Interview scripts",
         "Conditions, captions and every other script that reads an interview: its questions, answers and objects, "
         "which these scripts never change. They know the words of VeltoScript and these.",
         &interview.GetKeywordMap(), &BaseLanguage::Keywords()},
        {"Routing scripts",
         "Script routings, which may set answers, skip, jump and reorder. They know the words of interview scripts "
         "and these.",
         &routing.GetKeywordMap(), &interview.GetKeywordMap()},
        {"Web-service scripts",
         "The success and error scripts of a web-service routing, which may set answers but not skip or jump. They "
         "know the words of interview scripts and these.",
         &webService.GetKeywordMap(), &interview.GetKeywordMap()},
        {"Design-package scripts",
         "The routings that set the properties of question controls and page templates while a page is rendered. "
         "They know the words of interview scripts and these.",
         &package.GetKeywordMap(), &interview.GetKeywordMap()},
    };

    std::ostringstream out;
    out << "# Script keywords\n\n"
           "The words of the script compiler's keyword tables, dialect by dialect. Besides them a script knows the "
           "shortcuts of its questions and its own variables and functions, and the tokenizer reads `Dim`, `Goto`, "
           "`CrLf`, `ByVal` and `ByRef` by itself. Words are read without regard to case. A word listed more than "
           "once has several meanings, and the compiler takes the first that fits. Types in square brackets may be "
           "left out; \"…\" repeats the type before it.\n\n"
           "This file is written by `build/release/bin/velto-keywords docs/keywords.md` from the library's keyword "
           "tables; the tests of `interview-script` fail when it falls behind them. Do not edit it by hand.\n";
    for (const Dialect& dialect : dialects)
        WriteDialect(out, dialect);
    return out.str();
}

}  // namespace velto
