// Sends the input to the web interview server as up to four requests, one after another, to a host that keeps its
// interviews in memory and has already started interview 1. Each request is three lines of the input: the query, the
// headers ("Name:value" pairs apart by tabs) and the body. The answers' redirects are followed a few times.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

#include "platform/encoding.h"
#include "questionnaire/questionnaire.h"
#include "support/memory_host.h"
#include "support/standard_survey.h"

namespace velto {
namespace {

constexpr int kMostRequests = 4;
constexpr int kMostRedirects = 3;

const CQuestionnaire& Survey()
{
    static const std::unique_ptr<CQuestionnaire> survey = MakeStandardSurvey(10);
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

void Send(MemoryHost& host, const MemoryRequest& request)
{
    MemoryReply reply = host.Send(request);
    for (int redirect = 0; redirect < kMostRedirects && reply.answers == 1 && !reply.redirect.IsEmpty(); ++redirect)
        reply = host.Send({.query = reply.redirect, .noPause = true});
}

}  // namespace
}  // namespace velto

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace velto;
    CString text = FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    MemoryHost host(Survey());
    Send(host, {.query = u"Action=StartSurvey&Survey=Demo&veltoidentity=true", .noPause = true});
    for (int i = 0; i < kMostRequests && !text.IsEmpty(); ++i) {
        MemoryRequest request{.query = TakeLine(text), .noPause = true};
        request.headers = ReadHeaders(TakeLine(text));
        request.body = TakeLine(text);
        Send(host, request);
    }
    return 0;
}
