// The page that asks a browser what it is, and the reading of its answer.

#include "web-server/browser_identity.h"

#include <iterator>

#include "foundation/static_tools.h"
#include "foundation/time_tools.h"
#include "model/language.h"
#include "platform/encoding.h"
#include "platform/numbers.h"
#include "web-pages/internet_options.h"
#include "web-server/exchange.h"

namespace velto {
namespace {

/// Without JavaScript, the refresh sends the request in the place of the form at once. With it, detection.js sends the
/// form, and when that script did not come the page's own script sends the request a second later: a timed refresh
/// would move on whatever the reader is doing. The page shows only its heading, the interview's message that it is
/// being retrieved, and a reader that speaks it needs its language, its title and its main region too.
constexpr std::u16string_view kIdentityPage =
    u"<!DOCTYPE HTML>\r\n<html%s>\r\n<head>\r\n<title>Velto for Web</title>\r\n"
    u"<noscript><meta http-equiv=\"refresh\" content=\"0; url=%s\"/></noscript>\r\n"
    u"</head>\r\n<body>\r\n<main>\r\n<h1>%s</h1>\r\n"
    u"<form method=\"post\" action=\"%scgi-bin/VeltoExt.dll?%s\">\r\n"
    u"<input type=\"hidden\" name=\"Action\" value=\"SetIdentity\" />\r\n"
    u"<input type=\"hidden\" name=\"Survey\" value=\"%s\" />\r\n"
    u"<input type=\"hidden\" name=\"Intvw\" value=\"%s\" />\r\n"
    u"<input type=\"hidden\" name=\"Parameters\" value=\"%s\" />\r\n"
    u"<input type=\"hidden\" name=\"veltoidentity\" id=\"identity\" />\r\n"
    u"<input type=\"hidden\" name=\"veltoresolution\" id=\"resolution\" />\r\n"
    u"<input type=\"hidden\" name=\"veltocapabilities\" id=\"capabilities\" />\r\n"
    u"<input type=\"hidden\" name=\"veltotime\" id=\"time\" />\r\n"
    u"</form>\r\n</main>\r\n"
    u"<script type=\"text/javascript\">\r\n"
    u"\t//get current date in ISO8601 format (date.toISOFormat returns UTC value - we need the local time)\r\n"
    u"\tvar date=new Date()\r\n"
    u"\tdocument.getElementById(\"time\").value = date.getFullYear() +\r\n"
    u"\t'-' + ('00' + (date.getMonth() + 1)).slice(-2) +\r\n"
    u"\t'-' + ('00' + date.getDate()).slice(-2) +\r\n"
    u"\t'T' + ('00' + date.getHours()).slice(-2) +\r\n"
    u"\t':' + ('00' + date.getMinutes()).slice(-2) +\r\n"
    u"\t':' + ('00' + date.getSeconds()).slice(-2);\r\n"
    u"\tsetTimeout(function () { if (!document.getElementById(\"identity\").value) location.replace('%s'); }, "
    u"1000);\r\n"
    u"</script>\r\n"
    u"<script type=\"text/javascript\" src=\"%sscripts/detection.js\"></script>\r\n"
    u"</body>\r\n</html>\r\n";

/// What makes a query safe inside an attribute and inside another query. "%" is escaped first and restored last.
constexpr struct {
    std::u16string_view plain;
    std::u16string_view escaped;
} kQueryEscapes[] = {
    {u"%", u"%25"},  {u"=", u"%3D"}, {u"&", u"%26"}, {u"<", u"%3C"}, {u">", u"%3E"},  {u"'", u"%27"},
    {u"\"", u"%22"}, {u" ", u"%20"}, {u"+", u"%2B"}, {u":", u"%3A"}, {u"\\", u"%5C"}, {u"/", u"%2F"},
};

CString PackQueryOf(const CString& url)
{
    const int mark = url.Find(u'?');
    CString query = mark < 0 ? CString() : url.Mid(mark + 1);
    for (const auto& escape : kQueryEscapes)
        query.Replace(escape.plain, escape.escaped);
    return query;
}

CString UnpackQuery(CString query)
{
    for (auto escape = std::rbegin(kQueryEscapes); escape != std::rend(kQueryEscapes); ++escape)
        query.Replace(escape->escaped, escape->plain);
    return query;
}

/// The lang attribute of the interview's language; none when its tag is unknown.
CString GetLanguageAttribute(const CHttpMasqueSaisie& interview)
{
    const CQuestionnaire& questionnaire = interview.GetHttpQuestionnaire();
    int index = -1;
    if (!questionnaire.FindLanguageById(interview.GetLanguageId(), index))
        return {};
    const std::string& tag = questionnaire.GetLanguage(index).GetIETFName();
    return tag.empty() ? CString() : Formatted(u" lang=\"%s\"", FromUtf8(tag));
}

/// In seconds. The machine's own when the browser's local time cannot be read.
int UtcOffsetOf(const CString& browserTime)
{
    const COleDateTime local = CStaticTools::ToDateTime(browserTime);
    if (!local.IsValid())
        return CTimeTools::GetCurrentUTCOffsetLocal();
    return TruncateTo((local - CTimeTools::GetCurrentTimeUTC()).GetTotalSeconds());
}

}  // namespace

void CHttpMasqueServerVirtual::ReadWebIdentity(CHttpInputVirtual& request, CHttpOutputVirtual& response,
                                               const WebInterviewPtr& interview, bool throughCache,
                                               const CString& fullUrl)
{
    const CString base = GetBaseURL(request);
    const CString survey = interview->GetHttpQuestionnaire().GetSurveyUrlValue();
    const CString& password = interview->GetPassword();
    const CString query = PackQueryOf(fullUrl);
    const CString withoutIdentity =
        Formatted(u"%scgi-bin/VeltoExt.dll?Action=SetIdentity&Survey=%s&Intvw=%s&Parameters=%s&veltoidentity=false",
                  base, survey, password, query);
    CString heading;
    interview->WriteMessage(MessageCode::RetrievingInterview, heading);
    const CString page = Formatted(kIdentityPage, GetLanguageAttribute(*interview), withoutIdentity, heading, base,
                                   interview->GetDoInterviewQuery(request, response), survey, password, query,
                                   CInternetOptions::FormatStringForXHTML(withoutIdentity, false), base);
    if (throughCache)
        PrepareMasqueCache(request, response, interview, page);
    else
        response.ShowHTMLPage(page);
}

CIsapiParameter UnpackStartParameters(const CIsapiParameter& posted)
{
    const CString& packed = posted.Get(u"Parameters");
    if (packed.IsEmpty())
        return posted;
    CIsapiParameter parameters;
    parameters.Parse(UnpackQuery(packed));
    for (const char16_t* name : {u"veltoidentity", u"veltoresolution", u"veltocapabilities", u"veltotime"})
        parameters.GetMap()[name] = posted.Get(name);
    return parameters;
}

bool StoreBrowserIdentity(const CIsapiParameter& parameters, CHttpMasqueSaisie& interview)
{
    const CString& identity = parameters.Get(u"veltoidentity");
    if (identity.IsEmpty()) {
        // g++ 12 takes the copy of a temporary text here for a read past the literal.
        static const CString kNoIdentity = u"false";
        interview.SetWebIdentity(kNoIdentity);
        return false;
    }
    interview.SetWebIdentity(identity);
    interview.SetWebResolution(parameters.Get(u"veltoresolution"));
    interview.SetWebCapabilities(parameters.Get(u"veltocapabilities"));
    interview.SetCurrentUTCOffset(UtcOffsetOf(parameters.Get(u"veltotime")));
    return true;
}

void StoreClientAddress(CHttpInputVirtual& request, CHttpMasqueSaisie& interview)
{
    bool loadBalancer = false;
    const CString address = request.GetClientAddress(loadBalancer);
    if (address.IsEmpty())
        return;
    interview.SetIPAddress(address);
    interview.SetLoadBalancer(loadBalancer);
}

CString FindBrowserName(const CString& userAgent)
{
    // Browsers also name those that they descend from, so the order matters.
    constexpr struct {
        std::u16string_view mark;
        std::u16string_view name;
    } kBrowsers[] = {
        {u"MSIE", u"Internet Explorer"}, {u"Edge", u"Edge"},     {u"Firefox", u"Firefox"},
        {u"Chrome", u"Chrome"},          {u"Safari", u"Safari"},
    };
    for (const auto& browser : kBrowsers) {
        if (userAgent.Contains(browser.mark))
            return browser.name;
    }
    return userAgent.Left(userAgent.Find(u'/'));
}

}  // namespace velto
