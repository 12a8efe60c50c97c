/*
 * Hosts one survey and its interviews in memory, so that requests run through the web actions
 * without a server or files. A request is wrapped in an input and an output, the inherited
 * dispatcher executes its action, and the callbacks below look up, create and save interviews in a
 * map. The output gathers what was sent into a reply for the caller. The map and the log are
 * guarded by one lock, while an interview handed to an action is locked separately. Public
 * switches make the cache miss, saves fail or the quota full.
 */
#include "support/memory_host.h"

#include <stdexcept>

#include "foundation/static_tools.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/numbers.h"
#include "support/kept_pages.h"

namespace velto {
namespace {

constexpr int32_t kSurveyId = 7;
constexpr int kUnknownSurvey = 101;
constexpr const char16_t* kSurveyName = u"Demo";

class Survey : public CHttpQuestionnaireVirtual {
public:
    using CHttpQuestionnaireVirtual::CHttpQuestionnaireVirtual;

    CString GetSurveyUrlValue() const override { return m_name; }
    const CString& GetSurveyName() const override { return m_name; }

private:
    // A member, because GetSurveyName returns a reference to it.
    const CString m_name = kSurveyName;
};

class Interview : public CHttpMasqueSaisie {
public:
    using CHttpMasqueSaisie::CHttpMasqueSaisie;

    CString GetLogDescription() const override { return GetPassword(); }
    CString GetDoInterviewQuery(CHttpInputVirtual&, CHttpOutputVirtual&) const override
    {
        // The password is the interview number as text, set by CreateMasque, so interview 12 gives
        // "Intvw=12", which ParseInterviewId turns back into 12.
        return u"Action=DoInterview&Survey=Demo&Intvw=" + GetPassword();
    }
};

class Input : public CHttpInputVirtual {
public:
    explicit Input(const MemoryRequest& request) : m_request(request)
    {
        // The body comes first, so that its "Action" wins over that of the form's address.
        if (request.body.StartsWith(u"{"))
            m_body = request.body;
        else
            m_parameters.Parse(request.body);
        m_parameters.Parse(request.query);
    }

    CIsapiParameter& GetRequestParameters() override { return m_parameters; }
    CString GetClientAddress(bool&) override { return u"192.0.2.1"; }
    CString GetRequestHeader(const CString& name) override
    {
        const auto found = m_request.headers.find(name);
        return found == m_request.headers.end() ? CString() : found->second;
    }
    CString GetServerVariable(const CString& name) override { return name == u"URL" ? u"/ext.dll" : u"host"; }
    CString GetQueryString() override { return m_request.query; }

private:
    // Only a reference: the request must outlive this object, as it does within Send.
    const MemoryRequest& m_request;
    /// As velto-host parses them: answers as typed, with their angle brackets.
    CIsapiParameter m_parameters{false};
};

class Output final : public CHttpOutputVirtual {
public:
    void SetResponseHeader(const std::string&) override {}
    const char* GetResponseHeader() override { return nullptr; }
    void Redirect(const CString& url) override
    {
        // Counts pages and redirects alike, so that a request answered twice or not at all can be
        // told from a normal one.
        ++reply.answers;
        // Keeps only the query: "/ext.dll?Action=Go" becomes "Action=Go", ready to be the query of
        // the next request.
        reply.redirect = url.Mid(url.Find(u'?') + 1);
    }
    void SendResponse(OutputFormat format, const CString& body, int) override
    {
        ++reply.answers;
        reply.format = format;
        reply.body = body;
        if (format == OutputFormat::Html)
            KeepPage(body);
    }

    MemoryReply reply;
};

// Percent-encodes each UTF-8 byte other than an ASCII letter or digit: a blank becomes "%20" and
// "é" becomes "%C3%A9".
void AppendEncoded(CString& body, const CString& text)
{
    for (const char byte : ToUtf8(text)) {
        // The step through uint8_t matters where char is signed: the byte C3 would otherwise widen
        // to FFC3.
        const char16_t unit = static_cast<uint8_t>(byte);
        if (IsAsciiLetter(unit) || IsAsciiDigit(unit))
            body += unit;
        else
            body.AppendFormat(u"%%%02X", static_cast<int>(unit));
    }
}

}  // namespace

// Every field ends in "&", the last one too: a=1 and b="x y" give "a=1&b=x%20y&".
CString EncodeForm(const std::vector<std::pair<CString, CString>>& fields)
{
    CString body;
    for (const auto& [name, value] : fields) {
        AppendEncoded(body, name);
        body += u'=';
        AppendEncoded(body, value);
        body += u'&';
    }
    return body;
}

MemoryHost::MemoryHost(const CQuestionnaire& questionnaire) : m_survey(std::make_unique<Survey>(this))
{
    // The cast selects the assignment of the base class, so only the questionnaire is copied and
    // the web part of the survey stays as constructed. Preparation must follow, as it works on the
    // copied content.
    static_cast<CQuestionnaire&>(*m_survey) = questionnaire;
    m_survey->PrepareSurveyForCollection(true);
}

MemoryReply MemoryHost::Send(const MemoryRequest& request)
{
    Input input(request);
    Output output;
    CString action = input.GetRequestParameters().Get(u"Action");
    ExecuteAction(input, action, output, request.noPause);
    // A member of a local object is not moved implicitly on return, hence the explicit move.
    return std::move(output.reply);
}

MemoryReply MemoryHost::Follow(const MemoryRequest& request)
{
    MemoryReply reply = Send(request);
    // Follows redirects as a browser would, passing on just the query and the pause setting,
    // without the body or headers. A reply with other than one answer ends the chain, so the
    // caller gets to see it.
    while (reply.answers == 1 && !reply.redirect.IsEmpty())
        reply = Send({.query = reply.redirect, .noPause = request.noPause});
    return reply;
}

// Returns shared ownership, so the interview stays alive for the caller even if it is removed from
// the map meanwhile; null when the number is unknown.
WebInterviewPtr MemoryHost::GetInterview(int32_t number) const
{
    const std::lock_guard lock(m_lock);
    const auto found = m_interviews.find(number);
    return found == m_interviews.end() ? nullptr : found->second;
}

void MemoryHost::Forget(int32_t number)
{
    // Destroyed once the lock has been released.
    const WebInterviewPtr interview = GetInterview(number);
    const std::lock_guard lock(m_lock);
    m_interviews.erase(number);
}

// Replaces an interview by one read back from its saved bytes. The map changes only after both
// steps have succeeded; a failure throws and leaves the former one in place.
void MemoryHost::Reload(int32_t number)
{
    const WebInterviewPtr kept = GetInterview(number);
    CMemFile file;
    if (!kept || !kept->SaveToFile(file))
        throw std::runtime_error("the interview cannot be saved");
    const WebInterviewPtr read = CreateMasque(*m_survey, number, CreationKind::StartSurvey);
    CMemFile bytes(file.Detach());
    if (!read->ReadFromFile(bytes))
        throw std::runtime_error(ToUtf8(read->GetLastError()));
    const std::lock_guard lock(m_lock);
    // The former interview is still held by "kept", declared before the lock, so it is not
    // destroyed while the lock is held.
    m_interviews[number] = read;
}

CStringArray MemoryHost::GetLog() const
{
    const std::lock_guard lock(m_lock);
    return m_log;
}

bool MemoryHost::GetQuestionnaireByName(const CString& name, CLockedHttpQuestionnairePtr& questionnaire, int& reason,
                                        bool)
{
    // An unknown name becomes the id 0, which differs from the survey's 7, so it is refused in the
    // same way as an unknown id.
    return GetQuestionnaireById(name == kSurveyName ? kSurveyId : 0, questionnaire, reason);
}

bool MemoryHost::GetQuestionnaireById(int32_t surveyId, CLockedHttpQuestionnairePtr& questionnaire, int& reason)
{
    if (surveyId == kSurveyId)
        questionnaire.SetQuestionnaire(m_survey.get());
    else
        reason = kUnknownSurvey;
    return questionnaire.IsValid();
}

bool MemoryHost::ParseSurveyId(const CString& text, int32_t* surveyId)
{
    *surveyId = kSurveyId;
    return text == kSurveyName;
}

bool MemoryHost::ParseInterviewId(const CString& text, int32_t* interviewId)
{
    return CStaticTools::EstLong(text, *interviewId);
}

// The new interview is not in the map yet: SaveMasque enters it when called with "created" set.
WebInterviewPtr MemoryHost::CreateMasque(const CHttpQuestionnaireVirtual& questionnaire, int32_t number, CreationKind)
{
    auto interview = std::make_shared<Interview>(&questionnaire, number);
    interview->SetPassword(IntegerText(number));
    return interview;
}

bool MemoryHost::HandOut(int32_t number, CLockedMasqueVirtualPtr& interview) const
{
    interview.SetMasque(GetInterview(number));
    // Waits without limit for another request to release the interview. GetInterview has given
    // back the lock of the map by then, so the wait does not block access to other interviews.
    return interview.Lock(u"MemoryHost", __LINE__, CHttpMasqueSaisie::kWaitForever);
}

bool MemoryHost::FindMasqueInCache(int32_t, int32_t interviewId, CLockedMasqueVirtualPtr& interview, CString*, bool)
{
    // A cold cache reports a miss even for a known interview; LoadMasque then still finds it, in
    // the same map.
    return !cacheIsCold && HandOut(interviewId, interview);
}

bool MemoryHost::LoadMasque(const CHttpQuestionnaireVirtual*, int32_t interviewId, const CString&,
                            CLockedMasqueVirtualPtr& interview, CString*, bool*)
{
    return HandOut(interviewId, interview);
}

bool MemoryHost::SaveMasque(const WebInterviewPtr& interview, bool created)
{
    if (savesFail) {
        // Taken for a format, this text would contain a conversion, "% f", so it must be passed on
        // as plain text.
        interview->SetLastError(u"Disk 100% full");
        return false;
    }
    if (created) {
        const std::lock_guard lock(m_lock);
        // The seed serves as the key, so it must equal the number by which GetInterview searches.
        // Later saves store nothing, as the map shares the object that the actions change.
        m_interviews[interview->GetSeed()] = interview;
    }
    return true;
}

void MemoryHost::OnInterviewNotInCache(CHttpInputVirtual& request, CHttpOutputVirtual& response, int32_t surveyId,
                                       int32_t interviewId, CString)
{
    CLockedMasqueVirtualPtr interview;
    // The interview is opened by its ids and the restart runs while this function holds it; if it
    // cannot be opened, a page says so.
    if (bool unused = false; OpenMasque(surveyId, interviewId, {}, interview, unused, nullptr))
        OnRestartAfterShortInactivity(request, response, interview, true);
    else
        response.ShowHTMLPage(u"No such interview");
}

void MemoryHost::ShowOfflinePage(CHttpInputVirtual&, CHttpOutputVirtual& response, const CHttpQuestionnaireVirtual&)
{
    response.ShowHTMLPage(u"Off line");
}

void MemoryHost::ShowInterviewErrorPage(CHttpInputVirtual&, CHttpOutputVirtual& response,
                                        const CHttpQuestionnaireVirtual&, int code, const WebInterviewPtr&,
                                        const CString&)
{
    response.ShowHTMLPage(Formatted(u"Error %d", code));
}

void MemoryHost::LogError(const CString& context, std::u16string_view format,
                          std::initializer_list<FormatArgument> arguments)
{
    const std::lock_guard lock(m_lock);
    // The context is joined on after formatting, so a percent sign in it stays as it is.
    m_log.push_back(context + u": " + CString::FormatList(format, arguments));
}

bool MemoryHost::CheckQuota(const WebInterviewPtr&, CString& quotaText)
{
    // The text is set whether or not the quota is full; only the result decides, and true means
    // there is room.
    quotaText = u"Men";
    return !quotaIsFull;
}

}  // namespace velto
