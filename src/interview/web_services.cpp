// The routings that call an HTTP service.

#include <algorithm>

#include "foundation/http_client.h"
#include "interview-script/masque_web_service_language.h"
#include "interview/masque_saisie.h"
#include "platform/encoding.h"
#include "platform/numbers.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"
#include "routing/script_dialect.h"

namespace velto {
namespace {

/// The interface type of a routing whose response is the answer of its target question. Any other runs a script.
constexpr int16_t kBodyIsAnswer = 0;

/// A response, read from its record. One that was restored from JSON may lack any part.
struct Response {
    explicit Response(const std::vector<std::string>& output)
        : status(output.empty() ? 0 : LeadingInt32(FromUtf8(output[0]))),
          body(output.size() < 2 ? CString() : FromUtf8(output[1]))
    {
        for (size_t name = 2; name + 1 < output.size(); name += 2)
            headers.emplace_back(FromUtf8(output[name]), FromUtf8(output[name + 1]));
    }

    bool IsSuccess() const { return status == 200 || status == 201; }

    int status;
    CString body;
    HttpHeaders headers;
};

HttpHeaders TranslateHeaders(const CMasqueSaisie& interview, const CFiltre& routing, int position)
{
    CStringArray names;
    CStringArray values;
    routing.GetWsHeaders(names, values);
    values.resize(names.size());

    HttpHeaders headers;
    for (size_t index = 0; index < names.size(); ++index) {
        CString name = interview.Translate(names[index], {.position = position});
        headers.emplace_back(std::move(name), interview.Translate(values[index], {.position = position}));
    }
    return headers;
}

bool CanBeSent(const CString& url, const HttpHeaders& headers)
{
    return !BreaksHttpLine(url) && std::ranges::none_of(headers, [](const auto& header) {
        return BreaksHttpLine(header.first) || BreaksHttpLine(header.second);
    });
}

}  // namespace

/// A request as it was sent, and where its response goes. It lives until the call returns.
struct CMasqueSaisie::WebServiceCall {
    CMasqueSaisie& interview;
    const CFiltre& routing;
    int position;
    const CString& url;
    const CString& body;
    const Headers& headers;
    CMasqueLanguageContext* cache;
    CMasqueAjaxImpact* impact;
};

void CMasqueSaisie::IntegrerQueryWebService(int position, const CFiltre& routing, bool /*skipOnly*/,
                                            CMasqueLanguageContext* cache, CMasqueAjaxImpact* impact)
{
    const CMixedText mixedUrl =
        TranslateMixed(CMixedText(routing.GetWsURL()), {.position = position, .target = TextTarget::Url});
    const CString url = mixedUrl.Escaped(TextTarget::Url);
    const CString body = Translate(routing.GetWsBody(), {.position = position});
    const Headers headers = TranslateHeaders(*this, routing, position);
    const CString surveyName = m_questionnaire->GetSurveyName();
    LogStartToWebServiceCall(surveyName, m_seed, url, routing.IsWsWait());

    if (CallTexts output; FindRunWebService(routing.GetWsMethod(), url, body, headers, output)) {
        LogResultToWebServiceCall(surveyName, m_seed, Response(output).status, u"[Cached]");
        RunWebServiceResult(routing, position, cache, impact, output);
    } else if (const CString refusal = mixedUrl.UrlRefusal(); !refusal.IsEmpty() || !CanBeSent(url, headers)) {
        // The reason stands where a response's body would, so that the log and the result script see it.
        WebServiceCall call{*this, routing, position, url, body, headers, cache, impact};
        QueryWebServiceCallBack(CHTTPClient::kNoResponse, {}, refusal, &call);
    } else if (routing.IsWsWait()) {
        RunSynchronousWebService(routing, position, url, body, headers, surveyName, cache, impact);
    } else {
        RunAsynchronousWebService(routing, position, url, body, headers, surveyName);
    }
}

void CMasqueSaisie::RunSynchronousWebService(const CFiltre& routing, int position, const CString& url,
                                             const CString& body, const Headers& headers, const CString& /*surveyName*/,
                                             CMasqueLanguageContext* cache, CMasqueAjaxImpact* impact)
{
    WebServiceCall call{*this, routing, position, url, body, headers, cache, impact};
    CHTTPClient client;
    client.SetHTTPStringResponseCallback(QueryWebServiceCallBack, &call);
    client.Query(routing.GetWsMethod(), url, headers, body);
}

void CMasqueSaisie::RunAsynchronousWebService(const CFiltre& routing, int position, const CString& url,
                                              const CString& body, const Headers& headers, const CString& surveyName)
{
    RunSynchronousWebService(routing, position, url, body, headers, surveyName, nullptr, nullptr);
}

void CMasqueSaisie::QueryWebServiceCallBack(int status, const Headers& responseHeaders, const CString& body,
                                            void* callContext)
{
    const WebServiceCall& call = *static_cast<const WebServiceCall*>(callContext);
    CMasqueSaisie& interview = call.interview;
    interview.LogResultToWebServiceCall(interview.m_questionnaire->GetSurveyName(), interview.m_seed, status, body);

    // A failure is kept too, so that a replay does not repeat a POST.
    const CallTexts output = MakeWebServiceOutput(status, responseHeaders, body);
    interview.AddWebService(call.routing.GetWsMethod(), call.url, call.body, call.headers, output);
    interview.RunWebServiceResult(call.routing, call.position, call.cache, call.impact, output);
}

CMasqueSaisie::CallTexts CMasqueSaisie::MakeWebServiceOutput(int status, const Headers& responseHeaders,
                                                             const CString& body)
{
    CallTexts output{std::to_string(status), ToUtf8(body)};
    for (const auto& [name, value] : responseHeaders)
        output.insert(output.end(), {ToUtf8(name), ToUtf8(value)});
    return output;
}

void CMasqueSaisie::RunWebServiceResult(const CFiltre& routing, int position, CMasqueLanguageContext* cache,
                                        CMasqueAjaxImpact* impact, const CallTexts& output)
{
    if (routing.GetWsInterfaceType() != kBodyIsAnswer)
        return RunWebServiceScript(routing, position, cache, impact, output);

    Response response(output);
    int target = -1;
    if (!response.IsSuccess() || !FindTargetResponseFromQuestionID(routing.GetCodeQuestionArrivee(), position, target))
        return;
    CTokenRunValue value;
    value.SetValue(std::move(response.body));
    SetQuestionValueFromToken(position, target, value, cache, impact);
}

void CMasqueSaisie::RunWebServiceScript(const CFiltre& routing, int position, CMasqueLanguageContext* cache,
                                        CMasqueAjaxImpact* impact, const CallTexts& output)
{
    Response response(output);
    const bool success = response.IsSuccess();
    const CPrecompiledScript* script = nullptr;
    const bool compiled = success ? routing.GetWebServiceCompiledStack(script, *m_questionnaire)
                                  : routing.GetWebServiceOnErrorCompiledStack(script, *m_questionnaire);
    if (!compiled) {
        ReportRoutingScriptFault(routing, success ? routing.GetValueIfTrue() : routing.GetValueIfFalse(),
                                 ScriptDialect::WebService, false);
        return;
    }
    if (success ? routing.IsDebugIfTrue() : routing.IsDebugIfFalse())
        SendRoutingDebugPoint(position, routing, success ? DebugBranch::IfTrue : DebugBranch::IfFalse);

    CMasqueWebServiceLanguage language(*this, position, routing.GetCodeFiltre(), cache, impact, response.status,
                                       std::move(response.headers), std::move(response.body));
    CTokenRunValue result;
    int error = 0;
    if (!language.Run(*script, result, error, 0))
        SendScriptRunTimeErrorToDebug({}, error);
}

}  // namespace velto
