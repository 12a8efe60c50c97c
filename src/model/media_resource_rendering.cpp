// Rendering the design package of a resource for a DOM page.

#include "design-packages/qmc_control.h"
#include "design-packages/qmx_page.h"
#include "interview-script/masque_language_context.h"
#include "interview/translate_context.h"
#include "model/rendered_package.h"
#include "questionnaire/questionnaire.h"
#include "screens/dom_element.h"
#include "web-pages/internet_options.h"
#include "web-pages/internet_page_state.h"
#include "web-pages/page_text.h"

namespace velto {
namespace {

// Without an action attribute, a browser posts the form back to the address of the page itself.
constexpr std::u16string_view kDefaultFormTag = u"<form method=\"post\">";
// A property defined this way is read-only, so later scripts on the page cannot reset it; the
// plain assignment serves browsers without defineProperty.
constexpr std::u16string_view kDesignPreviewScript =
    u"<script>if (\"function\" === typeof Object.defineProperty) {Object.defineProperty(window, \"isDesignPreview\", "
    u"{ value: true });}else {window.isDesignPreview = true;}</script>\r\n";

template <class Rendered>
Rendered Failure(int status)
{
    Rendered rendered;
    rendered.Status = status;
    return rendered;
}

// Builds a fresh result, so whatever the failed run had already written is not handed out. The
// package's own error number goes into ErrorCode, while Status only says that the run failed.
template <class Rendered>
Rendered RunFailure(QmcErrorType error, const CMasqueSaisieErrorStoring& interview)
{
    Rendered rendered = Failure<Rendered>(RenderStatus::RunFailed);
    rendered.ErrorCode = static_cast<int>(error);
    rendered.ErrorMessage.Format(u"Error %d while running content", error);
    rendered.Errors = interview.GetErrors();
    return rendered;
}

/// The survey's values, then the page's, then the caller's.
CQmxObject::PropertyMap TemplateProperties(const CInternetOptions& options, const CDOMElement& page,
                                           const CQmxObject::PropertyMap* overrides)
{
    // Works on a copy, so the survey's options keep their values. A later source wins by name:
    // with a=1 and b=2 so far, an override a=5 gives a=5 and b=2.
    CQmxObject::PropertyMap properties = options.GetQMPValues();
    page.ApplyOverriddenQmpProperties(properties);
    if (overrides) {
        for (const auto& [name, value] : *overrides)
            properties[name] = value;
    }
    return properties;
}

std::vector<int> EntriesOf(const CDOMElement& page, const CMasqueSaisie& interview)
{
    // The set yields each position once and in ascending order: 7, 3, 7 becomes 3, 7.
    std::set<int> entries;
    page.FindEntryPositions(entries, interview);
    return {entries.begin(), entries.end()};
}

void AppendThemeText(CString& html, std::u16string_view format, CInternetTheme::PropId id,
                     const CMasqueSaisie& interview, const CInternetPageState& state)
{
    // The text is translated for the interview's active response, not for the position that is
    // being rendered. An empty theme text adds nothing, not even an empty tag.
    const TranslateContext context{
        .position = interview.GetReponseActive(), .pageState = &state, .target = TextTarget::Html};
    if (const CString& text = state.GetTheme()->GetPropertyString(id); !text.IsEmpty())
        html.AppendFormat(format, interview.Translate(text, context));
}

}  // namespace

CMediaResource::RenderedQmc CMediaResource::RenderQmcForQuestion(
    CDOMElement* element, int resourceIndex, const CQuestionnaire* questionnaire, CMasqueSaisieErrorStoring* interview,
    int position, const CString& outputName, const std::map<CString, CString>* properties,
    const CInternetPageState& state, int elementValue) const
{
    if (!m_control)
        return Failure<RenderedQmc>(RenderStatus::NoControl);
    // Without an interview, the control runs on a blank one made for this call. The caller's
    // position is replaced by -1, and the call nests only once because the second pass has an
    // interview.
    if (!interview) {
        CMasqueSaisieErrorStoring blank(questionnaire);
        return RenderQmcForQuestion(element, resourceIndex, questionnaire, &blank, -1, outputName, properties, state,
                                    elementValue);
    }
    element->SetQmcIndex(elementValue);
    // The overrides go into a state built for this element, so the caller's state, which may serve
    // other elements too, is left alone. The index is set on the element first, because the new
    // state is built from that element.
    CInternetPageState ownState(state, element);
    ownState.ApplyOverridesOfEveryInstance();

    RenderedQmc rendered;
    bool defaultGeneration = false;
    const QmcErrorType error =
        CQmcControl::Run(m_control.get(), outputName, *interview, position, rendered.OutputName, rendered.Head,
                         rendered.Html, rendered.Foot, defaultGeneration, ownState);
    if (error != QmcErrorType::Success)
        return RunFailure<RenderedQmc>(error, *interview);
    rendered.Errors = interview->GetErrors();
    return rendered;
}

// Works in two stages: the template runs first and yields the master text with its head and foot,
// then the page's questions are rendered with the same state and filled into the master. A failure
// in either stage returns before the master is filled, so the result then has no Html.
CMediaResource::RenderedQmp CMediaResource::RenderQmpForQuestionWithDOMElements(
    CDOMElement* page, const CQuestionnaire* questionnaire, CMasqueSaisieErrorStoring* interview, int position,
    const CString& outputName, const std::map<CString, CString>* properties, const EntryErrorList* errors,
    const CString& formTag) const
{
    // The order matters: the interview is tested for null before it is asked for the position's
    // question. Unlike a control, a template gets no blank interview in its place.
    if (!m_page || !interview || !interview->GetQuestionParNroReponse(position))
        return Failure<RenderedQmp>(RenderStatus::NoPage);

    const CInternetOptions& options = questionnaire->GetInternetOptions();
    const CQmxObject::PropertyMap values = TemplateProperties(options, *page, properties);
    // A copy, so the page's overrides do not reach the theme of the whole survey.
    CInternetTheme theme = options.GetTheme();
    page->ApplyOverriddenTheme(theme);
    const std::vector<int> entries = EntriesOf(*page, *interview);
    // The state is given the addresses of the entries, theme and values, so these locals are
    // declared before it and must live as long as it is used.
    CInternetPageState state(errors, &entries, page, m_page.get(), &theme, &values, nullptr);
    CMasqueLanguageContext cache;
    page->RunSetQmxProperties(*interview, state, cache, 1);

    // Filled in by the run, and used as an index into the page's outputs only after both stages
    // have succeeded.
    int output = -1;
    CString head = page->IsDesignPreview() ? kDesignPreviewScript : std::u16string_view();
    CMixedText master;
    CString foot;
    const QmcErrorType error = m_page->Run(*interview, output, head, master, foot, outputName, state);
    // The theme's style follows what the head holds after the run and, through the joining below,
    // precedes the questions' head. The script takes the same place in the foot.
    AppendThemeText(head, u"<style>%s</style>\r\n", CInternetTheme::PropId::AdditionalCSS, *interview, state);
    AppendThemeText(foot, u"<script>%s</script>\r\n", CInternetTheme::PropId::AdditionalJavascript, *interview, state);
    if (error != QmcErrorType::Success)
        return RunFailure<RenderedQmp>(error, *interview);

    RenderedQmp rendered;
    rendered.Errors = interview->GetErrors();
    const CDOMElement::RenderedDOMElement questions = page->Render(questionnaire, interview, state, outputName);
    // Copied on success as well, so the caller finds the outcome of the questions' rendering in
    // these three fields either way.
    rendered.ErrorCode = questions.ErrorDetail;
    rendered.Status = questions.Error;
    rendered.ErrorMessage = questions.ErrorMessage;
    if (rendered.Status != RenderStatus::Success)
        return rendered;

    const CString form = formTag.IsEmpty() ? CString(kDefaultFormTag) : formTag;
    rendered.OutputName = m_page->GetOutput(output).GetID();
    rendered.Head = head + questions.Head;
    rendered.Foot = foot + questions.Foot;
    // The joined head and foot go into the master and also stay in the result as separate texts.
    // FormPart is filled by the same call.
    rendered.Html = CInternetOptions::FillMasterPage(master, rendered.Head, form, {Finished(questions.Html)},
                                                     rendered.Foot, &rendered.FormPart);
    return rendered;
}

}  // namespace velto
