// Customising the questions and responses of a template with DOM pages.

#include <algorithm>
#include <optional>

#include "merge/chosen_objects.h"
#include "merge/id_counters.h"
#include "merge/wizard_text_filler.h"
#include "model/question.h"

namespace velto {

int16_t CMergeQuestionnaireInteractive::GetMaximumResponses(const CQuestion* question)
{
    const int count = question->EvaluateMaxNumberOfResponses(question->Is(LoopType::Table));
    return static_cast<int16_t>(std::min<int>(count, INT16_MAX));
}

bool CMergeQuestionnaireInteractive::AllowsAllResponses(const CQuestion& question)
{
    return (question.EstCommeUneMultiple() || question.IsLoop()) &&
           question.GetNbMaxReponse() == GetMaximumResponses(&question);
}

bool CMergeQuestionnaireInteractive::IsRecursivelyLinkedTo(const CQuestion& question, int32_t sourceId,
                                                           const CQuestionnaire& questionnaire)
{
    std::set<const CQuestion*> visited;
    for (const CQuestion* link = &question; visited.insert(link).second;) {
        const int32_t id = link->GetCodeQuestionSource();
        if (id < 1 || link->GetTypeLiaison() == LinkType::None)
            return false;
        if (id == sourceId)
            return true;
        if (!questionnaire.FindQuestionById(id, link))
            return false;
    }
    return false;
}

void CMergeQuestionnaireInteractive::ApplyCustomisableSettingsToQuestions(CQuestionnaire& target,
                                                                          const SettingList& settings,
                                                                          const VersionIds& excluded,
                                                                          const CString& resourceFolder,
                                                                          bool keepUnmatched)
{
    // A copy keeps the template's highest question and response ids, which a host may have left behind the ids in
    // use, and the chosen responses are numbered on from them.
    RaiseIdCounters(target);
    const TextFiller filler(target, settings, keepUnmatched);
    for (int index = 0; index < target.GetNbreQuestion();) {
        CQuestion& question = *target.GetAdrQuestion(index);
        if (IsObjectRemoved(question.GetVersions(), question.GetShortcut(), target, settings, excluded)) {
            DeleteSubSurvey(target, index, CString());
            // A later question may still point at one of those that are gone.
            target.PrepareLinks();
            continue;
        }
        filler.Fill(question, &CQuestion::GetShortcut, &CQuestion::SetShortcut);
        filler.FillCaptions(question);
        CustomiseResponses(target, index, settings, excluded, resourceFolder, keepUnmatched);
        ++index;
    }
}

void CMergeQuestionnaireInteractive::CustomiseResponses(CQuestionnaire& target, int questionIndex,
                                                        const SettingList& settings, const VersionIds& excluded,
                                                        const CString& resourceFolder, bool keepUnmatched)
{
    const TextFiller filler(target, settings, keepUnmatched);
    const int32_t languageId = target.GetDefaultLanguageId();
    CQuestion& question = *target.GetAdrQuestion(questionIndex);
    const bool allowsAll = AllowsAllResponses(question);
    // The questions that take their responses from this one are judged before the first of its responses changes:
    // once one has gone, a question that allowed them all no longer has a maximum equal to their count.
    std::optional<std::vector<CQuestion*>> linkedAllowingAll;
    const auto judgeLinked = [&] {
        if (linkedAllowingAll)
            return;
        linkedAllowingAll.emplace();
        for (int index = questionIndex + 1; index < target.GetNbreQuestion(); ++index) {
            CQuestion* later = target.GetAdrQuestion(index);
            if (IsRecursivelyLinkedTo(*later, question.GetCodeQuestion(), target) && AllowsAllResponses(*later))
                linkedAllowingAll->push_back(later);
        }
    };
    const auto followResponses = [&] {
        if (allowsAll)
            question.SetNbMaxReponse(GetMaximumResponses(&question));
        for (CQuestion* linked : *linkedAllowingAll)
            linked->SetNbMaxReponse(GetMaximumResponses(linked));
    };

    for (int index = 0; index < question.GetNbreModalite();) {
        CModalite& response = *question.GetAdrModalite(index);
        const CString& caption = response.GetLongCaption(languageId);
        if (IsObjectRemoved(response.GetVersions(), caption, target, settings, excluded)) {
            judgeLinked();
            question.RemoveModalite(index);
            followResponses();
        } else if (const auto* list = FindMarkedSetting(caption, DynamicSettingsType::Responses, settings)) {
            judgeLinked();
            // The maximums follow from the judgement made before the walk, not from one made here: a question that
            // allowed three of four responses matches the count once one has gone, and would take every chosen one.
            index += InsertChosenResponses(target, question, index, *list, languageId, resourceFolder);
            followResponses();
        } else {
            filler.FillCaptions(response);
            ++index;
        }
    }
}

int CMergeQuestionnaireInteractive::ApplyCustomisableResponses(CQuestionnaire& target, int questionIndex,
                                                               int responseIndex, const CDynamicSettings& setting,
                                                               bool allowsAllResponses, int32_t languageId,
                                                               const CString& resourceFolder)
{
    CQuestion& question = *target.GetAdrQuestion(questionIndex);
    std::vector<CQuestion*> allowingAll;
    if (allowsAllResponses)
        allowingAll.push_back(&question);
    for (int index = questionIndex + 1; index < target.GetNbreQuestion(); ++index) {
        CQuestion* later = target.GetAdrQuestion(index);
        if (IsRecursivelyLinkedTo(*later, question.GetCodeQuestion(), target) && AllowsAllResponses(*later))
            allowingAll.push_back(later);
    }

    const int count = InsertChosenResponses(target, question, responseIndex, setting, languageId, resourceFolder);
    for (CQuestion* changed : allowingAll)
        changed->SetNbMaxReponse(GetMaximumResponses(changed));
    return count;
}

int CMergeQuestionnaireInteractive::InsertChosenResponses(CQuestionnaire& target, CQuestion& question,
                                                          int responseIndex, const CDynamicSettings& setting,
                                                          int32_t languageId, const CString& resourceFolder)
{
    question.RemoveModalite(responseIndex);
    for (const CModaliteWork& chosen : setting.responses) {
        CModalite& response = InsertChosenResponse(target, question, responseIndex++, chosen);
        if (const int resource = ProvideResponseResource(target, chosen, languageId, resourceFolder); resource >= 0)
            response.SetResource(resource);
    }
    return CountOf(setting.responses);
}

}  // namespace velto
