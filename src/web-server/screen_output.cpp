// A screen as an HTML page, and the redirect after which a page is fetched, so that a refresh posts nothing twice.

#include <optional>

#include "model/rendered_package.h"
#include "platform/encoding.h"
#include "screens/dom_element.h"
#include "screens/ecran.h"
#include "web-pages/internet_options.h"
#include "web-server/exchange.h"

namespace velto {
namespace {

void AppendHiddenField(CString& form, std::u16string_view name, const FormatArgument& value)
{
    form.AppendFormat(u"\t<input type=\"hidden\" name=\"%s\" value=\"%s\" />\r\n", name, value);
}

/// The form tag, left open, and the fields that lead a post back to its interview.
CString OpenForm(const CString& url, const CHttpMasqueSaisie& interview, const CString& surveyValue,
                 const CString& interviewValue, const CString& qor)
{
    // A character that no legacy code page has makes old browsers post UTF-8.
    CString form = Formatted(u"<form name=\"FormVelto\" action=\"%s\" method=\"post\" accept-charset=\"UTF-8\">\r\n"
                             u"\t<input name=\"iehack\" type=\"hidden\" value=\"&#9760;\" />\r\n"
                             u"\t<input name=\"sessionToken\" type=\"hidden\" value=\"%s\" />\r\n",
                             url, FromUtf8(interview.GetSessionToken()));
    AppendHiddenField(form, u"Action", u"CommitScreen");
    AppendHiddenField(form, u"Survey", surveyValue);
    AppendHiddenField(form, u"Intvw", interviewValue);
    AppendHiddenField(form, u"Qor", qor);
    return form;
}

// Both give nothing when the page template fails.

std::optional<CString> RenderClassicScreen(CEcran& screen, CHttpMasqueSaisie& interview, const EntryErrorList& errors,
                                           const CString& form, const CIsapiParameter* previous)
{
    constexpr bool kLocal = false;
    constexpr bool kLive = true;
    const CQuestionnaire& questionnaire = *interview.GetQuestionnaire();
    // The screen is prepared first, and the previous entries are then laid over it.
    interview.PreparerEcran(&screen, true, false);
    if (previous)
        CInternetOptions::DisplayPreviousEntries(&screen, interview, *previous);
    CString page;
    // PrepareScreen returns true when it fails, the reverse of what the condition may suggest.
    if (questionnaire.GetInternetOptions().PrepareScreen(page, screen, questionnaire.GetScreenGroup(screen.GetGroup()),
                                                         errors, form, kLocal, kLive, questionnaire, &interview))
        return std::nullopt;
    return page;
}

std::optional<CString> RenderDOMPage(CDOMElement& page, CHttpMasqueSaisie& interview, const EntryErrorList& errors,
                                     const CString& form)
{
    // Rendering can move the active position, so it is noted here and put back before the result
    // is even looked at.
    const int current = interview.GetReponseActive();
    CMediaResource::RenderedQmp rendered = page.RenderPage(interview.GetQuestionnaire(), &interview, &errors, {}, form);
    interview.SetReponseActive(current);
    if (rendered.Status != RenderStatus::Success)
        return std::nullopt;
    // The text is a member of a local object, which a return would copy; the move avoids copying
    // the whole page.
    return std::move(rendered.Html);
}

}  // namespace

// Builds the form, renders the screen into it by the way that suits the questionnaire, and sends
// the page directly or through a redirect. The form is made first because both renderers take it
// as an input.
void CHttpMasqueServerVirtual::ShowScreen(CHttpInputVirtual& request, CHttpOutputVirtual& response,
                                          const WebInterviewPtr& interview, CEcranVirtual* screen,
                                          const EntryErrorList& errors, bool postRedirectGet,
                                          const CIsapiParameter* previous)
{
    interview->AddAttemptForScreen();
    // The token has to be set before OpenForm, which writes it into the form as a hidden field.
    interview->SetSessionToken();
    const CHttpQuestionnaireVirtual& questionnaire = interview->GetHttpQuestionnaire();
    const CString surveyValue = questionnaire.GetSurveyUrlValue();
    // OpenForm puts the value into an attribute as it stands, so it goes through this call first.
    // The same text serves AddScriptsToHtml further down.
    const CString interviewValue = CInternetOptions::RemoveCrossScriptAttackInValue(interview->GetPassword());
    CString form =
        OpenForm(ExtensionUrl(GetBaseURL(request), interview->GetDoInterviewQuery(request, response)), *interview,
                 surveyValue, interviewValue, m_qorCrypto.Encrypt(interview->GetRevisionIncrement()));
    AddFieldsToForm(form, *interview);
    // The post carries the position for which this page was made.
    AppendHiddenField(form, u"Position", interview->GetReponseActive());

    // The questionnaire's kind and the class of the screen have to agree. A null screen fails both
    // casts, and like a mismatch it ends the method without an answer, after the attempt has been
    // counted and the token set.
    const bool classic = !questionnaire.IsUsingDOMScreens();
    std::optional<CString> page;
    if (auto* classicScreen = dynamic_cast<CEcran*>(screen); classicScreen && classic)
        page = RenderClassicScreen(*classicScreen, *interview, errors, form, previous);
    else if (auto* domPage = dynamic_cast<CDOMElement*>(screen); domPage && !classic)
        page = RenderDOMPage(*domPage, *interview, errors, form);
    else
        return;
    // The previous entries serve one rendering only, and are cleared even if it failed.
    interview->SetPreviousEntries({});

    if (!page) {
        LogError(u"CHttpMasqueServerVirtual::ShowScreen", u"Cannot render QMP for interview (%s). Error: %s",
                 {interview->GetLogDescription(), interview->GetLastError()});
        return Exchange(*this, request, response, interview, OutputFormat::Html).AnswerError(ServerError::RenderFailed);
    }
    // Only classic pages get the scripts added here; a DOM page is sent as it was rendered.
    if (classic)
        AddScriptsToHtml(interview, *page, surveyValue, interviewValue);
    // With the redirect, the page is kept in the interview and the browser fetches it by a request
    // of its own; without it, the page is the direct answer to this request.
    if (postRedirectGet)
        PrepareMasqueCache(request, response, interview, *page);
    else
        response.ShowHTMLPage(*page);
}

void CHttpMasqueServerVirtual::PrepareMasqueCache(CHttpInputVirtual& request, CHttpOutputVirtual& response,
                                                  const WebInterviewPtr& interview, const CString& page)
{
    // The header is null when there is none, and an empty text is then stored with the page.
    const char* header = response.GetResponseHeader();
    // The page must be stored before the redirect goes out, since the browser may come for it at
    // once.
    interview->SetCachedScreen(page, header ? header : "");
    response.Redirect(ExtensionUrl(GetBaseURL(request), interview->GetDoInterviewQuery(request, response)));
}

}  // namespace velto
