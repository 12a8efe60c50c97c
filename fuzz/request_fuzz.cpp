// Sends the input to the web interview server as up to four requests, one after another, to a host that keeps its
// interviews in memory and has already started interview 1. Each request is three lines of the input: the query, the
// headers ("Name:value" pairs apart by tabs) and the body. The answers' redirects are followed a few times.
//
// No request but one that posts a page may take the interview past an entry that has never been answered, nor further
// than the posts of pages have taken it, and no interview ends complete with an entry still to ask: any of these
// aborts. Nor may a post take the interview past a later question to which a hidden field of the page gave a value, nor
// any request leave behind the interview a value that no committed page gave.
//
// A line that begins with "!" is no request but the host's settings for those that follow: "f" makes saves fail, "q"
// makes the quota full, "c" leaves the cache cold and "r" reads the interview back from its file before each request.
// As the first line it may also hold "p", which serves a survey of DOM pages in the place of one of classic screens.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "foundation/static_tools.h"
#include "platform/encoding.h"
#include "questionnaire/questionnaire.h"
#include "support/memory_host.h"
#include "support/standard_survey.h"
#include "support/survey_builder.h"
#include "web-server/http_masque_saisie.h"
#include "web-server/isapi_parameter.h"

namespace velto {
namespace {

constexpr int kMostRequests = 4;
constexpr int kMostRedirects = 3;

const CQuestionnaire& ScreenSurvey()
{
    static const std::unique_ptr<CQuestionnaire> survey = MakeStandardSurvey(10);
    return *survey;
}

/// A closed question with a semi-open response, a loop, a routing and a page for several questions.
std::unique_ptr<CQuestionnaire> BuildPageSurvey()
{
    SurveyBuilder survey;
    CQuestion& drink = survey.Single(u"Drink", {u"Tea", u"Coffee", u"Water"});
    survey.SemiOpen(drink, u"Other", u"DrinkOther");
    CQuestion& brands = survey.Multiple(u"Brands", {u"Alpha", u"Beta", u"Gamma"});
    survey.BeginLoop(u"Days", LoopType::Table, {u"Monday", u"Sunday"});
    CQuestion& cups = survey.Numeric(u"Cups", 0, 20);
    survey.End();
    CQuestion& why = survey.Open(u"Why");
    survey.Date(u"Since");
    survey.Routing(RoutingType::DoNotAsk, drink, Has(drink, {3}), &why);
    survey.Page({&brands, &cups});
    survey.Pages();
    survey.Prepare();
    return survey.Release();
}

const CQuestionnaire& PageSurvey()
{
    static const std::unique_ptr<CQuestionnaire> survey = BuildPageSurvey();
    return *survey;
}

/// Cuts the first line off `text`.
CString TakeLine(CString& text)
{
    const int end = text.Find(u'\n');
    const CString line = end < 0 ? text : text.Left(end);
    text = end < 0 ? CString() : text.Mid(end + 1);
    return line;
}

std::map<CString, CString> ReadHeaders(const CString& line)
{
    std::map<CString, CString> headers;
    for (int start = 0; start < line.GetLength();) {
        int end = line.Find(u'\t', start);
        if (end < 0)
            end = line.GetLength();
        const CString pair = line.Mid(start, end - start);
        const int colon = pair.Find(u':');
        if (colon > 0)
            headers[pair.Left(colon)] = pair.Mid(colon + 1);
        start = end + 1;
    }
    return headers;
}

/// The first entry never answered, or the entry count.
int FirstToAsk(const CMasqueSaisie& interview)
{
    for (int position = 0; position < interview.GetNbreReponse(); ++position) {
        if (interview.GetReponse(position).EstVisible() &&
            interview.GetReponse(position).GetTypeReponse() == EntryState::ToAsk)
            return position;
    }
    return interview.GetNbreReponse();
}

/// A page is posted by the form's commit or by the JSON exchange. The identity page that resumes the interview posts
/// none, whatever question it names. The request is read as the host reads it: the body's action before the address's,
/// since a body that commits the page may name another action further on, a body that is JSON holds no fields, and the
/// exchange is JSON when there is no action or the client accepts only JSON.
bool MayPostAPage(const MemoryRequest& request)
{
    CIsapiParameter parameters(false);
    if (!request.body.StartsWith(u"{"))
        parameters.Parse(request.body);
    parameters.Parse(request.query);
    const CString& action = parameters.Get(u"Action");
    const auto accept = request.headers.find(u"Accept");
    if (action.IsEmpty() || (accept != request.headers.end() && accept->second == u"application/json"))
        return true;
    return EqualsNoCase(action, u"CommitScreen") && parameters.Get(u"veltoidentity").IsEmpty();
}

/// How far the posts of pages have taken interview 1.
int g_furthest = -1;

void CheckWhereItStands(const MemoryHost& host, int reached, bool posted)
{
    const WebInterviewPtr interview = host.GetInterview();
    if (!interview)
        return;
    const int position = interview->GetReponseActive();
    if (!posted && (position > reached || position > g_furthest))
        __builtin_trap();
    if (posted)
        g_furthest = std::max(g_furthest, position);
    bool leftToAsk = false;
    for (int position = 0; position < interview->GetNbreReponse(); ++position)
        leftToAsk |= interview->IsStoppableOnPosition(position);
    if (interview->IsCompleted() && leftToAsk)
        __builtin_trap();
}

/// The last page that the host showed.
CString g_page;

/// The last entry whose field the page shows, or -1.
int LastEntryOf(const CString& page)
{
    int last = -1;
    for (int at = page.Find(u"name=\""); at >= 0; at = page.Find(u"name=\"", at + 1)) {
        const int start = at + 6;
        if (start >= page.GetLength() || CString(u"BCDLMOSTU").Find(page[start]) < 0)
            continue;
        int end = start + 1;
        while (end < page.GetLength() && page[end] >= u'0' && page[end] <= u'9')
            ++end;
        if (end > start + 1)
            last = std::max(last, static_cast<int>(CStaticTools::ToLong(page.Mid(start + 1, end - start - 1))));
    }
    return last;
}

/// The entries after the page that the request's hidden fields name and that held no answer before it.
std::vector<int> LaterEntriesNamed(const CMasqueSaisie& interview, const MemoryRequest& request, int lastOfPage)
{
    std::vector<int> entries;
    const CQuestionnaire& questionnaire = *interview.GetQuestionnaire();
    const CString text = u'&' + request.query + u'&' + request.body;
    for (int at = text.Find(u"&_"); at >= 0; at = text.Find(u"&_", at + 1)) {
        const int end = text.Find(u'=', at);
        int index = -1;
        if (end < 0 || !questionnaire.FindQuestionByShortcut(text.Mid(at + 2, end - at - 2), index, false))
            continue;
        const int entry = interview.TrouverCodeQuestion(questionnaire.GetQuestion(index).GetCodeQuestion(),
                                                        SearchDirection::Forward, lastOfPage + 1);
        if (entry > lastOfPage && interview.GetReponse(entry).GetTypeReponse() == EntryState::ToAsk)
            entries.push_back(entry);
    }
    return entries;
}

/// The visible entries to be asked again whose values no committed page gave.
std::vector<bool> UncommittedValues(const CMasqueSaisie& interview)
{
    std::vector<bool> marked(static_cast<size_t>(interview.GetNbreReponse()));
    for (int position = 0; position < interview.GetNbreReponse(); ++position) {
        const CReponse& entry = interview.GetReponse(position);
        marked[position] =
            entry.EstVisible() && entry.GetTypeReponse() == EntryState::AskAgain && entry.IsFromUncommittedPage();
    }
    return marked;
}

void Send(MemoryHost& host, const MemoryRequest& request)
{
    const WebInterviewPtr before = host.GetInterview();
    const int reached = before ? FirstToAsk(*before) : 0;
    const std::vector<bool> marked = before ? UncommittedValues(*before) : std::vector<bool>{};
    const std::vector<int> later =
        before ? LaterEntriesNamed(*before, request, std::max(LastEntryOf(g_page), before->GetReponseActive()))
               : std::vector<int>{};
    MemoryReply reply = host.Send(request);
    for (int redirect = 0; redirect < kMostRedirects && reply.answers == 1 && !reply.redirect.IsEmpty(); ++redirect)
        reply = host.Send({.query = reply.redirect, .noPause = true});
    if (reply.format == CHttpOutputVirtual::OutputFormat::Html)
        g_page = reply.body;
    CheckWhereItStands(host, reached, MayPostAPage(request));
    const WebInterviewPtr after = host.GetInterview();
    // No request leaves behind the interview a value that no committed page gave, where no page that the walk shows
    // would take it up.
    if (after && before) {
        const std::vector<bool> now = UncommittedValues(*after);
        const int behind = std::min(after->GetReponseActive(), static_cast<int>(std::min(now.size(), marked.size())));
        for (int position = 0; position < behind; ++position) {
            if (now[position] && !marked[position])
                __builtin_trap();
        }
    }
    for (const int entry : later) {
        if (!after || after->IsCompleted())
            break;
        const CReponse& held = after->GetReponse(entry);
        const EntryState state = held.GetTypeReponse();
        if (held.EstVisible() && (state == EntryState::Answered || state == EntryState::AskAgain) &&
            after->GetReponseActive() > entry)
            __builtin_trap();
    }
}

}  // namespace
}  // namespace velto

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace velto;
    CString text = FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    const bool pages = text.StartsWith(u"!") && text.Left(text.Find(u'\n')).Contains(u'p');
    MemoryHost host(pages ? PageSurvey() : ScreenSurvey());
    g_furthest = std::numeric_limits<int>::max();
    g_page = {};
    Send(host, {.query = u"Action=StartSurvey&Survey=Demo&veltoidentity=true", .noPause = true});
    g_furthest = host.GetInterview() ? host.GetInterview()->GetReponseActive() : -1;
    bool readBack = false;
    for (int i = 0; i < kMostRequests && !text.IsEmpty();) {
        const CString query = TakeLine(text);
        if (query.StartsWith(u"!")) {
            host.savesFail = query.Contains(u'f');
            host.quotaIsFull = query.Contains(u'q');
            host.cacheIsCold = query.Contains(u'c');
            readBack = query.Contains(u'r');
            continue;
        }
        if (readBack && host.GetInterview())
            host.Reload();
        MemoryRequest request{.query = query, .noPause = true};
        request.headers = ReadHeaders(TakeLine(text));
        request.body = TakeLine(text);
        Send(host, request);
        ++i;
    }
    return 0;
}
