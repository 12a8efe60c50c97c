// The requests: what the host checks before the library sees them, and the answers that it makes itself.

#include "velto_host.h"

#include <iostream>

#include "platform/crypto.h"
#include "platform/encoding.h"
#include "web-server/server_codes.h"
#include "web_exchange.h"

namespace velto::host {
namespace {

// These names are looked for in two places: among the request's own parameters, and inside the
// packed "Parameters" value that carries the start parameters.
constexpr std::u16string_view kErrorPage = u"ErrorPage";
constexpr std::u16string_view kMoves[] = {u"FromStart", u"FromQuestion"};

// Compares without regard to case, so "goto" and "GoTo" pass the same checks.
bool IsAction(const CString& action, std::initializer_list<std::u16string_view> names)
{
    return std::any_of(names.begin(), names.end(),
                       [&](std::u16string_view name) { return EqualsNoCase(action, name); });
}

// Picks the form of a refusal, so that a page's script that expects JavaScript or JSON is not
// handed an HTML page. Any other action, an empty one included, gets HTML.
CHttpOutputVirtual::OutputFormat FormatOf(const CString& action)
{
    if (EqualsNoCase(action, u"EvaluateRouting") || EqualsNoCase(action, u"getChapters"))
        return CHttpOutputVirtual::OutputFormat::JavaScript;
    if (EqualsNoCase(action, u"DoLiveRouting"))
        return CHttpOutputVirtual::OutputFormat::Json;
    return CHttpOutputVirtual::OutputFormat::Html;
}

/// A page of the host's own, whose texts are escaped. The host speaks English whatever the interview's language.
CString HostPage(std::u16string_view title, std::u16string_view text)
{
    return u"<!DOCTYPE html>\r\n<html lang=\"en\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
           u"content=\"width=device-width, initial-scale=1\"><title>" +
           CHttpOutputVirtual::MakeHTMLProof(title) + u"</title></head>\r\n<body><main><h1>" +
           CHttpOutputVirtual::MakeHTMLProof(title) + u"</h1><p>" + CHttpOutputVirtual::MakeHTMLProof(text) +
           u"</p></main></body></html>\r\n";
}

/// Browsers ask for an icon beside every page. The surveys have none, and "no content", unlike "not found", is not
/// reported as an error in the browser's console at each page.
HttpResponse NoIcon()
{
    HttpResponse response(http::status::no_content, 11);
    SetFixedHeaders(response);
    // The age is in seconds: 86400 is 24 times 3600, so a browser may go without asking again for
    // a day.
    response.set(http::field::cache_control, "max-age=86400");
    return response;
}

// The start parameters travel through the identity page in this form: each replacement in turn, "%" first, and undone
// in the opposite order, "%" last, so that an escaped "&" inside a value stays in its value.
constexpr std::pair<std::u16string_view, std::u16string_view> kCarriedEscapes[] = {
    {u"%", u"%25"},  {u"=", u"%3D"}, {u"&", u"%26"}, {u"<", u"%3C"}, {u">", u"%3E"},  {u"'", u"%27"},
    {u"\"", u"%22"}, {u" ", u"%20"}, {u"+", u"%2B"}, {u":", u"%3A"}, {u"\\", u"%5C"}, {u"/", u"%2F"},
};

// Needs a base URL that contains "://". With the scheme "https" that mark is at 5, so the name
// starts at 8 and ends before a port's ":" or the path's "/". When neither follows, the rest of
// the text is the name.
std::string HostNameOf(const std::string& baseUrl)
{
    const size_t start = baseUrl.find("://") + 3;
    const size_t end = baseUrl.find_first_of("/:", start);
    return baseUrl.substr(start, end - start);
}

}  // namespace

// Set only while ServeAction runs an action on this thread, and null otherwise. It lets the
// library's callbacks, which receive no request state, report back to the request that caused
// them.
thread_local VeltoHost::RequestState* VeltoHost::t_request = nullptr;

// The settings are kept by reference, so they must outlive the host. The results database is
// handed the catalog, the files and the host itself; it is declared after the catalog and the
// files, so both exist when it is built.
VeltoHost::VeltoHost(const Settings& settings, const HostKeys& keys)
    : m_settings(settings),
      m_ticket(keys.secret),
      m_serverName(FromUtf8(HostNameOf(settings.baseUrl))),
      m_files(settings.data),
      m_results(settings, m_catalog, m_files, *this)
{
    m_staticFiles.AddRoot("scripts", {settings.scripts});
    m_staticFiles.AddRoot("Scripts", {settings.scripts});
    m_staticFiles.AddRoot("Resources", {settings.surveys / "Resources", settings.data / "resources"});
    // The library takes whole minutes, so the time is rounded up: 90 seconds become 2 minutes, and
    // 30 seconds become 1 rather than 0.
    CHttpMasqueSaisie::SetTimeout(
        static_cast<int>(std::chrono::ceil<std::chrono::minutes>(settings.idleTimeout).count()));
}

VeltoHost::~VeltoHost()
{
    // The results stop first, while the catalog, the files and the host that they were given are
    // still whole. The sweeper is joined before any member is destroyed, because its loop runs on
    // this object.
    m_results.Stop();
    CHttpMasqueSaisie::SetServer(nullptr);
    {
        // The flag changes under the lock that belongs to the condition, so that the sweeper
        // cannot test it, miss the notification and then go to sleep.
        const std::lock_guard lock(m_sweepLock);
        m_stopSweeping = true;
    }
    m_sweepWake.notify_all();
    // There is no thread to join when Open was not called or failed early, and joining one that
    // never started would throw.
    if (m_sweeper.joinable())
        m_sweeper.join();
}

bool VeltoHost::Open(std::string& error)
{
    // The steps run in order and stop at the first failure: the surveys are not loaded unless the
    // data folder's lock was obtained.
    if (!m_files.Lock(error) || !m_catalog.Load(*this, m_settings, error))
        return false;
    // Plain pointers, since the catalog goes on owning the surveys.
    std::vector<const HostSurvey*> surveys;
    for (const auto& survey : m_catalog.All())
        surveys.push_back(survey.get());
    if (!m_files.Open(surveys, error))
        return false;
    // The counts are rebuilt once the interview files are open, and before the library learns of
    // this host and the background threads start, so that none of these meets a quota that is only
    // partly counted.
    RebuildQuotaCounts();
    CHttpMasqueSaisie::SetServer(this);
    m_sweeper = std::thread([this] { SweepLoop(); });
    m_results.Start();
    return true;
}

HttpResponse VeltoHost::Serve(const HttpRequest& request, const std::string& peer)
{
    const std::string_view target = request.target();
    // The query is cut off before slashes are collapsed, so slashes inside parameter values stay
    // as they were. Without a "?" the whole target is the path.
    const std::string path = CollapseSlashes(target.substr(0, target.find('?')));
    if (path == "/" + ToUtf8(kExtensionPath)) {
        if (request.method() != http::verb::get && request.method() != http::verb::post) {
            HttpResponse refused = PlainResponse(http::status::method_not_allowed, "Only GET and POST are served.");
            refused.set(http::field::allow, "GET, POST");
            return refused;
        }
        return ServeAction(request, peer);
    }
    // Static files answer GET alone; any other method, like a path that no root holds, falls
    // through to "not found".
    if (request.method() == http::verb::get) {
        if (path == "/favicon.ico")
            return NoIcon();
        if (std::optional<HttpResponse> file = m_staticFiles.Serve(path))
            return std::move(*file);
    }
    return PlainResponse(http::status::not_found, "Not found.");
}

// Runs one library action in stages: screen the parameters, lock the interview that the request
// names, refuse what its state forbids, let the library answer, then settle which browser owns the
// session. The ownership facts are read before the action, because the action itself can lock the
// session or end the interview.
HttpResponse VeltoHost::ServeAction(const HttpRequest& http, const std::string& peer)
{
    bool forwarded = false;
    const CString client = ClientAddress(http, peer, forwarded);
    HostRequest request(http, client, forwarded, m_serverName);
    HostResponse response;
    // A reference, so the screening below edits the very parameters that the library reads later.
    CIsapiParameter& parameters = request.GetRequestParameters();
    const HostSurvey* survey = m_catalog.Find(parameters.Get(u"Survey"));
    ScreenParameters(parameters, survey);
    CString action = parameters.Get(u"Action");

    // An unknown survey name gives a null survey, and a GoTo for it is refused here too.
    if (EqualsNoCase(action, u"GoTo") && !(survey && survey->AllowsNavigation())) {
        response.SendResponse(OutputFormat::Html, HostPage(u"Not allowed", u"This survey is answered in its order."),
                              static_cast<int>(http::status::forbidden));
        return response.ToHttp();
    }

    // Held to the end of the request, so that nothing changes it between these checks and the library's work.
    CLockedMasqueVirtualPtr named;
    // For other actions nothing is opened, so `interview` is null and the checks and session steps
    // that depend on it are skipped.
    if (IsAction(action,
                 {u"DoInterview", u"GoTo", u"EvaluateRouting", u"DoLiveRouting", u"CommitScreen", u"SetIdentity"}))
        OpenNamedInterview(parameters, named);
    auto* interview = static_cast<HostInterview*>(named.Get().get());
    // The scripts of a page would change answers that an interview which has ended keeps. A completed interview is
    // not moved either; a move of one that a full quota stopped is answered by the library with the quota's page.
    const bool refused =
        interview && ((interview->HasEnded() && IsAction(action, {u"EvaluateRouting", u"DoLiveRouting"})) ||
                      (interview->IsCompleted() && IsAction(action, {u"GoTo"})));
    if (refused) {
        response.ShowGeneralError(FormatOf(action), ServerError::IncorrectParameter);
        return response.ToHttp();
    }
    // Kept from before the action, to compare with the state after it: a session that was free and
    // is locked afterwards was taken by this request.
    const bool ownsSession = interview && OwnsSession(request, *interview);
    const bool sessionWasFree = interview && !interview->IsSessionLocked();
    const bool endedBefore = interview && interview->HasEnded();
    // The page that waits for the redirect may show answers: a page made for the interview's browser goes only to
    // it, and one made for another browser never does. The one that is not to have it drops it, and is answered as
    // though none waited.
    if (interview && IsAction(action, {u"DoInterview"}) && interview->IsCachedForItsBrowser() != ownsSession)
        interview->ClearCachedScreen();

    // Lives on this stack frame, so the thread's pointer to it must be cleared before the function
    // returns.
    RequestState state;
    t_request = &state;
    if (interview)
        interview->SetAskedByItsRespondent(ownsSession);
    bool known = false;
    try {
        known = ExecuteAction(request, action, response, ownsSession);
    } catch (const std::exception& exception) {
        // The action counts as known and the half-made response is replaced by an empty one, so
        // the respondent gets the 500 answer below and neither "Unknown action" nor part of a
        // page.
        LogError(u"VeltoHost::ServeAction", u"%s failed: %s", {action, FromUtf8(exception.what())});
        known = true;
        response = HostResponse();
    }
    // The interview object outlives the request, so the mark is taken off after a failure as well;
    // otherwise it would still stand for the next browser that asks.
    if (interview)
        interview->SetAskedByItsRespondent(false);
    t_request = nullptr;
    // Waits until the action is over, because the end page is made before the interview is read
    // again from its file.
    for (const HostInterviewPtr& ended : state.endedWithoutSaving)
        KeepOnlyItsOutcome(ended);
    if (!known)
        return PlainResponse(http::status::bad_request, "Unknown action.");
    if (!response.HasAnswer())
        return PlainResponse(http::status::internal_server_error, "The request could not be answered.");

    bool itsBrowser = ownsSession;
    // A new interview belongs to the browser that started it. For an existing one, a browser
    // without the session can take it over only if the interview had not ended before this
    // request, so a late visitor does not become the owner of a finished one.
    if (state.created) {
        GiveSessionCookie(response, *state.created);
        state.created->SetCachedForItsBrowser(true);
    } else if (interview && !ownsSession && !endedBefore &&
               (interview->IsBlockMultipleSessions()
                    ? sessionWasFree && interview->IsSessionLocked()
                    : IsAction(action, {u"DoInterview", u"GoTo", u"CommitScreen", u"SetIdentity"}))) {
        // The browser that takes the interview up, or posts its page, becomes its browser: it is shown the final
        // page at the end. Where a second browser is paused, only the one that takes the free session does.
        interview->SetSessionOwner(NewSessionOwner());
        // The cookie is written from the owner value just set, so this must follow it. The cookie
        // of the browser that held the session before no longer matches.
        GiveSessionCookie(response, *interview);
        itsBrowser = true;
    }
    // Records for whom the waiting page was made, after any change of owner; the next DoInterview
    // compares its sender with this.
    if (interview && interview->HasCachedScreen())
        interview->SetCachedForItsBrowser(itsBrowser);
    return response.ToHttp();
}

CString VeltoHost::ClientAddress(const HttpRequest& http, const std::string& peer, bool& forwarded) const
{
    forwarded = false;
    const std::string_view header = http["X-Forwarded-For"];
    // A client can write this header itself, so it is believed only when the connection comes from
    // a configured proxy. Otherwise the peer is the client.
    if (header.empty() || !m_settings.trustedProxies.contains(peer))
        return FromUtf8(peer);
    // The proxy appends the address that it saw; anything before it came from the client.
    std::string_view last = header.substr(header.rfind(',') + 1);
    // For "a, b " the part after the last comma is " b ", which is trimmed to "b". A header
    // without a comma is taken whole.
    while (last.starts_with(' '))
        last.remove_prefix(1);
    while (last.ends_with(' '))
        last.remove_suffix(1);
    forwarded = true;
    return BytesAsText(last);
}

bool VeltoHost::IsConfiguredErrorPage(const CString& url) const
{
    return m_settings.errorPages.contains(ToUtf8(url));
}

// Removes parameters silently instead of refusing the request, so the interview still opens, only
// without the move or the error page. A null survey counts as one that allows no moves.
void VeltoHost::ScreenParameters(CIsapiParameter& parameters, const HostSurvey* survey) const
{
    CIsapiParameter::Map& values = parameters.GetMap();
    const bool navigable = survey && survey->AllowsNavigation();
    if (const auto page = values.find(CString(kErrorPage));
        page != values.end() && !IsConfiguredErrorPage(page->second))
        values.erase(page);
    if (!navigable) {
        for (const std::u16string_view move : kMoves)
            values.erase(CString(move));
    }
    if (const auto carried = values.find(u"Parameters"); carried != values.end())
        carried->second = ScreenCarriedParameters(carried->second, navigable);
}

// Undoes the escapes, drops the pieces that are not allowed and escapes the rest again. Where
// moves are not allowed, "FromStart=1&x=2" is cut to "x=2" and returned as "x%3D2".
CString VeltoHost::ScreenCarriedParameters(const CString& carried, bool navigable) const
{
    CString text = carried;
    // The order matters: a value's own "%26" is carried as "%2526" and comes back as "%26".
    // Undoing "%25" first would make "%26" and then a bare "&", which would split the value in
    // two.
    for (auto escape = std::rbegin(kCarriedEscapes); escape != std::rend(kCarriedEscapes); ++escape)
        text.Replace(escape->second, escape->first);

    CString kept;
    std::u16string_view rest = text;
    while (!rest.empty()) {
        const size_t ampersand = rest.find(u'&');
        const std::u16string_view piece = rest.substr(0, ampersand);
        rest = ampersand == std::u16string_view::npos ? std::u16string_view() : rest.substr(ampersand + 1);
        CIsapiParameter parsed(false);
        parsed.Parse(piece);
        CString name;
        CString value;
        // A piece that does not parse to exactly one parameter keeps an empty name, matches
        // nothing screened here and is passed on.
        if (parsed.GetCount() == 1)
            std::tie(name, value) = *parsed.GetMap().begin();
        const bool isMove = std::find(std::begin(kMoves), std::end(kMoves), name) != std::end(kMoves);
        if ((isMove && !navigable) || (name == kErrorPage && !IsConfiguredErrorPage(value)))
            continue;
        // The separator goes in front of each later kept piece, so a dropped first piece leaves no
        // leading "&".
        if (!kept.IsEmpty())
            kept += u'&';
        // The piece is added as it was written, not as parsed, so escapes within its value
        // survive.
        kept += piece;
    }
    // Forward order, "%" first; later it would escape the "%" signs that the other replacements
    // bring in.
    for (const auto& [plain, escaped] : kCarriedEscapes)
        kept.Replace(plain, escaped);
    return kept;
}

// Leaves the holder empty unless the survey is known, the ticket can be read and the interview
// opens as a created one. It reports no error: the action goes on without an interview, and the
// library answers it.
void VeltoHost::OpenNamedInterview(const CIsapiParameter& parameters, CLockedMasqueVirtualPtr& interview)
{
    int32_t surveyId = 0;
    int32_t number = 0;
    const CString& text = parameters.Get(u"Intvw");
    bool unused = false;
    if (!ParseSurveyId(parameters.Get(u"Survey"), &surveyId) || !ParseInterviewId(text, &number) ||
        !OpenMasque(surveyId, number, text, interview, unused, nullptr) || !interview.IsValid() ||
        !interview->IsCreated())
        interview.SetMasque(nullptr);
}

bool VeltoHost::OwnsSession(const HostRequest& request, const HostInterview& interview) const
{
    // The cookie's name contains the interview's seed, so one browser can hold the sessions of
    // several interviews side by side.
    const std::string cookie = request.GetCookie("velto-session-" + std::to_string(interview.GetSeed()));
    const std::string& owner = interview.GetSessionOwner();
    // An interview without an owner belongs to nobody. Without the test for empty, a request that
    // sends no cookie could match it.
    return !owner.empty() && SecretsEqual(AsBytes(cookie), AsBytes(owner));
}

void VeltoHost::GiveSessionCookie(HostResponse& response, const HostInterview& interview) const
{
    // Browsers do not send a "Secure" cookie back over plain HTTP, so the attribute is set only
    // when the base URL is HTTPS.
    const bool secure = m_settings.baseUrl.starts_with("https:");
    response.AddCookie("velto-session-" + std::to_string(interview.GetSeed()) + "=" + interview.GetSessionOwner() +
                       "; Path=/; HttpOnly; SameSite=Lax" + (secure ? "; Secure" : ""));
}

bool VeltoHost::GetQuestionnaireByName(const CString& name, CLockedHttpQuestionnairePtr& questionnaire, int& reason,
                                       bool)
{
    const HostSurvey* survey = m_catalog.Find(name);
    if (!survey) {
        reason = ServerError::QuestionnaireUnavailable;
        return false;
    }
    // The holder can point straight at the catalog's survey, which lives as long as the host.
    questionnaire.SetQuestionnaire(survey);
    return true;
}

bool VeltoHost::GetQuestionnaireById(int32_t surveyId, CLockedHttpQuestionnairePtr& questionnaire, int& reason)
{
    const HostSurvey* survey = m_catalog.Find(surveyId);
    if (!survey) {
        reason = ServerError::QuestionnaireUnavailable;
        return false;
    }
    questionnaire.SetQuestionnaire(survey);
    return true;
}

CString VeltoHost::GetBaseURL(CHttpInputVirtual&)
{
    return FromUtf8(m_settings.baseUrl);
}

// The text of a request is the survey's name, and the number comes from the catalog. On failure
// the output is left untouched.
bool VeltoHost::ParseSurveyId(const CString& text, int32_t* surveyId)
{
    const HostSurvey* survey = m_catalog.Find(text);
    if (survey)
        *surveyId = survey->GetHostId();
    return survey != nullptr;
}

// The text is a ticket that `m_ticket` must be able to read, not a bare number. The output is
// written only on success.
bool VeltoHost::ParseInterviewId(const CString& text, int32_t* interviewId)
{
    const std::optional<int32_t> number = m_ticket.Read(text);
    if (number)
        *interviewId = *number;
    return number.has_value();
}

void VeltoHost::ShowOfflinePage(CHttpInputVirtual&, CHttpOutputVirtual& response, const CHttpQuestionnaireVirtual&)
{
    response.SendResponse(OutputFormat::Html, HostPage(u"Closed", u"This survey is closed."),
                          static_cast<int>(http::status::service_unavailable));
}

void VeltoHost::ShowInterviewErrorPage(CHttpInputVirtual&, CHttpOutputVirtual& response,
                                       const CHttpQuestionnaireVirtual& questionnaire, int code,
                                       const WebInterviewPtr& interview, const CString& errorPage)
{
    AnswerInterviewError(response, questionnaire, code, interview, errorPage);
}

void VeltoHost::AnswerInterviewError(CHttpOutputVirtual& response, const CHttpQuestionnaireVirtual& questionnaire,
                                     int code, const WebInterviewPtr& interview, const CString& errorPage) const
{
    // The address is checked again at the point of redirecting, whatever route it took here, so
    // only a configured page can be a target. Anything else gets the host's own page.
    if (!errorPage.IsEmpty() && IsConfiguredErrorPage(errorPage)) {
        // The error page is told the seed rather than the interview's number, or an empty text
        // when there is no interview.
        const CString identifier = interview ? FromUtf8(std::to_string(interview->GetSeed())) : CString();
        response.RedirectToErrorPage(errorPage, UrlEncoded(questionnaire.GetSurveyName()), code, identifier);
        return;
    }
    response.SendResponse(OutputFormat::Html,
                          HostPage(u"Sorry", u"The interview cannot go on just now (error " +
                                                 FromUtf8(std::to_string(code)) + u"). Please try again later."),
                          static_cast<int>(http::status::internal_server_error));
}

void VeltoHost::LogError(const CString& context, std::u16string_view format,
                         std::initializer_list<FormatArgument> arguments)
{
    // The line is put together before the lock is taken, so threads wait for each other only while
    // writing, and their lines do not mix.
    const std::string line = ToUtf8(context + u": " + CString::FormatList(format, arguments));
    const std::lock_guard lock(m_logLock);
    std::cerr << "velto-host: " << line << std::endl;
}

}  // namespace velto::host
