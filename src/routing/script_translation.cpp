// Scripts are kept with their questions named by id, and travel in XML with them named by shortcut.

#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"
#include "routing/value_scripts.h"
#include "script/velto_language.h"

namespace velto {

// Turns the names in a script from the form given by `from` into the other one. An empty text
// counts as translated, so callers get true without a compiler being made.
bool TryTranslateScript(CString& script, ScriptMode from, ScriptDialect dialect, const CQuestionnaire& questionnaire,
                        int32_t questionId)
{
    if (script.IsEmpty())
        return true;
    // The work is done on a copy, so a failure leaves the caller's text exactly as it was.
    // TranslatedScript and FindScriptFault both go on using the text after a false result.
    CString translated = script;
    if (!MakeCompiler(dialect, questionnaire, questionId)->TranslateScript(translated, from))
        return false;
    script = std::move(translated);
    return true;
}

CString TranslatedScript(CString script, ScriptMode from, ScriptDialect dialect, const CQuestionnaire& questionnaire,
                         int32_t questionId)
{
    // The result may be dropped because a failed translation leaves `script` as it came in, and
    // that is then what is returned.
    TryTranslateScript(script, from, dialect, questionnaire, questionId);
    return script;
}

// From ids to shortcuts. This and the next three functions differ only in the dialect they read
// the script in; a text that fails comes back still holding ids.
CString CFiltre::TranslateCondition(const CString& script, const CQuestionnaire& questionnaire, int32_t questionId)
{
    return TranslatedScript(script, ScriptMode::ById, ScriptDialect::Interview, questionnaire, questionId);
}

CString CFiltre::TranslateVeltoScript(const CString& script, const CQuestionnaire& questionnaire, int32_t questionId)
{
    return TranslatedScript(script, ScriptMode::ById, ScriptDialect::ReadWrite, questionnaire, questionId);
}

CString CFiltre::TranslateVeltoScriptQmx(const CString& script, const CQuestionnaire& questionnaire, int32_t questionId)
{
    return TranslatedScript(script, ScriptMode::ById, ScriptDialect::Qmx, questionnaire, questionId);
}

CString CFiltre::TranslateVeltoScriptWebService(const CString& script, const CQuestionnaire& questionnaire,
                                                int32_t questionId)
{
    return TranslatedScript(script, ScriptMode::ById, ScriptDialect::WebService, questionnaire, questionId);
}

// The opposite direction to TranslateCondition: takes shortcuts and gives back ids.
CString CFiltre::TranslateConditionFromShortcut(const CString& script, const CQuestionnaire& questionnaire,
                                                int32_t questionId)
{
    return TranslatedScript(script, ScriptMode::ByShortcut, ScriptDialect::Interview, questionnaire, questionId);
}

void CCondition::TranslateScriptsFromShortcut(const CQuestionnaire& questionnaire, int32_t startQuestionId)
{
    if (m_type != ConditionType::Script)
        return;
    // The flag is written on success too, so a later run that succeeds clears what an earlier
    // failure set. An empty script also clears it.
    m_scriptAwaitsTranslation =
        !TryTranslateScript(m_script, ScriptMode::ByShortcut, ScriptDialect::Interview, questionnaire, startQuestionId);
}

// Hands the call down the tree until it reaches the leaves, each of which keeps its own flag, so
// one failing leaf does not stop its siblings.
void CConditionBlock::TranslateScriptsFromShortcut(const CQuestionnaire& questionnaire, int32_t startQuestionId)
{
    for (const auto& child : m_children)
        child->TranslateScriptsFromShortcut(questionnaire, startQuestionId);
}

// ValueScriptsOf decides which texts are touched, so a value that is plain data for its routing
// type stays as it is. The two texts are translated independently: one that fails keeps its
// shortcuts while the other still changes to ids.
void CFiltre::TranslateValuesFromShortcut(const CQuestionnaire& questionnaire)
{
    const ValueScripts scripts = ValueScriptsOf(*this);
    if (scripts.ifTrue)
        TryTranslateScript(m_rule.valueIfTrue, ScriptMode::ByShortcut, scripts.dialect, questionnaire,
                           m_rule.startQuestionId);
    if (scripts.ifFalse)
        TryTranslateScript(m_rule.valueIfFalse, ScriptMode::ByShortcut, scripts.dialect, questionnaire,
                           m_rule.startQuestionId);
}

// Goes through all routings of the questionnaire, not just one. Each has its condition and values
// changed to ids before Preparer is called on it, so Preparer works on the translated texts.
void CFiltre::TranslateScriptsFromShortcut(CQuestionnaire& questionnaire)
{
    for (int index = 0; index < questionnaire.GetNbreFiltre(); ++index) {
        CFiltre& routing = *questionnaire.GetAdrFiltre(index);
        routing.SetQuestionnaire(&questionnaire);
        if (routing.m_condition)
            routing.m_condition->TranslateScriptsFromShortcut(questionnaire, routing.GetCodeQuestionDepart());
        routing.TranslateValuesFromShortcut(questionnaire);
        routing.Preparer(questionnaire);
    }
}

}  // namespace velto
