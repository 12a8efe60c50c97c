/*
 * Supplies a merge that records the notifications it receives, and helpers that render a survey's
 * questions and routings as short strings, so that a test can compare a whole state in one
 * assertion. RecordingMerge collects its events while the merge runs, whereas Shortcuts and
 * LiveRoutings read the survey as it stands when they are called. ChapterPage adds screen content,
 * which ExpectSoundStructure checks along with questions and routings.
 */
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "merge/merge_questionnaire.h"
#include "questionnaire/check_result.h"
#include "screens/dom_element.h"
#include "support/interview_walker.h"
#include "support/printers.h"
#include "support/survey_builder.h"

namespace velto::module_test {

inline constexpr int32_t kEnglish = SurveyBuilder::kEnglish;
inline constexpr int32_t kFrench = SurveyBuilder::kFrench;

/// A host that writes down what the merge tells it, and keeps what it is handed.
class RecordingMerge : public CMergeQuestionnaire {
public:
    using CMergeQuestionnaire::DeleteDOMElement;
    using CMergeQuestionnaire::ParseRoutingDescription;

    /// One line per call: "question deleted Q1", "routing added", ...
    std::vector<CString> events;
    // Grows with routing events only, so its indexes no longer match those of events once a
    // question deletion has been recorded.
    std::vector<CString> routingTexts;
    bool accept = true;

protected:
    void HandleQuestionDeleted(const CString& shortcut) override { events.push_back(u"question deleted " + shortcut); }
    void HandleRoutingDeleted(const CString& text) override { Routing(u"routing deleted", text); }
    void HandleRoutingAdded(const CString& text) override { Routing(u"routing added", text); }
    // Only the second text is kept; the first is ignored.
    void HandleRoutingUpdated(const CString&, const CString& text) override { Routing(u"routing updated", text); }

private:
    void Routing(const CString& event, const CString& text)
    {
        events.push_back(event);
        routingTexts.push_back(text);
    }
};

// Gives -1 for an unknown shortcut, whatever the search left in index, so a test can also check
// that a question is gone.
inline int QuestionIndex(const CQuestionnaire& survey, const CString& shortcut)
{
    int index = -1;
    return survey.FindQuestionByShortcut(shortcut, index, false) ? index : -1;
}

inline CQuestion& Question(const CQuestionnaire& survey, const CString& shortcut)
{
    return *survey.GetAdrQuestion(QuestionIndex(survey, shortcut));
}

/// The shortcuts in list order, joined by blanks; a deleted question is marked with "~".
inline CString Shortcuts(const CQuestionnaire& survey)
{
    CString list;
    for (int index = 0; index < survey.GetNbreQuestion(); ++index) {
        const CQuestion& question = survey.GetQuestion(index);
        // Deleted questions keep their place in the list, for example Q1 ~Q2 Q3.
        list += (list.IsEmpty() ? u"" : u" ") + CString(question.IsDeleted() ? u"~" : u"") + question.GetShortcut();
    }
    return list;
}

/// The routings that are neither implicit nor deleted, as "start:description".
inline CString LiveRoutings(const CQuestionnaire& survey)
{
    CString list;
    for (int index = 0; index < survey.GetNbreFiltre(); ++index) {
        const CFiltre& routing = survey.GetFiltre(index);
        if (routing.IsImplicit() || routing.IsDeleted())
            continue;
        // A routing whose start question cannot be found is listed under the bare id, as in
        // 7:text, so it still shows up in a comparison instead of vanishing.
        const CQuestion* start = nullptr;
        const CString from = survey.FindQuestionById(routing.GetCodeQuestionDepart(), start)
                                 ? start->GetShortcut()
                                 : Formatted(u"%d", routing.GetCodeQuestionDepart());
        list += (list.IsEmpty() ? u"" : u" ") + from + u':' + routing.GetDescription();
    }
    return list;
}

/// A page for a chapter, with the control that a chapter's container holds as well as its caption.
inline void ChapterPage(SurveyBuilder& survey, const CQuestion& chapter)
{
    const CDOMElement& page = survey.Page({&chapter});
    auto control = std::make_unique<CDOMElement>();
    control->SetType(CDOMElement::Type::Control);
    control->SetQuestionId(chapter.GetCodeQuestion());
    CQuestionnaire& questionnaire = survey.Get();
    // The questionnaire takes ownership of the control and returns its index. The pointer for the
    // tree is fetched through that index, because the local one is empty after the move.
    CDOMElement* added = questionnaire.GetAdrDOMElement(questionnaire.AppendDOMElement(std::move(control)));
    // The control joins the first child of the page, so that container must already exist when
    // this runs.
    page.GetChildren().front()->RawAdoptChild(-1, added);
}

inline void ExpectSoundStructure(CQuestionnaire& survey)
{
    // The checks share one list, and the screen check runs only for a survey that uses DOM
    // screens. Each finding is then reported without stopping the test, so the id check at the end
    // still runs.
    CQuestionnaire::CheckResults findings;
    survey.IsQuestionnaireStructureOK(findings, false, true, true, false);
    survey.CheckRoutings(findings);
    if (survey.IsUsingDOMScreens())
        survey.CheckDOMElements(findings);
    for (const auto& finding : findings)
        ADD_FAILURE() << "finding " << static_cast<int>(finding.GetCheckResultType()) << " on " << finding.GetObjectId()
                      << " " << finding.GetObjectName();
    EXPECT_EQ(survey.CheckQuestionAndResponseIDs(), 0);
}

}  // namespace velto::module_test
