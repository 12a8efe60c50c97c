#pragma once

#include <gmock/gmock.h>

#include <optional>

#include "screens/ecran.h"
#include "screens/screen_group.h"
#include "support/interview_walker.h"
#include "support/kept_pages.h"
#include "support/package_builder.h"
#include "support/parsed_page.h"
#include "support/printers.h"
#include "support/survey_builder.h"

namespace velto {

MATCHER_P(Holds, part, "holds " + ToUtf8(part))
{
    return arg.Contains(part);
}

/// The interview's current screen with its answers filled in, rendered as the web server does it.
inline CInternetOptions::RenderedScreen RenderCurrentScreen(CMasqueSaisie& interview, const EntryErrorList& errors = {})
{
    std::unique_ptr<CEcran> screen;
    if (!interview.AvancerEcran(screen, nullptr, &errors, true))
        throw std::logic_error("The interview has no screen to show");
    interview.PreparerEcran(screen.get(), false, true);
    const CQuestionnaire& questionnaire = *interview.GetQuestionnaire();
    CInternetOptions::RenderedScreen rendered = questionnaire.GetInternetOptions().RenderScreen(
        *screen, questionnaire.GetScreenGroup(0), errors, u"<form>", false, true, questionnaire, &interview);
    KeepPage(rendered.Html);
    return rendered;
}

/// A survey to build, and then an interview of it whose pages are looked at.
class PageTest : public testing::Test {
protected:
    using Type = ScreenElementType;
    using Options = CInternetOptions;

    PageTest() { survey.ScreenGroup(u"Web").GetAdrSettings()->GetAdrInternetOptions()->SetUseDefaultAll(true); }

    /// Starts the interview anew, at its first question.
    InterviewWalker& Start()
    {
        walk.emplace(survey.Prepare());
        walk->Next();
        return *walk;
    }
    CInternetOptions::RenderedScreen Rendered()
    {
        return RenderCurrentScreen((walk ? *walk : Start()).Interview(), errors);
    }
    CString Html() { return Rendered().Html; }

    /// An answer that its screen shows without the interview moving past it.
    void Enter(const CString& name, const CString& answer)
    {
        walk->Store(name, answer);
        walk->Entry(name).SetTypeReponse(EntryState::AskAgain);
    }
    void Refuse(int entry, const CString& message)
    {
        errors.push_back(std::make_unique<CMasqueEntryError>(entry, message, MessageCode::Routing));
    }
    void UseTemplate()
    {
        PackageBuilder::Page("Frame").Master("main").AddTo(survey.Get());
        options.SetMainQmp(u"frame");
    }

    SurveyBuilder survey;
    CInternetOptions& options = survey.Get().GetInternetOptions();
    std::optional<InterviewWalker> walk;
    EntryErrorList errors;
};

}  // namespace velto
