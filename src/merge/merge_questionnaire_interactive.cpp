// Making a survey from a template with DOM pages: the order of the steps, and those that mostly fill in texts.

#include "merge/merge_questionnaire_interactive.h"

#include "merge/wizard_text_filler.h"
#include "routing/filtre.h"
#include "screens/dom_element.h"
#include "web-pages/internet_options.h"

namespace velto {
namespace {

// Makes a new survey by copying a template and then working the chosen settings into the copy, one
// kind of content after another. Versions are judged first because the steps for questions,
// routings and resources need the excluded ones; removing versions and renewing the preparation
// come last. The steps share nothing but the target survey and the settings handed to them.
// Routings are held by address, not by index, since judging one of them can reorder the list while
// the loop is still running.
std::vector<CFiltre*> AuthoredRoutingsOf(const CQuestionnaire& survey)
{
    std::vector<CFiltre*> routings;
    for (int index = 0; index < survey.GetNbreFiltre(); ++index) {
        if (!survey.GetFiltre(index).IsImplicit())
            routings.push_back(survey.GetAdrFiltre(index));
    }
    return routings;
}

// The routing must still be in the survey, for the search ends at nothing else. Its index is
// looked up at the moment of removal, because an index taken earlier may by now belong to another
// routing.
void RemoveRoutingByAddress(CQuestionnaire& survey, const CFiltre* routing)
{
    int index = 0;
    while (survey.GetAdrFiltre(index) != routing)
        ++index;
    survey.RemoveRouting(index);
}

/// What was prepared for the template, or for a condition halfway, stands for responses and resources that have
/// changed.
void RenewPreparation(CQuestionnaire& survey)
{
    survey.SetIsEntryPrepared(false);
    // An implicit routing in the list counts as much as the survey's own flag: with 5 routings of
    // which 4 are authored, 4 < 5 asks for the full preparation. With neither sign, renewing the
    // links is enough.
    if (survey.IsImplicitRoutingsPrepared() || CountOf(AuthoredRoutingsOf(survey)) < survey.GetNbreFiltre())
        survey.PrepareSurveyForCollection(true);
    else
        survey.PrepareLinks();
}

}  // namespace

bool CMergeQuestionnaireInteractive::ApplyCustomisableSettings(const CQuestionnaire& source, CQuestionnaire& target,
                                                               const SettingList& settings,
                                                               const CString& resourceFolder,
                                                               bool mergeSubQuestionnaires, bool keepUnmatched)
{
    // The source decides, since the target still holds whatever it held before and is about to be
    // overwritten.
    if (!source.IsUsingDOMScreens())
        return ApplyCustomisableSettingsV5(source, target, settings, resourceFolder, mergeSubQuestionnaires);
    return ApplyCustomisableSettingsV6(source, target, settings, resourceFolder, mergeSubQuestionnaires, keepUnmatched);
}

bool CMergeQuestionnaireInteractive::ApplyCustomisableSettingsV6(const CQuestionnaire& source, CQuestionnaire& target,
                                                                 const SettingList& settings,
                                                                 const CString& resourceFolder,
                                                                 bool /*mergeSubQuestionnaires*/, bool keepUnmatched)
{
    target = source;
    target.PrepareLinks();
    VersionIds excluded;
    VersionIds removed;
    // Judged while the copy still carries the template's texts, before a later step fills in the
    // markers that name the selectors.
    FindExcludedAndRemovedScenarios(target, settings, excluded, removed);

    ApplyCustomisableSettingsToQuestions(target, settings, excluded, resourceFolder, keepUnmatched);
    ApplyCustomisableSettingsToRoutings(target, settings, excluded, keepUnmatched);
    ApplyCustomisableSettingsToResources(target, settings, excluded, resourceFolder, keepUnmatched);
    ApplyCustomisableSettingsToScreens(target, settings, keepUnmatched);
    ApplyCustomisableSettingsToInternetOptions(target, settings, keepUnmatched);
    ApplyCustomisableActions(target, settings);
    // Waits until the objects have been sorted out by the excluded versions and the actions have
    // run.
    RemoveScenario(target, removed);
    RenewPreparation(target);
    // No step reports a failure, so this path has no false to give.
    return true;
}

void CMergeQuestionnaireInteractive::ApplyCustomisableSettingsToRoutings(CQuestionnaire& target,
                                                                         const SettingList& settings,
                                                                         const VersionIds& excluded, bool keepUnmatched)
{
    const TextFiller filler(target, settings, keepUnmatched);
    // Deciding a selector reorders the survey's list, so no index into it holds.
    for (CFiltre* routing : AuthoredRoutingsOf(target)) {
        // The description is judged before it is filled, because filling would replace the marker
        // that names the selector.
        if (IsObjectRemoved(routing->GetVersions(), routing->GetDescription(), target, settings, excluded)) {
            RemoveRoutingByAddress(target, routing);
            continue;
        }
        // Getter and setter must belong to the same text; a mixed pair would write one text over
        // another.
        filler.Fill(*routing, &CFiltre::GetDescription, &CFiltre::SetDescription);
        filler.Fill(*routing, &CFiltre::GetCondition, &CFiltre::SetCondition);
        filler.Fill(*routing, &CFiltre::GetValueIfTrue, &CFiltre::SetValueIfTrue);
        filler.Fill(*routing, &CFiltre::GetValueIfFalse, &CFiltre::SetValueIfFalse);
        routing->AccessAllMessages() = filler.FilledTranslations(routing->AccessAllMessages());
    }
}

void CMergeQuestionnaireInteractive::ApplyCustomisableSettingsToScreens(CQuestionnaire& target,
                                                                        const SettingList& settings, bool keepUnmatched)
{
    const TextFiller filler(target, settings, keepUnmatched);
    // Goes through the survey's list by index, without descending through children, and fills
    // deleted elements as well.
    for (int index = 0; index < target.GetDOMElementCount(); ++index) {
        CDOMElement& element = *target.GetAdrDOMElement(index);
        element.SetExtensionProperties(filler.FilledProperties(element.GetExtensionProperties()));
        element.SetThemeProperties(filler.FilledProperties(element.GetThemeProperties()));
        filler.Fill(element, &CDOMElement::GetBeforeStart, &CDOMElement::SetBeforeStart);
        filler.Fill(element, &CDOMElement::GetAfterStart, &CDOMElement::SetAfterStart);
        filler.Fill(element, &CDOMElement::GetBeforeEnd, &CDOMElement::SetBeforeEnd);
        filler.Fill(element, &CDOMElement::GetAfterEnd, &CDOMElement::SetAfterEnd);
        filler.Fill(element, &CDOMElement::GetClasses, &CDOMElement::SetClasses);
        filler.Fill(element, &CDOMElement::GetAttributes, &CDOMElement::SetAttributes);
        filler.Fill(element, &CDOMElement::GetStyle, &CDOMElement::SetStyle);
        element.SetMapLanguageCaption(filler.FilledTranslations(element.GetMapLanguageCaption()));
    }
}

void CMergeQuestionnaireInteractive::ApplyCustomisableSettingsToInternetOptions(CQuestionnaire& target,
                                                                                const SettingList& settings,
                                                                                bool keepUnmatched)
{
    const TextFiller filler(target, settings, keepUnmatched);
    for (auto& [type, text] : target.GetAdditionalOptions()) {
        // The type is tested first, so Fill does not run on the frauder page and its markers stay
        // as they are. Another option is stored only when Fill returns true.
        if (type != AdditionalOptionTypes::FrauderPage && filler.Fill(text))
            target.SetAdditionalOption(type, text);
    }
    CInternetOptions& options = target.GetInternetOptions();
    options.SetQMPValues(filler.FilledProperties(options.GetQMPValues()));
}

}  // namespace velto
