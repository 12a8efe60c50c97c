// The HTML of a DOM page.

#include <algorithm>

#include "interview/translate_context.h"
#include "model/question.h"
#include "model/rendered_package.h"
#include "questionnaire/questionnaire.h"
#include "screens/dom_element.h"
#include "web-pages/internet_options.h"
#include "web-pages/internet_page_state.h"

namespace velto {
namespace {

using Type = CDOMElement::Type;

// The numeric value of the type picks the name, so the table has to keep the order of the enum. A
// value outside the table gives Unknown instead of reading past its end.
std::u16string_view NameOf(Type type)
{
    constexpr std::u16string_view kNames[] = {u"Page",    u"Container", u"Question",
                                              u"Caption", u"Control",   u"MergingPage"};
    const auto index = static_cast<int32_t>(type);
    return IsValidIndex(kNames, index) ? kNames[index] : u"Unknown";
}

// Role "label" and entry 3 give "velto-question-label velto-question-3".
CString EntryClasses(std::u16string_view role, int entry)
{
    return Formatted(u"velto-question-%s velto-question-%d", role, entry);
}

/// The element's own entry or, when it has none, the interview's current one.
int EntryOf(const CDOMElement& element, const CMasqueSaisie* interview)
{
    // Without an interview there is no current entry to fall back on, so -1 stays -1.
    return element.GetPositionSaisie() == -1 && interview ? interview->GetReponseActive() : element.GetPositionSaisie();
}

}  // namespace

/// Writes the elements of one tree, in order, into one result.
class CDOMElement::Renderer {
public:
    /// The live captions are numbered before a merging page is sorted, as live routing finds them.
    Renderer(const CDOMElement& root, const CQuestionnaire& questionnaire, CMasqueSaisieErrorStoring* interview,
             const CInternetPageState& state, int& controlNumber, int& liveCaptionNumber, RenderedDOMElement& result)
        : m_questionnaire(questionnaire),
          m_interview(interview),
          m_state(state),
          m_controlNumber(controlNumber),
          m_liveCaptions(root.FindLiveCaptions()),
          m_firstLiveCaptionNumber(liveCaptionNumber),
          m_result(result)
    {
        // Moves the caller's counter past this tree at once. Starting from 1 with three live
        // captions, the tree takes 1 to 3 and the next one rendered with the same counter starts
        // at 4.
        liveCaptionNumber += static_cast<int>(m_liveCaptions.size());
    }

    // Chooses the form of one element by its type; blocks come back here for each child through
    // WriteChildren. Reachability is tested there and not here, so the root is written without
    // that test.
    void Write(CDOMElement& element)
    {
        const int entry = EntryOf(element, m_interview);
        // Stays null for an element without a known question, which the writers below have to
        // allow for.
        const CQuestion* question = nullptr;
        m_questionnaire.FindQuestionById(element.GetQuestionId(), question);
        switch (element.GetType()) {
        case Type::Page: return WriteBlock(element, question, entry, u"velto-page");
        case Type::Container: return WriteBlock(element, question, entry, u"velto-container");
        case Type::Question: return WriteBlock(element, question, entry, EntryClasses(u"container", entry));
        case Type::MergingPage:
            // Sorts the element's own list of children, so the new order outlasts this rendering.
            // The sort is stable: children that compare equal keep their order. Without an
            // interview the stored order is used.
            if (m_interview)
                std::ranges::stable_sort(element.m_children, SortByMasqueOrder);
            return WriteBlock(element, question, entry, u"velto-sub-page");
        case Type::Caption:
            // A caption that has a control id is drawn by that control instead of by its text.
            return element.GetControlId() == -1 ? WriteCaption(element, question, entry) : WriteControl(element, entry);
        case Type::Control:
            // The control of a chapter or of no known question writes nothing and uses up no
            // control number.
            if (question && !question->IsChapter())
                WriteControl(element, entry);
            return;
        }
    }

private:
    bool HasFailed() const { return m_result.Error != RenderStatus::Success; }

    /// What a routing of this very page has skipped is written, since live routing may bring it back.
    bool IsSkippedFromElsewhere(int entry) const
    {
        // An answer is needed to tell whether it was skipped, so without an interview or an entry
        // nothing counts as skipped.
        if (!m_interview || entry == -1)
            return false;
        const CReponse& answer = m_interview->GetReponse(entry);
        // A negative index means that the response which caused the skip is not among the entries
        // of this page. If entry 4 was skipped by entry 2 and the page holds 2 and 4, the block is
        // still written.
        return answer.EstTypeReponseSautee() && IndexOf(m_state.GetEntries(), answer.GetFilteringResponse()) < 0;
    }

    // With an interview the text is translated for HTML at the given entry; without one it goes
    // out as it stands.
    void WriteText(const CString& text, int entry, const CInternetPageState* state)
    {
        const TranslateContext context{.position = entry, .pageState = state, .target = TextTarget::Html};
        m_result.Html += m_interview ? m_interview->Translate(text, context) : text;
    }

    // The text before lands outside the div and AfterStart just inside it. The last class is
    // appended without a space, so it has to bring its own, as the one from WriteCaption does.
    void Open(const CDOMElement& element, int entry, const CString& before, CString classes,
              std::u16string_view lastClass = {})
    {
        // The classes are passed by value, so the element's own can be added without changing the
        // caller's string.
        if (!element.GetClasses().IsEmpty())
            classes += u' ' + element.GetClasses();
        WriteText(before, entry, &m_state);
        m_result.Html.AppendFormat(u"\r\n<div data-velto-element=\"%ld\" data-velto-type=\"%s\" class=\"%s%s\">",
                                   element.GetId(), NameOf(element.GetType()), classes, lastClass);
        WriteText(element.GetAfterStart(), entry, &m_state);
    }

    // Mirrors Open: BeforeEnd goes inside the div and the text after it goes outside. Each
    // successful Open needs one Close with the same element and entry.
    void Close(const CDOMElement& element, int entry, const CString& after)
    {
        WriteText(element.GetBeforeEnd(), entry, &m_state);
        m_result.Html += u"\r\n</div>";
        WriteText(after, entry, &m_state);
    }

    void WriteBlock(CDOMElement& element, const CQuestion* question, int entry, const CString& classes)
    {
        // A loop shown as a table or a block skipped from another page leaves out its whole
        // subtree, not just its own div.
        if ((question && question->Is(LoopType::Table)) || IsSkippedFromElsewhere(entry))
            return;
        // A merged page adds its children straight to the page around it, with no div and none of
        // its own texts.
        if (element.IsPageMerged())
            return WriteChildren(element);

        const CInternetOptions& options = m_questionnaire.GetInternetOptions();
        // The survey's texts stand in for an empty text on the root alone. Nested blocks would
        // otherwise repeat them at every level.
        const auto ownOrSurveys = [&](const CString& own, const CString& surveys) {
            return own.IsEmpty() && !element.GetParent() ? surveys : own;
        };
        Open(element, entry, ownOrSurveys(element.GetBeforeStart(), options.GetBeforeContent()), classes);
        WriteChildren(element);
        // After a failure the div stays open here, and the loop over the children one level up
        // cuts the whole block away again.
        if (!HasFailed())
            Close(element, entry, ownOrSurveys(element.GetAfterEnd(), options.GetAfterContent()));
    }

    void WriteChildren(const CDOMElement& element)
    {
        for (CDOMElement* child : element.GetChildren()) {
            // Unreachable children are passed over before anything is written, so they use up no
            // control number.
            if (!child->IsReachable(m_questionnaire, true))
                continue;
            // A child that fails leaves none of its own texts behind.
            const int head = m_result.Head.GetLength();
            const int html = m_result.Html.GetLength();
            const int foot = m_result.Foot.GetLength();
            Write(*child);
            // Lengths taken before the child mark where to cut. The error stays in the result, so
            // each enclosing level stops in turn and later siblings are not written.
            if (HasFailed()) {
                m_result.Head.Truncate(head);
                m_result.Html.Truncate(html);
                m_result.Foot.Truncate(foot);
                return;
            }
        }
    }

    void WriteCaption(const CDOMElement& element, const CQuestion* question, int entry)
    {
        // Live caption number 2 at entry 4 gets the class " velto-live4_2", with the leading space
        // that Open expects.
        const CString liveClass =
            element.IsLiveCaption() ? Formatted(u" velto-live%d_%d", entry, LiveCaptionNumber(element)) : CString();
        const int32_t language = m_interview ? m_interview->GetLanguageId() : m_questionnaire.GetDefaultLanguageId();
        Open(element, entry, element.GetBeforeStart(), EntryClasses(u"label", entry), liveClass);
        // The question's long caption wins over the element's own caption. The page state is
        // passed as null for this text, unlike for the texts around it.
        WriteText(question ? question->GetLongCaption(language) : element.GetLanguageCaption(language), entry, nullptr);
        Close(element, entry, element.GetAfterEnd());
    }

    /// Live routing counts every live caption of the tree, written or not.
    int LiveCaptionNumber(const CDOMElement& caption) const
    {
        // The place in the tree's list is added to the tree's first number: with a first number of
        // 4, the third live caption gets 4 + 2 = 6.
        return m_firstLiveCaptionNumber +
               static_cast<int>(std::ranges::find(m_liveCaptions, &caption) - m_liveCaptions.begin());
    }

    // The div is opened before the control is rendered, so the control's HTML falls between the
    // element's own texts.
    void WriteControl(CDOMElement& element, int entry)
    {
        Open(element, entry, element.GetBeforeStart(), EntryClasses(u"control", entry));
        // The number is raised before the outcome is known, so a control that fails uses one up as
        // well.
        const CMediaResource::RenderedQmc control =
            element.RenderControl(&m_questionnaire, m_interview, m_state, m_result.Form, m_controlNumber++);
        // The outcome is copied before it is tested, so that the caller of Render gets the details
        // of a failure. Head, HTML and foot are added only on success.
        m_result.ErrorDetail = control.ErrorCode;
        m_result.Error = control.Status;
        m_result.ErrorMessage = control.ErrorMessage;
        if (HasFailed())
            return;
        m_result.Head += control.Head;
        m_result.Html += control.Html;
        m_result.Foot += control.Foot;
        Close(element, entry, element.GetAfterEnd());
    }

    const CQuestionnaire& m_questionnaire;
    CMasqueSaisieErrorStoring* m_interview;
    const CInternetPageState& m_state;
    // A reference to the caller's counter, so that the numbers run on from one tree to the next.
    int& m_controlNumber;
    // Points into the tree in the order it had when the renderer was made. Elements must not be
    // removed while the renderer is in use.
    const std::vector<const CDOMElement*> m_liveCaptions;
    const int m_firstLiveCaptionNumber;
    RenderedDOMElement& m_result;
};

// For a tree that stands alone: both counts start at 1 and are dropped afterwards. Trees that
// share one page need the other overload with common counters.
CDOMElement::RenderedDOMElement CDOMElement::Render(const CQuestionnaire* questionnaire,
                                                    CMasqueSaisieErrorStoring* interview,
                                                    const CInternetPageState& state, const CString& form)
{
    int controlNumber = 1;
    int liveCaptionNumber = 1;
    return Render(questionnaire, interview, state, form, controlNumber, liveCaptionNumber);
}

CDOMElement::RenderedDOMElement CDOMElement::Render(const CQuestionnaire* questionnaire,
                                                    CMasqueSaisieErrorStoring* interview,
                                                    const CInternetPageState& state, const CString& form,
                                                    int& controlNumber, int& liveCaptionNumber)
{
    RenderedDOMElement result;
    result.Form = form;
    // The renderer lives for this one statement and writes into the local result through a
    // reference.
    Renderer(*this, *questionnaire, interview, state, controlNumber, liveCaptionNumber, result).Write(*this);
    return result;
}

// Returns the status NoControl when the element shows no control or its resource cannot be found.
// In Render this counts as a failure and stops the page.
CMediaResource::RenderedQmc CDOMElement::RenderControl(const CQuestionnaire* questionnaire,
                                                       CMasqueSaisieErrorStoring* interview,
                                                       const CInternetPageState& state, const CString& outputName,
                                                       int controlNumber)
{
    const int resource = CanShowControl() ? GetControlResource(*questionnaire) : -1;
    if (resource == -1) {
        CMediaResource::RenderedQmc nothing;
        nothing.Status = RenderStatus::NoControl;
        return nothing;
    }
    return questionnaire->GetResource(resource).RenderQmcForQuestion(
        this, resource, questionnaire, interview, GetPositionSaisie(), outputName, nullptr, state, controlNumber);
}

// Tries the page's own template, then the questionnaire's, then the survey's. Elements that are
// not pages have none and give -1.
int CDOMElement::FindPageTemplate(const CQuestionnaire& questionnaire) const
{
    if (GetType() != Type::Page && GetType() != Type::MergingPage)
        return -1;
    // A merged page is shown inside its parent, so the parent's template applies.
    int resource = (IsPageMerged() ? m_parent : this)->GetQMPResource(questionnaire);
    if (resource == -1)
        resource = questionnaire.GetQMPResource();
    // The survey's template is looked up only while the index is still -1, and that call fills in
    // the index which is then returned.
    return resource != -1 || questionnaire.FindSurveyQmp(resource) ? resource : -1;
}

// The status NoPage tells the caller that no template was found at any level. The template gets
// this element and draws the page around it.
CMediaResource::RenderedQmp CDOMElement::RenderPage(const CQuestionnaire* questionnaire,
                                                    CMasqueSaisieErrorStoring* interview, const EntryErrorList* errors,
                                                    const CString& outputName, const CString& form)
{
    const int resource = FindPageTemplate(*questionnaire);
    if (resource == -1) {
        CMediaResource::RenderedQmp nothing;
        nothing.Status = RenderStatus::NoPage;
        return nothing;
    }
    return questionnaire->GetAdrResource(resource)->RenderQmpForQuestionWithDOMElements(
        this, questionnaire, interview, EntryOf(*this, interview), outputName, nullptr, errors, form);
}

// An element that can show a control handles itself and ends the branch; any other passes the call
// down to its reachable children.
void CDOMElement::RunSetQmxProperties(const CMasqueSaisie& interview, CInternetPageState& state,
                                      CMasqueLanguageContext& context, int iteration) const
{
    const CQuestionnaire& questionnaire = *interview.GetQuestionnaire();
    if (CanShowControl()) {
        // Without a QMC control there are no properties to set, yet the children are still not
        // visited.
        if (GetQMCControl(questionnaire))
            CElementVirtual::RunSetQmxProperties(interview, state, context, iteration);
        return;
    }
    for (const CDOMElement* child : m_children) {
        if (!child->IsReachable(questionnaire, false))
            continue;
        child->RunSetQmxProperties(interview, state, context, iteration);
        // Each reachable child of a merging page gets the next iteration. Starting at 0 with the
        // second of three children unreachable, the first gets 0 and the third gets 1. Under other
        // types all children share the same number.
        if (GetType() == Type::MergingPage)
            ++iteration;
    }
}

}  // namespace velto
