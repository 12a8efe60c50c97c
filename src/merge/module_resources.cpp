// Which resources of a module its chapter needs: the script modules that its routings call, the controls and page
// templates of its pages and screens, and every other file.

#include "interview-script/masque_language.h"
#include "interview-script/masque_qmx_language.h"
#include "interview-script/masque_rw_language.h"
#include "interview-script/masque_web_service_language.h"
#include "merge/merge_questionnaire.h"
#include "merge/screen_copies.h"
#include "model/media_resource.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"
#include "screens/dom_element.h"
#include "screens/ecran.h"
#include "screens/element.h"
#include "script/precompiled_module.h"
#include "script/precompiled_script.h"

namespace velto {

// Collects into one set of ids the resources that a range of a module's questions needs. Script
// modules, controls and page templates are taken when something in the range uses them, while
// resources of other types are taken without a test. Scripts are compiled to learn which modules
// they call, and those calls are followed from module to module; controls and templates come from
// walking page trees and classic screens. The set is both result and memory: a script module whose
// id is already in it counts as followed, so its own calls are not looked at again.
void CMergeQuestionnaire::IdentifyNecessaryResources(const CQuestionnaire& module, int first, int last,
                                                     const CString& moduleName, const IdSet& skipped, IdSet& needed)
{
    IdentifyNecessaryScriptExtensions(module, first, last, moduleName, skipped, needed);
    IdentifyNecessaryQMX(module, first, last, moduleName, skipped, needed);
    for (const auto& resource : module.AccessResources()) {
        // These three types have to be found in use by the two passes above; a resource of another
        // type comes along even when nothing in the chapter refers to it.
        const ResourceType type = resource->GetType();
        if (type != ResourceType::Control && type != ResourceType::PageTemplate && type != ResourceType::Duz)
            needed.insert(resource->GetId());
    }
}

void CMergeQuestionnaire::IdentifyNecessaryScriptExtensions(const CQuestionnaire& module, int first, int last,
                                                            const CString& moduleName, const IdSet& skipped,
                                                            IdSet& needed)
{
    // The script modules must be compiled before a script can name them.
    module.PrepareLinks();
    for (int index = 0; index < module.GetNbreFiltre(); ++index) {
        const CFiltre& routing = module.GetFiltre(index);
        // A routing passed over here has no effect on the result, not even through its condition.
        if (routing.IsDeleted() || routing.IsImplicit())
            continue;
        const int32_t start = routing.GetCodeQuestionDepart();
        // A routing with a negative start hangs on no question, so the range cannot place it. It
        // belongs to the chapter when the name parsed from its description equals the module's
        // name.
        if (start < 0) {
            CString name;
            CString text;
            if (ParseRoutingDescription(routing, name, text) && name == moduleName)
                IdentifyModulesInRouting(module, routing, needed);
            continue;
        }
        int question = 0;
        // The range is in positions and the skipped set in ids, so both forms of the start are
        // needed. With first 3 and last 7, a routing that starts at position 5 is examined, unless
        // its question is skipped, and one at position 8 is not.
        if (module.FindQuestionById(start, question) && question >= first && question <= last &&
            !skipped.contains(start))
            IdentifyModulesInRouting(module, routing, needed);
    }
}

void CMergeQuestionnaire::IdentifyModulesInRouting(const CQuestionnaire& module, const CFiltre& routing, IdSet& needed)
{
    const int32_t start = routing.GetCodeQuestionDepart();
    // The condition is examined whatever the routing's type, and it may be null. Among its leaves
    // only those of the script type carry text to compile.
    if (const CConditionVirtual* condition = routing.GetConditionObject()) {
        CMasqueLanguage dialect(module, start);
        for (const CCondition* leaf : condition->GetLeaves()) {
            if (leaf->GetConditionType() == ConditionType::Script)
                IdentifyModulesInScript(leaf->GetScript(), dialect, needed);
        }
    }

    // The dialect is taken by value so that a temporary becomes an object that
    // IdentifyModulesInScript can bind to its non-const reference. A dialect passed here must
    // therefore derive from CMasqueLanguage.
    const auto examine = [&](auto dialect, bool ifTrue, bool ifFalse) {
        if (ifTrue)
            IdentifyModulesInScript(routing.GetValueIfTrue(), dialect, needed);
        if (ifFalse)
            IdentifyModulesInScript(routing.GetValueIfFalse(), dialect, needed);
    };
    // The type tells which of the two values are scripts and in which dialect they are written. A
    // new type with a script needs a case here, or the modules that it calls are left out of the
    // chapter.
    switch (routing.GetTypeFiltre()) {
    case RoutingType::IgnoreResponses:
        if (!routing.IsIgnoreResponseByGUI())
            examine(CMasqueLanguage(module, start), true, false);
        break;
    case RoutingType::SetValue:
    case RoutingType::SetValueAndSkip: examine(CMasqueLanguage(module, start), true, true); break;
    case RoutingType::OrderQuestions:
    case RoutingType::OrderResponses: examine(CMasqueLanguage(module, start), true, false); break;
    case RoutingType::RunScript: examine(CMasqueRWLanguage(module, start), true, false); break;
    case RoutingType::WebService: examine(CMasqueWebServiceLanguage(module, start), true, true); break;
    case RoutingType::SetQmxProperties: examine(CMasqueQmxLanguage(module, start), true, false); break;
    // For the remaining types the condition alone has been examined.
    default: break;
    }
}

void CMergeQuestionnaire::IdentifyModulesInScript(const CString& script, CMasqueLanguage& dialect, IdSet& needed)
{
    if (script.IsEmpty())
        return;
    CPrecompiledScript compiled;
    int error = 0;
    int position = 0;
    int length = 0;
    // A script that does not compile adds nothing and is not reported.
    if (!dialect.Compile(script, compiled, true, error, position, length))
        return;
    // The identifiers of called modules are resource indexes, so they must be resolved in the
    // questionnaire that the dialect was made for.
    for (const auto& [name, called] : compiled.GetModuleTable())
        IdentifyModulesInModule(*called, *dialect.GetQuestionnaire(), needed);
}

void CMergeQuestionnaire::IdentifyModulesInModule(const CPrecompiledModule& scriptModule,
                                                  const CQuestionnaire& questionnaire, IdSet& needed)
{
    // A module that a script defines for itself is held by no resource.
    const int index = scriptModule.GetIdentifier();
    if (index < 0 || index >= questionnaire.GetResourceCount())
        return;
    // The insertion also ends the recursion when modules call each other. If A calls B and B calls
    // A, the second arrival at A finds its id in the set and returns.
    if (!needed.insert(questionnaire.GetResource(index).GetId()).second)
        return;
    for (const auto& [name, called] : scriptModule.GetModuleTable()) {
        if (called != &scriptModule)
            IdentifyModulesInModule(*called, questionnaire, needed);
    }
}

void CMergeQuestionnaire::IdentifyNecessaryQMX(const CQuestionnaire& module, int first, int last, const CString&,
                                               const IdSet& skipped, IdSet& needed)
{
    IdSet chapter;
    // The bounds may lie outside the survey: first -1 and last 2 give the questions 0 to 2.
    for (int index = std::max(first, 0); index <= last && index < module.GetNbreQuestion(); ++index) {
        const int32_t id = module.GetQuestion(index).GetCodeQuestion();
        int page = 0;
        if (skipped.contains(id))
            continue;
        // Only questions that are not skipped get in, so a chapter whose questions are all skipped
        // leaves this set empty and no classic screen passes the test below.
        chapter.insert(id);
        if (module.FindDOMElementPageByQuestionId(id, page))
            IdentifyNecessaryQMX(module, &module.GetDOMElement(page), needed);
    }

    // The elements of classic screens name their controls by resource index. Without them, a screen that the import
    // copies would lose its controls.
    for (int index = 0; index < module.GetNbreEcran(); ++index) {
        const CEcran& screen = module.GetEcran(index);
        // One skipped question rules out the whole screen, just as when screens are copied. With
        // 12 skipped, a screen that shows 11 and 12 adds no control.
        if (screen.IsDeleted() || screen_copies::ShowsAny(screen, module, skipped) ||
            !screen_copies::ShowsAny(screen, module, chapter))
            continue;
        for (const auto& element : screen.GetElements()) {
            // The index is checked at both ends before use, since an element without a resource
            // has -1.
            const int resource = element->GetResource();
            if (!element->EstSupprime() && resource >= 0 && resource < module.GetResourceCount() &&
                module.GetResource(resource).GetType() == ResourceType::Control)
                needed.insert(module.GetResource(resource).GetId());
        }
    }
}

void CMergeQuestionnaire::IdentifyNecessaryQMX(const CQuestionnaire& module, const CDOMElement* element, IdSet& needed)
{
    int index = -1;
    if (const int32_t control = element->GetControlId(); control > 0) {
        // The element's number is either a portal id or a resource id, depending on its flag. What
        // goes into the set is the resource's own id in both cases, because the set is compared by
        // that.
        const bool found = element->IsControlInPortal() ? module.FindResourceControlByPortalId(control, index)
                                                        : module.FindResourceById(control, index);
        if (found && index >= 0)
            needed.insert(module.GetResource(index).GetId());
    }
    if (const int32_t page = element->GetPageTemplateId(); page > 0) {
        const bool found = element->IsPageInPortal() ? module.FindResourcePageTemplateByPortalId(page, index)
                                                     : module.FindResourceById(page, index);
        if (found && index >= 0)
            needed.insert(module.GetResource(index).GetId());
    }
    // Nested elements can have controls and templates of their own, so the whole tree under the
    // page is walked.
    for (const CDOMElement* child : element->GetChildren())
        IdentifyNecessaryQMX(module, child, needed);
}

}  // namespace velto
