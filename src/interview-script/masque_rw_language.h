#pragma once

#include <cstdint>
#include <set>

#include "interview-script/masque_language.h"

namespace velto {

class CMasqueAjaxImpact;

/// The dialect of script routings: the interview dialect with methods that set answers, skip, jump and reorder.
///
/// What a script skips is marked with the routing's position and id, so that the engine can undo it.
class CMasqueRWLanguage : public CMasqueLanguage {
public:
    /// With `skipOnly`, "SetValue" does nothing. `context` and `impact` may be null.
    CMasqueRWLanguage(CMasqueSaisie& interview, int position, int32_t routingId, CMasqueLanguageContext* context,
                      bool skipOnly, CMasqueAjaxImpact* impact);
    /// Only compiles.
    CMasqueRWLanguage(const CQuestionnaire& questionnaire, int32_t questionId);

    /// From now on only "Skip", "SkipAndKeepData", "GoTo" and the order of the entries act: the language and the
    /// scenario stay as they are, as do the values.
    void KeepToSkipsAndJumps()
    {
        m_skipOnly = true;
        m_skipsAndJumps = true;
    }

    /// The entries that carry the routing's marks after a "Skip", "SkipAndKeepData" or "GoTo" of this object's runs.
    std::set<int>& GetImpactedResponses() { return m_impactedResponses; }

    static void FreeKeywords();
    const CKeywordMap& GetKeywordMap() const override;

protected:
    static CSharedKeywordMap m_pMapMasqueRWKeywords;
    static void PrepareMasqueRWKeywords(CKeywordMap& keywords);
    /// The five forms of "SetValue", which the web-service dialect has too.
    static void AddSetValueMethods(CKeywordMap& keywords);

    bool ReduceUnaryMethod(CToken& method, COperandStack& operands, CCompilation& compilation) const override;
    bool IsUsableAsProcedure(const CToken& token) const override;
    /// Finds out whether a run can skip entries.
    void FindScriptOptimisationInformation(CPrecompiledScript& script) override;
    bool IsScriptUsingUnauthorisedModules(const CPrecompiledScript& script, const CPrecompiledScript& root,
                                          ScriptFault& fault, VisitedScripts& visited) override;

    /// A module can bring these into a script of a read-only dialect, where they change nothing.
    static MemberFunction RunMethodQuestionRW;
    static MemberFunction RunMethodQuestionArrayRW;
    static MemberFunction RunMethodInterviewRW;

    void Skip(int entry);
    void SkipAndKeepData(int entry);

private:
    using ExaminedScripts = std::set<const CPrecompiledScript*>;

    static bool IsCallingSkip(const CPrecompiledScript& script, ExaminedScripts& examined);
    /// Whether the token at `index` calls a function that can skip. One that is being examined is not entered again.
    static bool IsFunctionCallingSkip(const CPrecompiledScript& script, int index, ExaminedScripts& examined);
    /// Whether the start-up of a module that the script's functions own can skip: those of the files that they import.
    /// The compiler asks before it compiles the functions, and so their modules.
    static bool IsFunctionModuleCallingSkip(const CPrecompiledScript& script, ExaminedScripts& examined);
    /// For a module whose tokens still stand as written, with the modules that it owns.
    static bool IsUncompiledModuleCallingSkip(const CPrecompiledScript& module, ExaminedScripts& examined);

    /// A routing's scripts are seeded with its id.
    int32_t GetRoutingId() const { return m_customSeed; }
    void SetValue(int entry, const CTokenRunValue& value);
    void ChangeSubQuestionsOrder(int entry, const CTokenRunValue& order);
    /// The new position of the entry that was moved, or -1.
    int SetNextQuestion(int entry, int next);
    void GoTo(int target);
    void SetPosition(int entry);
    void SetLanguage(const CString& name);
    void SetScenario(const CString& name);

    /// Notes the entries from `first` up to `end`, or those of a question or loop, that carry the routing's marks.
    void NoteImpacted(int first, int end);
    void NoteImpacted(int entry);
    void ForgetPositions();

    CMasqueSaisie* m_writableInterview = nullptr;
    bool m_skipOnly = false;
    bool m_skipsAndJumps = false;
    CMasqueAjaxImpact* m_impact = nullptr;
    std::set<int> m_impactedResponses;
};

}  // namespace velto
