/*
 * Renders pages of a built survey and compares the HTML, errors and live updates they give. A test
 * usually declares questions and elements, calls Start for a running interview, then binds a clone
 * of the page to entries with Bound and renders that clone. Question ids count from 1 and entries
 * from 0, so {{1, 0}, {2, 1}} puts the first two questions at the first two entries. Element ids
 * follow the order of the Add calls and return in the expected Div blocks.
 */
#include <thread>

#include "model/rendered_package.h"
#include "screens/dom_element.h"
#include "support/interview_walker.h"
#include "support/package_builder.h"
#include "support/printers.h"
#include "support/survey_builder.h"
#include "web-pages/internet_options.h"
#include "web-pages/internet_page_state.h"
#include "web-pages/masque_ajax_impact.h"

namespace velto {
namespace {

using Type = CDOMElement::Type;

// The frame expected around one element. The line break before the closing tag is there even when
// the inside is empty.
CString Div(int id, const CString& type, const CString& classes, const CString& inside)
{
    return Formatted(u"\r\n<div data-velto-element=\"%d\" data-velto-type=\"%s\" class=\"%s\">%s\r\n</div>", id, type,
                     classes, inside);
}

class DomRendering : public testing::Test {
protected:
    /// Elements get the ids 1, 2, 3 ...
    CDOMElement& Add(Type type, CDOMElement* parent, const CQuestion* question = nullptr)
    {
        CQuestionnaire& questionnaire = m_survey.Get();
        CDOMElement& element =
            *questionnaire.GetAdrDOMElement(questionnaire.AppendDOMElement(std::make_unique<CDOMElement>()));
        element.SetType(type);
        element.SetQuestionId(question ? question->GetCodeQuestion() : -1);
        if (parent)
            parent->RawAdoptChild(-1, &element);
        return element;
    }

    CDOMElement& AddControl(CDOMElement& parent, const CQuestion& question, const PackageBuilder& control)
    {
        CDOMElement& element = Add(Type::Control, &parent, &question);
        element.SetControlId(control.AddTo(m_survey.Get()).GetPortalId());
        return element;
    }

    CMasqueSaisieErrorStoring& Start()
    {
        m_interview = std::make_unique<CMasqueSaisieErrorStoring>(&m_survey.Prepare());
        m_interview->Creer(1, 1, false);
        m_interview->SetReponseActive(0);
        return *m_interview;
    }

    /// The interview's own copy of a page, bound to entries by question id.
    static std::unique_ptr<CDOMElement> Bound(const CDOMElement& page, const std::map<int32_t, int>& entries)
    {
        // The entries go into a clone, so the page in the questionnaire stays unbound and each
        // call can bind it differently.
        auto copy = page.CloneTree();
        copy->AssignResponseIndex(entries);
        return copy;
    }

    CDOMElement::RenderedDOMElement Render(CDOMElement& page, const std::vector<int>& entries = {})
    {
        // The state is given the addresses of the entries and the page, so both must live until
        // Render is done. A temporary clone passed by a test does, as it lasts to the end of the
        // full expression.
        const CInternetPageState state(nullptr, &entries, &page, nullptr, nullptr, nullptr, nullptr);
        return page.Render(&m_survey.Get(), m_interview.get(), state, {});
    }

    SurveyBuilder m_survey;
    // Declared after m_survey so that it is destroyed first: it was made from the address of that
    // survey's questionnaire.
    std::unique_ptr<CMasqueSaisieErrorStoring> m_interview;
    const PackageBuilder m_numbered = PackageBuilder::Control("Numbered").Html("#{%= CurrentQMC.InstanceId %}");
};

TEST_F(DomRendering, WritesMergedPagesInEntryOrderWithoutFramesOfTheirOwn)
{
    const CQuestion& first = m_survey.Open(u"First");
    CQuestion& second = m_survey.Open(u"Second");
    second.SetLongCaption(SurveyBuilder::kEnglish, u"<b>??First?\?</b>");
    m_survey.Get().GetInternetOptions().SetBeforeContent(u"[!!1+1!!]");
    m_survey.Get().GetInternetOptions().SetAfterContent(u"unused");
    CDOMElement& merging = Add(Type::MergingPage, nullptr);
    merging.SetAfterEnd(u"[end]");
    CDOMElement& block = Add(Type::Question, &Add(Type::Page, &merging, &second), &second);
    CDOMElement& caption = Add(Type::Caption, &block, &second);
    caption.SetLiveCaption(true);
    caption.SetClasses(u"wide");
    AddControl(block, second, m_numbered);
    // Added after the page of Second but bound to the earlier entry, so its control must come out
    // first.
    CDOMElement& firstPage = Add(Type::Page, &merging, &first);
    firstPage.SetBeforeStart(u"unused");
    AddControl(firstPage, first, m_numbered);
    Add(Type::Caption, &firstPage).SetDeleted(true);
    StoreAnswer(Start(), 0, u"<i>");

    // The answer is escaped on its way into the caption, while the bold tags of the caption itself
    // stay markup.
    const CString secondBlock =
        Div(4, u"Caption", u"velto-question-label velto-question-1 wide velto-live1_1", u"<b>&lt;i&gt;</b>") +
        Div(5, u"Control", u"velto-question-control velto-question-1", u"#2");
    // Pages 2 and 6 get no frame here, and the text that page 6 has before its start is left out,
    // as is deleted caption 8.
    const CString pages = Div(7, u"Control", u"velto-question-control velto-question-0", u"#1") +
                          Div(3, u"Question", u"velto-question-container velto-question-1", secondBlock);
    // The leading 2 is the survey's own text with 1+1 worked out, used because the page sets none.
    // At the end the page does set one, which replaces the survey's.
    EXPECT_EQ(Render(*Bound(merging, {{1, 0}, {2, 1}})).Html,
              u"[2]" + Div(1, u"MergingPage", u"velto-sub-page", pages) + u"[end]");

    // Without an interview, expressions and references to answers are not worked out and stay in
    // the text as typed.
    m_interview.reset();
    const CString withoutInterview = Render(*merging.CloneTree()).Html;
    EXPECT_TRUE(withoutInterview.StartsWith(u"[!!1+1!!]") && withoutInterview.Contains(u"??First??"));
}

TEST_F(DomRendering, StopsAtAControlThatFails)
{
    const CQuestion& question = m_survey.Open(u"Q");
    CDOMElement& page = Add(Type::Page, nullptr, &question);
    AddControl(page, question, m_numbered);
    CDOMElement& failing =
        AddControl(page, question, PackageBuilder::Control("C").Content("static", "text", "head", "t"));
    AddControl(page, question, m_numbered);
    Start();

    const auto result = Render(*Bound(page, {{1, 0}}));
    EXPECT_EQ(result.Error, RenderStatus::RunFailed);
    EXPECT_EQ(result.ErrorDetail, 12);
    EXPECT_EQ(result.ErrorMessage, u"Error 12 while running content");
    // The output ends with the first control: neither the failing one nor the third adds anything.
    EXPECT_TRUE(result.Html.EndsWith(u"#1\r\n</div>")) << result.Html;

    // This changes the questionnaire's element, so a new clone is needed to see it. No control has
    // portal id 99, which is reported differently from a control that fails while running.
    failing.SetControlId(99);
    EXPECT_EQ(Render(*Bound(page, {{1, 0}})).Error, RenderStatus::NoControl);
}

TEST_F(DomRendering, LeavesOutWhatAnotherPageSkippedAndTheControlOfAChapter)
{
    const CQuestion& chapter = m_survey.BeginChapter(u"Chapter");
    const CQuestion& question = m_survey.Open(u"Q");
    CDOMElement& block = Add(Type::Container, nullptr, &question);
    AddControl(block, chapter, m_numbered);
    Start().NePasPoser(0, 1, 1, nullptr);

    const auto bound = Bound(block, {{1, 0}, {2, 1}});
    // The block is bound to entry 1. On a page of entry 1 alone it vanishes, frame included,
    // because another page skipped it. With entry 0 on the page too, the frame is written, but the
    // chapter's control still adds nothing.
    EXPECT_EQ(Render(*bound, {1}).Html, u"");
    EXPECT_EQ(Render(*bound, {0, 1}).Html, Div(1, u"Container", u"velto-container", {}));
}

// Live routing sends the new text of each live caption under the number that the page gave it, also when the page
// leaves out a block that another page skipped.
TEST_F(DomRendering, NumbersLiveCaptionsAsLiveRoutingUpdatesThem)
{
    CQuestion& skipped = m_survey.Open(u"Skipped");
    CQuestion& shown = m_survey.Open(u"Shown");
    skipped.SetLongCaption(SurveyBuilder::kEnglish, u"one");
    shown.SetLongCaption(SurveyBuilder::kEnglish, u"two");
    CDOMElement& page = Add(Type::Page, nullptr);
    for (const CQuestion* question : {&skipped, &shown})
        Add(Type::Caption, &Add(Type::Question, &page, question), question).SetLiveCaption(true);
    Start().NePasPoser(0, 0, 1, nullptr);
    m_interview->SetReponseActive(1);

    const auto bound = Bound(page, {{skipped.GetCodeQuestion(), 0}, {shown.GetCodeQuestion(), 1}});
    const CString html = Render(*bound, {1}).Html;
    // The class is made of the entry and the caption's number. The shown caption is at entry 1 and
    // keeps number 2 although the first is not written; counting only written captions would give
    // velto-live1_1.
    EXPECT_TRUE(html.Contains(u"velto-live1_2\">two") && !html.Contains(u"velto-live1_1")) << html;
    CMasqueAjaxImpact impact({});
    m_interview->RunLiveLabels(*bound, impact, 1);
    // Live routing sends an update for the left-out caption as well, so the shown one comes
    // second.
    ASSERT_EQ(impact.GetActions().size(), 2u);
    EXPECT_EQ(impact.GetActions()[1].selector + impact.GetActions()[1].text, u".velto-live1_2two");
}

// A live caption whose question has no entry is written under the entry that the page is made at, and live routing,
// given that entry, must name it the same way.
TEST_F(DomRendering, NamesALiveCaptionWithoutAnEntryAsThePageDoes)
{
    CQuestion& own = m_survey.Open(u"Own");
    m_survey.Open(u"Current");
    CQuestion& elsewhere = m_survey.Open(u"Elsewhere");
    own.SetLongCaption(SurveyBuilder::kEnglish, u"one");
    elsewhere.SetLongCaption(SurveyBuilder::kEnglish, u"two");
    CDOMElement& page = Add(Type::Page, nullptr);
    Add(Type::Caption, &Add(Type::Question, &page, &own), &own).SetLiveCaption(true);
    Add(Type::Caption, &page, &elsewhere).SetLiveCaption(true);
    Start().SetReponseActive(1);

    // Elsewhere gets no entry here, though its question is third in the interview. Its caption
    // takes the active entry, 1, and so becomes velto-live1_2.
    const auto bound = Bound(page, {{own.GetCodeQuestion(), 0}});
    const CString html = Render(*bound, {0, 1}).Html;
    EXPECT_TRUE(html.Contains(u"velto-live0_1\">one") && html.Contains(u"velto-live1_2\">two")) << html;
    CMasqueAjaxImpact impact({});
    m_interview->RunLiveLabels(*bound, impact, 1);
    std::vector<CString> updates;
    for (const auto& action : impact.GetActions())
        updates.push_back(action.selector + action.text);
    EXPECT_EQ(updates, (std::vector<CString>{u".velto-live0_1one", u".velto-live1_2two"}));
}

TEST_F(DomRendering, InterviewsRenderOnePageAtOnceEachAtItsOwnEntry)
{
    m_survey.BeginLoop(u"Loop", LoopType::Table, {u"A", u"B"});
    const CQuestion& question = m_survey.Open(u"Q");
    CDOMElement& page = Add(Type::Page, nullptr, &question);
    const CDOMElement& control =
        AddControl(page, question, PackageBuilder::Control("C").Html("[{%= Loop.CurrentIteration.Caption %}]"));
    m_survey.Get().SetDefaultPageTemplateId(PackageBuilder::Page("P").Master("m").AddTo(m_survey.Get()).GetPortalId());
    const CQuestionnaire& questionnaire = m_survey.Prepare();

    // Each thread has an interview and clones of its own. The questionnaire and its page are
    // shared, so rendering may not write to them.
    const auto render = [&](int entry, const CString& item) {
        CMasqueSaisieErrorStoring interview(&questionnaire);
        interview.Creer(1, 1, false);
        interview.SetReponseActive(entry);
        for (int pass = 0; pass < 20; ++pass) {
            const auto own = Bound(page, {{question.GetCodeQuestion(), entry}});
            const CString html = own->RenderPage(&questionnaire, &interview, nullptr, {}, {}).Html;
            EXPECT_TRUE(html.Contains(Formatted(u"velto-question-%d\">[%s]", entry, item))) << html;
        }
    };
    {
        // Q stands at entry 1 for item A and at entry 3 for item B. Both threads join at the end
        // of this block, so the checks after it see the finished work.
        const std::jthread first(render, 1, u"A");
        const std::jthread second(render, 3, u"B");
    }
    EXPECT_EQ(control.GetPositionSaisie(), -1);
    EXPECT_EQ(control.GetSelectedOutput(), -1);
}

TEST_F(DomRendering, FillsThePageTemplateWithThePagesPropertiesAndTheme)
{
    const CQuestion& question = m_survey.Open(u"Q");
    CDOMElement& page = Add(Type::Page, nullptr, &question);
    CDOMElement& control =
        AddControl(page, question, PackageBuilder::Control("C").Content("dynamic", "text", "head", "h", "H"));
    const CQuestionnaire& questionnaire = *Start().GetQuestionnaire();
    EXPECT_EQ(page.RenderPage(&questionnaire, m_interview.get(), nullptr, {}, {}).Status, RenderStatus::NoPage);

    PackageBuilder frame = PackageBuilder::Page("P");
    frame
        .Master("main", "<velto-head>{%:= CurrentQMP.PropsToJsonArray() %}<velto-form><velto-questions></velto-form>"
                        "<velto-foot>")
        .Property("a", "number", "1")
        .Property("b", "number", "1")
        .Property("ink", "color", "0,0,0", "colorFormat='hexa'");
    page.SetPageTemplateId(frame.AddTo(m_survey.Get()).GetPortalId());
    // The nearest value wins: a has only its default 1, b gets 2 from the survey, and the page's
    // ink beats the survey's 1,1,1. In hexa format 255,128,0 becomes ff8000.
    m_survey.Get().GetInternetOptions().SetQMPValues({{u"b", u"2"}, {u"ink", u"1,1,1"}});
    page.SetExtensionProperty(u"ink", u"255,128,0");
    // The expression is worked out at rendering, so BaseFS may be set after it.
    page.SetThemeProperty(u"AdditionalCSS", u"!!Theme.BaseFS!!");
    page.SetThemeProperty(u"BaseFS", u"9px");
    page.SetThemeProperty(u"AdditionalJavascript", u"go()");

    const auto result = Bound(page, {{1, 0}})->RenderPage(&questionnaire, m_interview.get(), nullptr, {}, {});
    const CString form = u"<form method=\"post\">" + Render(*Bound(page, {{1, 0}})).Html + u"</form>";
    EXPECT_EQ(result.OutputName, u"main");
    EXPECT_EQ(result.FormPart, form);
    EXPECT_EQ(result.Html, u"<style>9px</style>\r\nH[1,2,\"#ff8000\"]" + form + u"<script>go()</script>\r\n");
    EXPECT_EQ(control.RenderPage(&questionnaire, m_interview.get(), nullptr, {}, {}).Status, RenderStatus::NoPage);
    // The survey has a single question, so there is no entry 1 to make a page at.
    EXPECT_EQ(Bound(page, {{1, 1}})->RenderPage(&questionnaire, m_interview.get(), nullptr, {}, {}).Status,
              RenderStatus::NoPage);
}

TEST_F(DomRendering, APropertyRoutingReachesItsControlWhateverNumberThatGets)
{
    const CQuestion& first = m_survey.Open(u"First");
    const CQuestion& second = m_survey.Open(u"Second");
    PackageBuilder control = PackageBuilder::Control("C");
    control.Property("size", "number", "1")
        .Html("[{%= CurrentQMC.Var(\"size\").InnerTypeOf() %} {%= CurrentQMC.Var(\"size\") %}]");
    CDOMElement& page = Add(Type::Page, nullptr, &first);
    AddControl(page, first, control);
    AddControl(page, second, control);
    page.SetPageTemplateId(PackageBuilder::Page("P").Master("m").AddTo(m_survey.Get()).GetPortalId());
    // The expression is run, not pasted: 6 * 7 arrives as 42 and is still a number. It belongs to
    // second alone, so the control of first keeps its default 1.
    m_survey.Routing(RoutingType::SetQmxProperties, second).SetValueIfTrue(u"CurrentQMC.SetProperty(\"size\", 6 * 7)");
    Start();

    const CString html =
        Bound(page, {{1, 0}, {2, 1}})->RenderPage(&m_survey.Get(), m_interview.get(), nullptr, {}, {}).Html;
    EXPECT_TRUE(html.Contains(u"question-0\">[number 1]") && html.Contains(u"question-1\">[number 42]")) << html;
}

TEST_F(DomRendering, FindsTheEntriesAndTheLiveTriggersOfAPage)
{
    const CQuestion& named = m_survey.Open(u"Named");
    const CQuestion& elsewhere = m_survey.Open(u"Elsewhere");
    CQuestion& choice = m_survey.Single(u"Choice", {u"A"});
    m_survey.SemiOpen(choice, u"Other", u"Typed");
    choice.SetLongCaption(SurveyBuilder::kEnglish, u"??Named??");
    m_survey.Routing(RoutingType::Message, elsewhere).SetDuring(true);
    CDOMElement& page = Add(Type::Page, nullptr);
    Add(Type::Caption, &page, &choice).SetLiveCaption(true);
    AddControl(page, choice, PackageBuilder::Control("C").Property("other", "question", ""))
        .SetExtensionProperty(u"other", u"1");
    Start();

    const auto bound = Bound(page, {{choice.GetCodeQuestion(), 2}});
    std::set<int> entries;
    bound->FindEntryPositions(entries, *m_interview);
    // Entry 2 is the bound choice, 3 the typed answer that belongs to it, and 0 is Named, which
    // the control's question property points to by id 1. Elsewhere, at entry 1, is not on the
    // page.
    EXPECT_EQ(entries, (std::set{0, 2, 3}));
    std::set<int32_t> triggers;
    bound->FindLiveRoutingTriggers(triggers, m_interview.get(), {2, 3});
    // Named is a trigger because the live caption quotes its answer. Elsewhere has routing of its
    // own but no entry on this page, so it is left out.
    EXPECT_EQ(triggers, (std::set{named.GetCodeQuestion(), choice.GetCodeQuestion()}));
}

}  // namespace
}  // namespace velto
