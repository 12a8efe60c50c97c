// Puts the page of a classic screen together, in the options' own frame or in a page template.

#include "design-packages/qmx_page.h"
#include "interview-script/masque_language_context.h"
#include "interview/masque_saisie.h"
#include "model/media_resource.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "screens/dom_element.h"
#include "screens/ecran.h"
#include "screens/screen_group.h"
#include "web-pages/page_rows.h"
#include "web-pages/page_sections.h"

namespace velto {
namespace {

using RenderedScreen = CInternetOptions::RenderedScreen;

// Null for a deleted resource as well as for one of another type, so a caller can test the result
// alone and go on looking.
const CQmxPage* PageTemplateIn(const CMediaResource& resource)
{
    return !resource.IsDeleted() && resource.GetType() == ResourceType::PageTemplate ? resource.GetPage() : nullptr;
}

// Only the error flag is set. PrepareScreen still moves the Html of such a result into the
// caller's page, so the page's earlier text does not survive a failure.
RenderedScreen FailedScreen()
{
    RenderedScreen failed;
    failed.Error = true;
    return failed;
}

// Needs an interview, which it dereferences unchecked; the template path of RenderScreen turns a
// null one away first. The routings work on page.state, the same state that the template's own run
// receives afterwards.
void RunPropertyRoutings(PageRecord& page)
{
    CMasqueLanguageContext context;
    for (const auto& element : page.screen.GetElements()) {
        // An element without a question control has no properties to set, and is passed over.
        if (element->GetQMCControl(*page.interview->GetQuestionnaire()))
            element->RunSetQmxProperties(*page.interview, page.state, context, element->GetQmcIndex());
    }
}

/// The author's texts before and after the content stand around the rows as they do in the options' own frame.
std::vector<CMixedText> GetTemplateQuestions(PageRecord& page)
{
    FrameTexts frame;
    const CString& before = page.options.GetBeforeContent();
    frame.AddAuthors(page.TranslateUnescaped(CMixedText(before)));
    // The line break only parts the rows from a text before them. With no such text the rows begin
    // at once, so that no blank line leads the content.
    frame.AddOwn(before.IsEmpty() ? GetAllRows(page) : u"\r\n" + GetAllRows(page));
    frame.AddAuthors(page.TranslateUnescaped(CMixedText(AsLine(page.options.GetAfterContent()))));
    return std::move(frame).Texts();
}

}  // namespace

// Settles the options that hold for this one screen, then picks the overload that draws it: the
// template one if a template is found, otherwise the options' own frame. Only the first of these
// needs an interview.
RenderedScreen CInternetOptions::RenderScreen(const CEcran& screen, const CScreenGroup& group,
                                              const EntryErrorList& errors, const CString& form, bool local, bool live,
                                              const CQuestionnaire& questionnaire, const CMasqueSaisie* interview) const
{
    // The group's and the screen's settings are merged into a copy, since this object serves other
    // screens too and must keep its own values.
    CInternetOptions options(*this);
    options.ApplyUseDefault(group.GetSettings().GetInternetOptions());
    options.ApplyUseDefault(screen.GetInternetOptions());
    // The screen's overrides work on the theme and values as merged, so they come after both
    // merges.
    screen.ApplyOverriddenTheme(options.m_theme);
    screen.ApplyOverriddenQmpProperties(options.m_qmpValues);

    if (const CQmxPage* pageTemplate = FindPageTemplate(screen, questionnaire))
        return options.RenderScreen(*pageTemplate, screen, errors, form, local, live, questionnaire, interview);
    return options.RenderScreen(screen, errors, form, local, live, questionnaire, interview);
}

RenderedScreen CInternetOptions::RenderScreen(const CEcran& screen, const EntryErrorList& errors, const CString& form,
                                              bool local, bool live, const CQuestionnaire& questionnaire,
                                              const CMasqueSaisie* interview) const
{
    PageRecord page(*this, questionnaire, interview, screen, errors, nullptr);
    // Made once and handed to both the body and the footer section, which surround the rows.
    const CMixedText buttons = GetButtonsString(page, local);
    FrameTexts frame;
    PrepareScreen_GetBodySection(page, form, buttons, frame);
    frame.AddOwn(GetAllRows(page));

    PrepareScreen_GetFooterSection(page, form, buttons, frame);
    // The head is written once the rows have added to it, and is read with the body, which it may leave a block open
    // for.
    FrameTexts whole;
    PrepareScreen_GetHeadSection(page, live, whole);
    whole.AddFrame(std::move(frame));
    RenderedScreen rendered;
    rendered.Html = std::move(whole).Finish();
    return rendered;
}

RenderedScreen CInternetOptions::RenderScreen(const CQmxPage& pageTemplate, const CEcran& screen,
                                              const EntryErrorList& errors, const CString& form, bool /*local*/,
                                              bool live, const CQuestionnaire& questionnaire,
                                              const CMasqueSaisie* interview) const
{
    // The template and the property routings both run against the interview, so there is nothing
    // to draw without one.
    if (!interview)
        return FailedScreen();
    PageRecord page(*this, questionnaire, interview, screen, errors, &pageTemplate);
    RunPropertyRoutings(page);
    // This assigns the head rather than adding to it, so it must come before the template and the
    // rows, whose additions it would otherwise wipe out.
    page.head = page.Translate(Join(PrepareScreen_GetVeltoScriptHeader(page, live), GetThemeStyleElement(*this)));

    RenderedScreen rendered;
    // Stays -1 when the run chooses no output, and OutputName is then left unset.
    int output = -1;
    CMixedText master;
    if (pageTemplate.Run(*interview, output, page.head, master, page.foot, {}, page.state) != QmcErrorType::Success)
        return FailedScreen();
    if (output != -1)
        rendered.OutputName = pageTemplate.GetOutput(output).GetID();

    // Building the rows lets question controls add to page.head and page.foot. Both are therefore
    // copied into the result only afterwards; copied earlier, they would lack what the controls
    // need.
    const std::vector<CMixedText> questions = GetTemplateQuestions(page);
    rendered.Head = page.head;
    // What the template and the controls put in the foot stands first, then the program's script,
    // then the theme's.
    rendered.Foot = page.foot + PrepareScreen_GetVeltoScriptFooter(page) + page.Translate(GetThemeScriptElement(*this));
    rendered.Html = FillMasterPage(master, rendered.Head, form, questions, rendered.Foot, &rendered.Form);
    return rendered;
}

// True means failure, not success: the result is the error flag. The page is overwritten either
// way.
bool CInternetOptions::PrepareScreen(CString& page, const CEcran& screen, const CScreenGroup& group,
                                     const EntryErrorList& errors, const CString& form, bool local, bool live,
                                     const CQuestionnaire& questionnaire, const CMasqueSaisie* interview) const
{
    RenderedScreen rendered = RenderScreen(screen, group, errors, form, local, live, questionnaire, interview);
    page = std::move(rendered.Html);
    return rendered.Error;
}

// Returns nothing because drawing in the options' own frame sets no error.
void CInternetOptions::PrepareScreen(CString& page, const CEcran& screen, const EntryErrorList& errors,
                                     const CString& form, bool local, bool live, const CQuestionnaire& questionnaire,
                                     const CMasqueSaisie* interview) const
{
    page = RenderScreen(screen, errors, form, local, live, questionnaire, interview).Html;
}

// As above, true reports a failure, here a missing interview or a template whose run did not
// succeed.
bool CInternetOptions::PrepareScreen(CString& page, const CQmxPage& pageTemplate, const CEcran& screen,
                                     const EntryErrorList& errors, const CString& form, bool local, bool live,
                                     const CQuestionnaire& questionnaire, const CMasqueSaisie* interview) const
{
    RenderedScreen rendered = RenderScreen(pageTemplate, screen, errors, form, local, live, questionnaire, interview);
    page = std::move(rendered.Html);
    return rendered.Error;
}

// The screen's own resource goes before the main template named in the options. If the screen
// points to resource 3 and that one is deleted or is no page template, the search falls through to
// the name. Null means that the options' own frame is used.
const CQmxPage* CInternetOptions::FindPageTemplate(const CEcran& screen, const CQuestionnaire& questionnaire) const
{
    const auto& resources = questionnaire.AccessResources();
    if (IsValidIndex(resources, screen.GetResource())) {
        if (const CQmxPage* page = PageTemplateIn(*At(resources, screen.GetResource())))
            return page;
    }
    // Without this, an empty name would match a template that has no name.
    if (m_mainQmp.IsEmpty())
        return nullptr;
    for (const auto& resource : resources) {
        // Case does not count, and the first match in resource order wins.
        if (const CQmxPage* page = PageTemplateIn(*resource); page && EqualsNoCase(page->GetName(), m_mainQmp))
            return page;
    }
    return nullptr;
}

// Adds to the entries without clearing them, and adds nothing when live routing is off or there is
// no interview.
void CInternetOptions::FindLiveRoutings(const CMasqueSaisie* interview, const CEcran& screen,
                                        std::set<int32_t>& entries) const
{
    if (!IsLiveRouting() || !interview)
        return;
    std::set<int> shown;
    screen.FindEntryPositions(shown, *interview);
    std::set<int32_t> triggers;
    screen.FindLiveRoutingTriggers(triggers, interview, {shown.begin(), shown.end()});
    // The triggers are question codes while the shown entries are positions, so each position is
    // traced back to its question. If question 12 is a trigger and stands at positions 4 and 9,
    // both are added; a trigger that the screen does not show adds nothing.
    for (const int entry : shown) {
        const CQuestion* question = interview->GetQuestionParNroReponse(entry);
        if (question && triggers.contains(question->GetCodeQuestion()))
            entries.insert(entry);
    }
}

std::unique_ptr<CInternetPageState> CInternetOptions::GetInternetPageState(const CEcran* screen,
                                                                           const CMasqueSaisie& interview) const
{
    const std::vector<int> entries = FindAllIterations(*screen, &interview).entries;
    const CQmxPage* pageTemplate = FindPageTemplate(*screen, *interview.GetQuestionnaire());
    return std::make_unique<CInternetPageState>(nullptr, &entries, screen, pageTemplate, &m_theme, nullptr, nullptr);
}

std::unique_ptr<CInternetPageState> CInternetOptions::GetInternetPageState(const CDOMElement* page,
                                                                           const CMasqueSaisie& interview) const
{
    std::set<int> shown;
    page->FindEntryPositions(shown, interview);
    // Taken from a set, the positions are ascending and free of duplicates.
    const std::vector<int> entries(shown.begin(), shown.end());

    const CQuestionnaire& questionnaire = *interview.GetQuestionnaire();
    // The page's own template goes first, then the questionnaire's; -1 from both leaves the state
    // without a template. The main template named in the options plays no part here, unlike for a
    // classic screen.
    int resource = page->GetQMPResource(questionnaire);
    if (resource == -1)
        resource = questionnaire.GetQMPResource();
    const CQmxPage* pageTemplate = resource == -1 ? nullptr : questionnaire.GetResource(resource).GetPage();
    return std::make_unique<CInternetPageState>(nullptr, &entries, page, pageTemplate, &m_theme, nullptr, nullptr);
}

}  // namespace velto
