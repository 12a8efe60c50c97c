// Making a new interview, and showing its first screen.

#include <optional>

#include "foundation/data_object.h"
#include "foundation/property_list.h"
#include "foundation/static_tools.h"
#include "foundation/time_tools.h"
#include "interview/entry_error.h"
#include "model/language.h"
#include "platform/encoding.h"
#include "web-pages/internet_options.h"
#include "web-server/browser_identity.h"
#include "web-server/exchange.h"

namespace velto {
namespace {

// Both formats log and lock under this name; the line numbers below tell them apart.
constexpr const char16_t* kCreateContext = u"CHttpMasqueServerVirtual::CreateNewInterview";
/// The lines by which hosts' logs tell the two ways of starting apart.
constexpr int32_t kFormLockLine = 1167;
constexpr int32_t kJsonLockLine = 2627;

/// The language that a start asks for: its id, its language tag or its abbreviation as the survey gives them, or one of
/// the two-letter prefixes that links have long used, which takes the last language whose abbreviation begins with it.
/// Nothing for a value that names none of the survey's languages.
std::optional<int32_t> FindLanguage(const CQuestionnaire& questionnaire, const CString& requested,
                                    const CString& prefix)
{
    const int count = questionnaire.GetLanguageCount();
    int32_t id = 0;
    // A value that reads as a number is compared with the ids alone, never with tags or
    // abbreviations.
    const bool numbered = CStaticTools::EstLong(requested, id);
    // The first match wins here, whereas the prefix search below runs backwards so that the last
    // one wins.
    for (int index = 0; index < count; ++index) {
        const CLanguage& language = questionnaire.GetLanguage(index);
        if (numbered ? static_cast<int32_t>(language.GetId()) == id
                     : EqualsNoCase(requested, FromUtf8(language.GetIETFName())) ||
                           EqualsNoCase(requested, language.GetAbbreviation()))
            return static_cast<int32_t>(language.GetId());
    }
    // Reached also when a requested value matched nothing, so the prefix is a second chance. With
    // the abbreviations ENG, FRA and ENU, the prefix EN takes ENU. An empty prefix skips the loop;
    // it would otherwise match every language.
    for (int index = count - 1; index >= 0 && !prefix.IsEmpty(); --index) {
        const CLanguage& language = questionnaire.GetLanguage(index);
        if (language.GetAbbreviation().StartsWith(prefix))
            return static_cast<int32_t>(language.GetId());
    }
    return std::nullopt;
}

/// A value from a request, fit for one line of the log.
CString ForLog(const CString& value)
{
    // The value is cut before it is checked, so at most 40 units are looked at. A carriage return
    // and line feed become two question marks and cannot start a new log line.
    constexpr int kLongest = 40;
    CString line = value.Left(kLongest);
    for (int index = 0; index < line.GetLength(); ++index) {
        if (line[index] < u' ')
            line.SetAt(index, u'?');
    }
    return line;
}

// Shared by both formats, after the check for a blocked interview. The screen group is evaluated
// here, so this must run before the active screen is looked for.
void PrepareFirstScreen(CHttpMasqueServerVirtual& server, const WebInterviewPtr& interview)
{
    server.UpdateInterviewQuota(interview, CQuotaConstants::InterviewQuotaType::AtStart);
    interview->EvaluateScreenGroup(0, nullptr);
    server.LogStartMessage(interview);
}

}  // namespace

/// The steps of a start in either format. A step that is false has answered the request.
class CHttpMasqueServerVirtual::InterviewStart : public Exchange {
public:
    // The caller's pointer may still be empty. The base class and m_made refer to the same
    // pointer, so what MakeObject assigns through m_made is at once visible as m_interview.
    InterviewStart(CHttpMasqueServerVirtual& server, CHttpInputVirtual& request, CHttpOutputVirtual& response,
                   const CHttpQuestionnaireVirtual& questionnaire, WebInterviewPtr& interview, OutputFormat format)
        : Exchange(server, request, response, interview, format), m_questionnaire(questionnaire), m_made(interview)
    {}

    /// Builds the entries and fills them from the request.
    /// `requestedLanguage` is what the request asked for, and `prefix` the two-letter prefix that it holds, if any; the
    /// survey's default language stands for nothing or for a value that names none of its languages, which is logged.
    bool Create(CreationKind kind, const CString& requestedLanguage, const CString& prefix)
    {
        // An interview that the caller already supplies is kept, and no new number is drawn for
        // it.
        if (!m_interview && !MakeObject(kind))
            return false;
        m_interview->VerifyPassword();
        std::optional<int32_t> found = FindLanguage(m_questionnaire, requestedLanguage, prefix);
        if (!found && !requestedLanguage.IsEmpty())
            m_server.LogError(kCreateContext,
                              u"Lang \"%s\" names no language of the survey; the interview takes its default language",
                              {ForLog(requestedLanguage)});
        // The language is set before the fields and entries are made, so that both steps find it
        // in place.
        const int32_t language = found.value_or(m_questionnaire.GetDefaultLanguageId());
        m_interview->SetLanguageId(language);
        m_interview->SetCurrentErrorLanguage(language);
        // The fields come first and the entries second; the && keeps entries from being built
        // after SetMasqueFields has failed.
        if (!m_server.SetMasqueFields(m_request, m_response, m_questionnaire, m_interview, kind) || !CreateEntries())
            return false;
        // The request's parameters are handed over only now, when the entries exist.
        m_importedData.SetFromMap(m_parameters.GetMap());
        m_interview->SetImportedDataWeb(m_importedData);
        return m_server.RequestPanelData(m_request, m_response, m_questionnaire, m_interview);
    }

    // Empty until Create has built the entries, so it is of use only after Create has succeeded.
    const CPropertyList& GetImportedData() const { return m_importedData; }

    /// The first save shows the interview to other requests, so it stays locked from here to the end of the start.
    bool LockAndSave(uint32_t wait, int32_t line)
    {
        // The holder is a member, so the lock outlasts this method and covers the first screen
        // too. The object must therefore live until the answer is sent.
        m_lock.SetMasque(m_interview);
        if (!m_lock.Lock(kCreateContext, line, wait)) {
            m_server.LogError(kCreateContext, u"(line %ld) Could not get lock for interview (%s) after %ld seconds.",
                              {line, m_interview->GetLogDescription(), CHttpMasqueSaisie::m_nLockTimeout_ms});
            return Abandon(ServerError::LockFailed);
        }
        if (!SaveAsCreated(kCreateContext))
            return false;
        // Cleared only after a successful save; from here on the flag stands for changes made
        // since then.
        m_interview->SetModified(false);
        return true;
    }

    void ShowFirstScreenInJson()
    {
        // This path reads no browser identity that could supply an offset, so both offsets are set
        // to zero.
        m_interview->SetCurrentUTCOffset(0);
        m_interview->SetStartTimeUTCOffset(0);
        m_interview->SetModified(true);
        StoreClientAddress(m_request, *m_interview);
        // True means that the refusal has already been sent.
        if (RefuseIfBlocked())
            return;
        PrepareFirstScreen(m_server, m_interview);
        const std::shared_ptr<CEcranVirtual> screen = FindScreen();
        // JSON answers a missing screen with an error, where the HTML start goes through
        // IsPastEndOfInterview and shows the final page.
        if (!screen)
            return AnswerError(ServerError::NoScreen);
        // The quota is checked first, then the interview is saved a second time, and only then is
        // the screen sent. A failure in either step has sent its own answer, so the screen must
        // not follow.
        if (VerifyQuota(m_interview->GetReponseActive()) &&
            SaveAsCreated(u"CHttpMasqueServerVirtual::CreateNewInterviewInJson"))
            AnswerScreen(screen.get(), {}, HeartBeatKind::FirstScreen);
    }

private:
    bool MakeObject(CreationKind kind)
    {
        const int32_t number = m_server.GetNewInterviewNumber();
        // Zero or a negative number means that the host gave none, and no object is made.
        if (number <= 0)
            return Abandon(ServerError::NoInterviewNumber);
        m_made = m_server.CreateMasque(m_questionnaire, number, kind);
        // Tests the pointer just assigned through m_made.
        if (!m_interview)
            return Abandon(ServerError::CreationFailed);
        m_interview->SetStartTime(CTimeTools::GetCurrentTimeLocal());
        return true;
    }

    bool CreateEntries()
    {
        // A failure ends the start before anything is saved.
        if (m_interview->Creer(m_interview->GetSeed(), 0, true))
            return true;
        if (m_format == OutputFormat::Html)
            m_server.LogError(kCreateContext, u"Cannot create interview (%s). Error: %s",
                              {m_interview->GetLogDescription(), m_interview->GetLastError()});
        return Abandon(ServerError::CreationFailed);
    }

    // A JSON start comes here twice, from LockAndSave and again before its first screen; the
    // context tells the two apart in the log.
    bool SaveAsCreated(const CString& logContext)
    {
        if (m_server.SaveMasque(m_interview, true))
            return true;
        m_server.LogError(logContext, u"Cannot save interview (%s). Error: %s",
                          {m_interview->GetLogDescription(), m_interview->GetLastError()});
        AnswerError(ServerError::SaveFailed);
        return false;
    }

    /// Answers with an error that names no interview.
    bool Abandon(ServerError::Code code)
    {
        // The null pointer stands for the interview. Only HTML can go to the ErrorPage that the
        // request names; JSON gets the bare code. The result is always false, so a step can return
        // it directly.
        if (m_format == OutputFormat::Html)
            m_server.ShowInterviewErrorPage(m_request, m_response, m_questionnaire, code, nullptr,
                                            m_parameters.Get(u"ErrorPage"));
        else
            m_response.ShowGeneralErrorInJson(code, {});
        return false;
    }

    // A reference, so the caller's holder must outlive this object. Both callers declare the
    // holder first, which destroys it last.
    const CHttpQuestionnaireVirtual& m_questionnaire;
    /// The caller's pointer, which m_interview reads.
    WebInterviewPtr& m_made;
    CPropertyList m_importedData;
    // Stays empty until LockAndSave, and releases the interview when this object is destroyed.
    CLockedMasqueVirtualPtr m_lock;
};

void CHttpMasqueServerVirtual::CreateNewInterview(CHttpInputVirtual& request, CHttpOutputVirtual& response,
                                                  const CString& surveyName, CreationKind kind,
                                                  WebInterviewPtr& interview)
{
    const CIsapiParameter& parameters = request.GetRequestParameters();
    CLockedHttpQuestionnairePtr questionnaire;
    if (int reason = 0; !GetQuestionnaireByName(surveyName, questionnaire, reason, false))
        return response.ShowErrorQuestionnaireUnavailable(surveyName, reason, parameters.Get(u"ErrorPage"),
                                                          parameters.Get(u"WVID"));
    if (!questionnaire->IsOnLine())
        return ShowOfflinePage(request, response, *questionnaire);
    // Tried before anything is created, so a respondent who is sent back to an earlier interview
    // uses up no new number. Other kinds of creation do not look at the cookie.
    if (kind == CreationKind::StartSurvey && IsRestartUsingCookie(request, response, surveyName, *questionnaire))
        return;

    InterviewStart start(*this, request, response, *questionnaire, interview, OutputFormat::Html);
    if (!start.Create(kind, parameters.Get(u"Lang"), FindLanguagePrefix(parameters)))
        return;
    LogCreateMessage(interview, start.GetImportedData());
    // The move comes before the first save, so the saved interview already stands at the question
    // asked for.
    if (const CString& question = parameters.Get(u"FromQuestion"); !question.IsEmpty())
        interview->MoveAsRespondentTo(question);
    // The wait for the lock is bounded here, while the JSON start waits without limit.
    if (!start.LockAndSave(CHttpMasqueSaisie::m_nInterviewLockTimout_ms, kFormLockLine))
        return;
    // Only the presence of the parameter counts, not its value. Without it the browser identity is
    // read first, and the first screen is not shown here.
    if (parameters.Contains(u"veltoidentity"))
        ShowFirstScreen(request, response, interview);
    else
        ReadWebIdentity(request, response, interview, true, parameters.Get(u"fullurl"));
}

void CHttpMasqueServerVirtual::CreateNewInterviewInJson(CHttpInputVirtual& request, CHttpOutputVirtual& response,
                                                        const CString& surveyName, CreationKind kind,
                                                        WebInterviewPtr& interview, const CDataObject& body)
{
    CLockedHttpQuestionnairePtr questionnaire;
    // A missing questionnaire and one that is offline get the same error, and the reason is
    // dropped. The holder is dereferenced only after the lookup has succeeded.
    if (int reason = 0; !GetQuestionnaireByName(surveyName, questionnaire, reason, false) || !questionnaire->IsOnLine())
        return response.ShowGeneralErrorInJson(ServerError::QuestionnaireUnavailable, {});

    InterviewStart start(*this, request, response, *questionnaire, interview, OutputFormat::Json);
    // Each step that is false has already answered, so the chain just stops.
    if (start.Create(kind, TextOfMember(body, u"lang"), FindLanguagePrefix(body)) &&
        start.LockAndSave(CHttpMasqueSaisie::kWaitForever, kJsonLockLine))
        start.ShowFirstScreenInJson();
}

void CHttpMasqueServerVirtual::ShowFirstScreen(CHttpInputVirtual& request, CHttpOutputVirtual& response,
                                               const WebInterviewPtr& interview)
{
    // The start takes the current offset only when the request brought a browser identity to
    // store; otherwise its offset and the revision stay as they were.
    if (StoreBrowserIdentity(request.GetRequestParameters(), *interview)) {
        interview->SetStartTimeUTCOffset(interview->GetCurrentUTCOffset());
        interview->IncrementRevision();
    }
    interview->SetModified(true);
    StoreClientAddress(request, *interview);
    Exchange exchange(*this, request, response, interview, OutputFormat::Html);
    if (exchange.RefuseIfBlocked())
        return;

    PrepareFirstScreen(*this, interview);
    std::shared_ptr<CEcranVirtual> screen;
    // Either condition means that the request is already answered, with a final page or a quota
    // stop. The order matters: the first call also fills `screen`, which is used below.
    if (IsPastEndOfInterview(request, response, interview, OutputFormat::Html, screen, true) ||
        !exchange.VerifyQuota(interview->GetReponseActive()))
        return;
    const CHttpQuestionnaireVirtual& questionnaire = interview->GetHttpQuestionnaire();
    // The cookie travels in the response's headers, so it must be set before the screen is sent.
    // An interview stopped above gets none here.
    if (questionnaire.GetInternetOptions().IsUseCookies())
        CreateCookie(response, questionnaire, interview);
    exchange.AnswerScreen(screen.get(), {}, HeartBeatKind::FirstScreen);
}

void CHttpMasqueServerVirtual::ShowErrorQuestionnaireUnavailable(CHttpInputVirtual& /*request*/,
                                                                 CHttpOutputVirtual& response,
                                                                 const CString& surveyName, int code,
                                                                 const CString& errorPage, const CString& identifier)
{
    // The name goes on unescaped, because the response escapes it itself.
    response.ShowErrorQuestionnaireUnavailable(surveyName, code, errorPage, identifier);
}

}  // namespace velto
