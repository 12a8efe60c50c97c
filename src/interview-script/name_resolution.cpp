// What the names in a script's text stand for: questions, type words, modules and files.

#include <algorithm>

#include "design-packages/qmc_control.h"
#include "design-packages/qmx_page.h"
#include "foundation/static_tools.h"
#include "interview-script/masque_language.h"
#include "model/media_resource.h"
#include "model/question.h"
#include "platform/numbers.h"
#include "platform/path.h"
#include "questionnaire/questionnaire.h"
#include "script/precompiled_function.h"

namespace velto {
namespace {

/// The index of the question that a shortcut or an id names, or -1.
int FindQuestion(const CQuestionSet& questions, const CString& name, ScriptMode mode, bool skipDeleted)
{
    int index = -1;
    int32_t id = 0;
    // An id has to parse as a number before it is looked up. `skipDeleted` acts on shortcuts only;
    // the search by id does not receive it.
    const bool found = mode == ScriptMode::ByShortcut
                           ? questions.FindQuestionByShortcut(name, index, skipDeleted)
                           : CStaticTools::EstLong(name, id) && questions.FindQuestionById(id, index);
    return found ? index : -1;
}

// `mode` is how the text is written now, and the result is the name for the opposite mode. For a
// question with shortcut "Q1" and code 12, ByShortcut gives "12" and ById gives "Q1".
CString NameInOtherMode(const CQuestion& question, ScriptMode mode)
{
    return mode == ScriptMode::ByShortcut ? IntegerText(question.GetCodeQuestion()) : question.GetShortcut();
}

/// One kind of reference between doubled markers.
struct ReferenceKind {
    std::u16string_view marker;
    bool (*accepts)(const CQuestion& question);
    // Reported when the question exists but `accepts` turns it down; a name that matches nothing
    // gives UnknownQuestion instead.
    ScriptError::Code refusal;
};

bool IsNoChapter(const CQuestion& question)
{
    return !question.IsChapter();
}

bool IsScale(const CQuestion& question)
{
    return question.IsQuestion() && question.EstAModalite() && question.EstEchelle();
}

constexpr ReferenceKind kValueReference = {u"??", IsNoChapter, ScriptError::ChapterNotAllowed};
constexpr ReferenceKind kEntryCodeReference = {u"%%", IsNoChapter, ScriptError::ChapterNotAllowed};
constexpr ReferenceKind kFactorReference = {u"$$", IsScale, ScriptError::QuestionNotScaled};

bool ResolveReference(const ReferenceKind& kind, const CQuestionSet& questions, const CString& name, ScriptMode mode,
                      TokenType& type, int& index, bool& ok, int& error, CString* rebuilt)
{
    // Deleted questions are found here too, unlike in IsQuestionObject.
    index = FindQuestion(questions, name, mode, false);
    const CQuestion* question = index >= 0 ? &questions.GetQuestionFromSet(index) : nullptr;
    // Written before the checks, so that the rebuilt text stays complete when the reference is
    // refused. An unknown name is put back unchanged between its markers.
    if (rebuilt)
        *rebuilt += kind.marker + (question ? NameInOtherMode(*question, mode) : name) + kind.marker;
    if (question && kind.accepts(*question))
        return true;

    type = TokenType::Unresolved;
    // Only the first failure sets the error: once `ok` is false, later ones leave the code as it
    // is.
    if (ok)
        error = question ? kind.refusal : ScriptError::UnknownQuestion;
    ok = false;
    return false;
}

struct TypeWord {
    std::u16string_view name;
    ParameterCode parameter;
    ObjectType result;  ///< None for a type that no function may return.
};

constexpr TypeWord kTypeWords[] = {
    {u"question", ParameterCode::Question, ObjectType::Question},
    {u"questions", ParameterCode::QuestionArray, ObjectType::None},
    {u"response", ParameterCode::Response, ObjectType::Response},
    {u"responses", ParameterCode::ResponseArray, ObjectType::None},
};

const TypeWord* FindTypeWord(const CString& name)
{
    const auto* word = std::ranges::find_if(kTypeWords, [&](const TypeWord& w) { return EqualsNoCase(w.name, name); });
    return word != std::end(kTypeWords) ? word : nullptr;
}

// Compares the name, without regard to case, with the last part of each resource's path, so
// `fileName` must come without folders to match. The first match wins.
const CMediaResource* FindResourceFile(const CQuestionnaire& questionnaire, const CString& fileName, bool modulesOnly)
{
    for (const auto& resource : questionnaire.AccessResources()) {
        if ((!modulesOnly || resource->GetType() == ResourceType::Duz) &&
            EqualsNoCase(FileNameOf(resource->GetPath()), fileName))
            return resource.get();
    }
    return nullptr;
}

bool ReadFromMemory(const CMediaResource& resource, CString& text)
{
    return CQuestionnaire::GetScriptFromMemory(resource.GetFile(), resource.GetFileSize(), text);
}

/// "SetNextQuestion" is left out because stored scripts reach it; in a read-only dialect it moves nothing.
constexpr MasqueMethodId kForbiddenMethods[] = {
    MasqueMethodId::SetValue,    MasqueMethodId::Skip,
    MasqueMethodId::SetLanguage, MasqueMethodId::SkipAndKeepData,
    MasqueMethodId::SetScenario, MasqueMethodId::ChangeSubQuestionsOrder,
    MasqueMethodId::GoTo,        MasqueMethodId::SetPosition,
};

// The state of a script during the search for forbidden methods, kept per script in the map of
// visited ones.
enum ScriptMark : int { kBeingExamined, kClean, kWrites };

}  // namespace

bool CMasqueLanguage::FindTokenQuestion(const CString& name, ScriptMode mode, TokenType& type, int& question, CString&,
                                        bool& ok, int& error, CString* rebuilt)
{
    // The result concerns this reference alone, even if `ok` was already false on entry. The two
    // methods below also return false in that case.
    return ResolveReference(kValueReference, *m_questionnaire, name, mode, type, question, ok, error, rebuilt);
}

bool CMasqueLanguage::FindTokenQuestionValue(const CString& name, ScriptMode mode, TokenType& type, int& question,
                                             CString&, bool& ok, int& error, CString* rebuilt)
{
    return ResolveReference(kFactorReference, *m_questionnaire, name, mode, type, question, ok, error, rebuilt) && ok;
}

bool CMasqueLanguage::FindTokenQuestionEntryCode(const CString& name, ScriptMode mode, TokenType& type, int& question,
                                                 CString&, bool& ok, int& error, CString* rebuilt)
{
    return ResolveReference(kEntryCodeReference, *m_questionnaire, name, mode, type, question, ok, error, rebuilt) &&
           ok;
}

bool CMasqueLanguage::IsQuestionObject(const CString& name, ScriptMode mode, bool marked, int& question, bool& isArray,
                                       CString* rebuilt)
{
    const bool byId = mode == ScriptMode::ById;
    // By id, a name without carets is never taken for a question.
    if (byId && !marked)
        return false;

    question = FindQuestion(*m_questionnaire, name, mode, true);
    if (question < 0) {
        // By id, the unknown name is put back with its carets. By shortcut nothing is appended, so
        // writing the name is left to the caller.
        if (rebuilt && byId)
            *rebuilt += u'^' + name + u'^';
        return false;
    }

    isArray = IsQuestionObjectAnArray(question);
    if (rebuilt) {
        const CString other = NameInOtherMode(m_questionnaire->GetQuestion(question), mode);
        const CKeyword* keyword = nullptr;
        // A shortcut may lose its carets only if it has the form of a keyword and is not already
        // one, or the rebuilt script would read it differently. An id always keeps them, as in
        // "^12^", because the check at the top refuses an unmarked id.
        const bool standsBare = byId && IsValidKeyword(other) && !IsRecognisedKeyword(other, keyword);
        *rebuilt += standsBare ? other : u'^' + other + u'^';
    }
    return true;
}

bool CMasqueLanguage::IsValidParameterType(const CString& typeName, ParameterCode& code, bool& byValue) const
{
    const TypeWord* word = FindTypeWord(typeName);
    if (!word)
        return CVeltoLanguage::IsValidParameterType(typeName, code, byValue);
    code = word->parameter;
    // The four types of the table are passed by reference; other type words are left to the base
    // class.
    byValue = false;
    return true;
}

bool CMasqueLanguage::IsValidReturnType(const CString& typeName, ObjectType& type) const
{
    const TypeWord* word = FindTypeWord(typeName);
    // "questions" and "responses" are in the table but have no result type, so as return types
    // they go to the base class like an unknown word.
    if (!word || word->result == ObjectType::None)
        return CVeltoLanguage::IsValidReturnType(typeName, type);
    type = word->result;
    return true;
}

bool CMasqueLanguage::ImportModule(CPrecompiledScript& script, const CString& name)
{
    const CPrecompiledModule* module = nullptr;
    // The questionnaire comes first, then the two current objects if they are set, and the search
    // stops at the first hit. A module of the questionnaire therefore hides one of the same name
    // in the others.
    const bool found = m_questionnaire->FindScriptExtension(name, module) ||
                       (m_currentQmp && m_currentQmp->FindScriptExtension(name, module)) ||
                       (m_currentQmc && m_currentQmc->FindScriptExtension(name, module));
    if (found)
        script.AddImportedModule(name, *module);
    return found;
}

bool CMasqueLanguage::OpenRelativeFile(const CString& baseFile, const CString& fileName, CString& text)
{
    // Set before the search, so that it also records a lookup that finds nothing.
    m_lookedForFiles = true;
    const CMediaResource* resource = FindResourceFile(*m_questionnaire, fileName, true);
    if (!resource)
        return CVeltoLanguage::OpenRelativeFile(baseFile, fileName, text);
    // The file in the directory takes precedence over the copy in memory. Once a resource matches,
    // the base class is not asked any more, even if both readings fail.
    return CQmxObject::ReadTextFileFromDirectory(resource->GetPath(), text) || ReadFromMemory(*resource, text);
}

CString CMasqueLanguage::ReadTextFileForSpecificLanguage(const CString& path, bool& read)
{
    CString text = CVeltoLanguage::ReadTextFileForSpecificLanguage(path, read);
    // The order is the reverse of OpenRelativeFile: the base class tries first, and the resources,
    // here of any type, serve only when it has read nothing.
    if (const CMediaResource* resource = read ? nullptr : FindResourceFile(*m_questionnaire, path, false)) {
        ReadFromMemory(*resource, text);
        read = true;
    }
    return text;
}

bool CMasqueLanguage::IsScriptUsingUnauthorisedModules(const CPrecompiledScript& script, const CPrecompiledScript& root,
                                                       ScriptFault& fault, VisitedScripts& visited)
{
    // The map both ends recursion and spares a second examination of a shared function. `mark` is
    // used again after nested calls have added entries, so the container must keep its iterators
    // valid on insertion, as std::map does.
    const auto [mark, isNew] = visited.try_emplace(&script, kBeingExamined);
    if (!isNew) {
        if (mark->second == kWrites)
            fault.code = ScriptError::ForbiddenKeyword;
        // A script met again while it is still being examined counts as not writing at this point,
        // which lets recursive functions end; its own loop, further up, still goes through the
        // rest of its tokens.
        return mark->second == kWrites;
    }

    // A function that is not compiled yet shows no calls here. It is examined by itself once it is.
    const auto writes = [&](const CToken& token) {
        if (const CPrecompiledFunction* called = token.GetCalledFunction())
            return IsScriptUsingUnauthorisedModules(*called, root, fault, visited);
        return token.GetType() == TokenType::Method && IndexOf(kForbiddenMethods, token.GetId<MasqueMethodId>()) >= 0;
    };
    for (const CToken* token : script.GetTokens()) {
        if (writes(*token)) {
            // Each level overwrites the position set by the one below, so the fault ends up at the
            // call in the outermost script. If that script calls a function at 40 and the function
            // uses "Skip" at 5, the reported start is 40.
            fault = {ScriptError::ForbiddenKeyword, token->GetStart(), token->GetLength()};
            mark->second = kWrites;
            return true;
        }
    }
    mark->second = kClean;
    return false;
}

}  // namespace velto
