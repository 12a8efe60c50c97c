// The routings that set properties of design packages while a page is rendered.

#include "interview-script/masque_qmx_language.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"
#include "routing/script_dialect.h"
#include "screens/element_virtual.h"
#include "web-pages/internet_page_state.h"

namespace velto {
namespace {

// Collects the routings that run at every question, those that run after each page and the
// question's own, in that order, then drops the types that do not set properties.
std::vector<const CFiltre*> PropertyRoutingsOf(const CQuestionnaire& questionnaire, const CQuestion& question)
{
    std::vector<const CFiltre*> routings;
    for (const int32_t list : {kStartAtEveryQuestion, kStartAfterEachPage, question.GetCodeQuestion()})
        questionnaire.GetRoutingsForQuestion(list, routings);
    std::erase_if(routings, [](const CFiltre* each) { return each->GetTypeFiltre() != RoutingType::SetQmxProperties; });
    return routings;
}

// Runs one routing for one element and copies what its script set into the page's state.
void RunPropertyRouting(const CFiltre& routing, const CElementVirtual& element, int iteration,
                        const CMasqueSaisie& interview, int entry, CInternetPageState& state,
                        CMasqueLanguageContext& context)
{
    // The condition is tested before the script is fetched, so a script fault is reported only for
    // a routing that applies. A routing without a condition does not run.
    const CConditionVirtual* condition = routing.GetConditionObject();
    const CPrecompiledScript* script = nullptr;
    if (!condition || !condition->EvaluateCondition(interview, entry, &context, routing))
        return;
    if (!routing.GetQMXPropertiesStack(script, *interview.GetQuestionnaire())) {
        interview.ReportRoutingScriptFault(routing, routing.GetValueIfTrue(), ScriptDialect::Qmx, false);
        return;
    }

    // The script runs against a state made for this element, while its results go below into the
    // `state` that the caller passed.
    const CInternetPageState ownState(state, &element);
    CMasqueQmxLanguage language(interview, entry, routing.GetCodeFiltre(), &context, &ownState);
    CTokenRunValue value;
    // A failed run leaves early, so properties set before the failure do not reach the page.
    if (int error = 0; !language.Run(*script, value, error, 0))
        return;
    for (const auto& [name, text] : language.GetOverridenQMPProperties())
        state.SetQmpProperty(name, text);
    // Template properties above hold for the page, whereas control properties are stored per
    // element and iteration, so that the same control can differ between rows.
    for (const auto& [name, text] : language.GetOverridenQMCProperties())
        state.SetOverridenQmcProperty({element.GetElementID(), iteration}, name, text);
    state.AddPropertyOrigins(language.GetPropertyOrigins());
}

}  // namespace

void CElementVirtual::RunSetQmxProperties(const CMasqueSaisie& interview, CInternetPageState& state,
                                          CMasqueLanguageContext& context, int iteration) const
{
    // The set is sorted, so entries are handled in ascending order.
    std::set<int> entries;
    FindEntryPositions(entries, interview);
    std::set<const CFiltre*> handled;
    for (const int entry : entries) {
        const CQuestion* question = interview.GetQuestionParNroReponse(entry);
        if (!question)
            continue;
        for (const CFiltre* routing : PropertyRoutingsOf(*interview.GetQuestionnaire(), *question)) {
            // General routings turn up again for each entry of the element. A routing is marked
            // before its condition is evaluated, so it gets one try per call, with the first entry
            // that brings it.
            if (handled.insert(routing).second)
                RunPropertyRouting(*routing, *this, iteration, interview, entry, state, context);
        }
    }
}

}  // namespace velto
