#include "foundation/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/encoding.h"

namespace velto {

namespace {

constexpr const char* kAllowedSchemes = "http,https";

/// libcurl's options and answers take its own integer type, which is 64 bits here. Values cross into it only at
/// the calls, and come back as 32-bit numbers.
using CurlInteger = long;

/// libcurl would otherwise follow a loop of redirects for ever.
constexpr CurlInteger kMostRedirects = 30;

/// libcurl's global state must not be released while a handle exists, on any thread.
struct GlobalState {
    std::mutex mutex;
    int liveHandles = 0;
    bool releaseWhenUnused = false;
};

GlobalState& TheGlobalState()
{
    static GlobalState state;
    return state;
}

void* NewHandle()
{
    GlobalState& state = TheGlobalState();
    const std::lock_guard lock(state.mutex);
    void* handle = curl_easy_init();
    if (!handle)
        throw std::bad_alloc();
    ++state.liveHandles;
    return handle;
}

void DeleteHandle(void* handle)
{
    curl_easy_cleanup(handle);
    GlobalState& state = TheGlobalState();
    const std::lock_guard lock(state.mutex);
    if (--state.liveHandles == 0 && std::exchange(state.releaseWhenUnused, false))
        curl_global_cleanup();
}

/// One request on an easy handle, and its response. The handle is back to its defaults afterwards.
class CTransfer {
public:
    explicit CTransfer(CURL* handle) : m_handle(handle) {}
    CTransfer(const CTransfer&) = delete;
    CTransfer& operator=(const CTransfer&) = delete;

    ~CTransfer()
    {
        curl_easy_reset(m_handle);
        curl_slist_free_all(m_requestHeaders);
    }

    bool SetCurrentRequestMethod(const CString& method)
    {
        if (BreaksHttpLine(method))
            return false;
        // The answer to HEAD announces a body that never comes.
        return Set(CURLOPT_CUSTOMREQUEST, ToWindows1252(method).c_str()) &&
               (method != u"HEAD" || Set(CURLOPT_NOBODY, 1L));
    }

    bool SetCurrentRequestHeaders(const HttpHeaders& headers)
    {
        for (const auto& [name, value] : headers) {
            const CString line = name + u':' + value;
            if (BreaksHttpLine(line))
                return false;
            curl_slist* longer = curl_slist_append(m_requestHeaders, ToWindows1252(line).c_str());
            if (!longer)
                return false;
            m_requestHeaders = longer;
        }
        return Set(CURLOPT_HTTPHEADER, m_requestHeaders);
    }

    bool SetCurrentRequestBody(std::string_view body)
    {
        m_requestBody = body;
        return Set(CURLOPT_READFUNCTION, OnRead) && Set(CURLOPT_READDATA, this) && Set(CURLOPT_SEEKFUNCTION, OnSeek) &&
               Set(CURLOPT_SEEKDATA, this) && Set(CURLOPT_UPLOAD, 1L) &&
               Set(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }

    bool Run(const CString& url)
    {
        return !BreaksHttpLine(url) && SetResponseCallbacks() && Set(CURLOPT_URL, ToWindows1252(url).c_str()) &&
               Set(CURLOPT_DEFAULT_PROTOCOL, "https") && Set(CURLOPT_PROTOCOLS_STR, kAllowedSchemes) &&
               Set(CURLOPT_REDIR_PROTOCOLS_STR, kAllowedSchemes) && Set(CURLOPT_FOLLOWLOCATION, 1L) &&
               Set(CURLOPT_MAXREDIRS, kMostRedirects) && Set(CURLOPT_NOSIGNAL, 1L) &&
               curl_easy_perform(m_handle) == CURLE_OK;
    }

    int Status() const { return m_status; }
    const HttpHeaders& Headers() const { return m_headers; }
    const std::vector<char>& Body() const { return m_body; }

private:
    enum class HeaderState { AwaitingStatusLine, ReadingHeaders, HeadersEnded };

    template <class Value>
    bool Set(CURLoption option, Value value)
    {
        return curl_easy_setopt(m_handle, option, value) == CURLE_OK;
    }

    bool SetResponseCallbacks()
    {
        return Set(CURLOPT_HEADERFUNCTION, Receive<&CTransfer::TakeHeaderLine>) && Set(CURLOPT_HEADERDATA, this) &&
               Set(CURLOPT_WRITEFUNCTION, Receive<&CTransfer::TakeBodyBytes>) && Set(CURLOPT_WRITEDATA, this);
    }

    void TakeHeaderLine(std::string_view line)
    {
        if (m_state != HeaderState::ReadingHeaders) {
            // Any other line after the headers is the trailer of a chunked body.
            if (m_state == HeaderState::AwaitingStatusLine || line.starts_with("HTTP/"))
                BeginResponse();
        } else if (line == "\r\n" || line == "\n") {
            m_state = HeaderState::HeadersEnded;
        } else {
            const CString text = FromWindows1252(line);
            const int colon = text.Find(u':');
            m_headers.emplace_back(text.Left(std::max(colon, 0)), Trimmed(text.Mid(colon + 1)));
        }
    }

    void BeginResponse()
    {
        CurlInteger status = CHTTPClient::kNoResponse;
        curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &status);
        // A server sends the status; keep a wild one inside the 32 bits that callers store.
        m_status = static_cast<int32_t>(
            std::clamp<CurlInteger>(status, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
        m_headers.clear();
        m_body.clear();
        m_state = HeaderState::ReadingHeaders;
    }

    void TakeBodyBytes(std::string_view bytes) { m_body.insert(m_body.end(), bytes.begin(), bytes.end()); }

    template <void (CTransfer::*take)(std::string_view)>
    static size_t Receive(char* bytes, size_t size, size_t count, void* transfer)
    {
        try {
            (static_cast<CTransfer*>(transfer)->*take)({bytes, size * count});
            return size * count;
        } catch (const std::bad_alloc&) {
            return 0;
        }
    }

    static size_t OnRead(char* buffer, size_t size, size_t count, void* context)
    {
        auto& transfer = *static_cast<CTransfer*>(context);
        const size_t copied = transfer.m_requestBody.copy(buffer, size * count, transfer.m_readPosition);
        transfer.m_readPosition += copied;
        return copied;
    }

    /// A redirect sends the body again from its start.
    static int OnSeek(void* context, curl_off_t offset, int origin)
    {
        auto& transfer = *static_cast<CTransfer*>(context);
        if (origin != SEEK_SET || static_cast<size_t>(offset) > transfer.m_requestBody.size())
            return CURL_SEEKFUNC_FAIL;
        transfer.m_readPosition = static_cast<size_t>(offset);
        return CURL_SEEKFUNC_OK;
    }

    CURL* m_handle;
    curl_slist* m_requestHeaders = nullptr;
    std::string_view m_requestBody;
    size_t m_readPosition = 0;

    HeaderState m_state = HeaderState::AwaitingStatusLine;
    int m_status = CHTTPClient::kNoResponse;
    HttpHeaders m_headers;
    std::vector<char> m_body;
};

}  // namespace

bool BreaksHttpLine(std::u16string_view text)
{
    return text.find_first_of(std::u16string_view(u"\r\n\0", 3)) != std::u16string_view::npos;
}

struct CHTTPClient::Request {
    const CString* method;  ///< Null for the default.
    const CString& url;
    const HttpHeaders& headers;
    std::optional<std::string_view> body;
};

CHTTPClient::CHTTPClient() : m_handle(NewHandle(), DeleteHandle) {}

void CHTTPClient::AcquireGlobalState()
{
    GlobalState& state = TheGlobalState();
    const std::lock_guard lock(state.mutex);
    // A release still waiting for a client leaves the state prepared.
    if (!std::exchange(state.releaseWhenUnused, false))
        curl_global_init(CURL_GLOBAL_ALL);
}

void CHTTPClient::ReleaseGlobalState()
{
    GlobalState& state = TheGlobalState();
    const std::lock_guard lock(state.mutex);
    if (state.liveHandles > 0)
        state.releaseWhenUnused = true;
    else
        curl_global_cleanup();
}

CHTTPClient::~CHTTPClient() = default;

void CHTTPClient::SetHTTPResponseCallback(ResponseCallback callback, void* user)
{
    m_responseCallback = callback;
    m_responseUser = user;
}

void CHTTPClient::SetHTTPStringResponseCallback(StringResponseCallback callback, void* user)
{
    m_stringCallback = callback;
    m_stringUser = user;
}

bool CHTTPClient::Query(const CString& url)
{
    return Query(url, HttpHeaders());
}

bool CHTTPClient::Query(const CString& method, const CString& url)
{
    return Query(method, url, HttpHeaders());
}

bool CHTTPClient::Query(const CString& url, const HttpHeaders& headers)
{
    return Perform({nullptr, url, headers, std::nullopt});
}

bool CHTTPClient::Query(const CString& method, const CString& url, const HttpHeaders& headers)
{
    return Perform({&method, url, headers, std::nullopt});
}

bool CHTTPClient::Query(const CString& method, const CString& url, const HttpHeaders& headers,
                        const std::vector<char>& body)
{
    return Perform({&method, url, headers, std::string_view(body.data(), body.size())});
}

bool CHTTPClient::Query(const CString& method, const CString& url, const HttpHeaders& headers, const CString& body)
{
    const std::string bytes = ToUtf8(body);
    return Perform({&method, url, headers, bytes});
}

bool CHTTPClient::Perform(const Request& request)
{
    CTransfer transfer(m_handle.get());
    // The method comes after the body, because switching the upload on also decides whether a response has a body.
    const bool succeeded = (!request.body || transfer.SetCurrentRequestBody(*request.body)) &&
                           (!request.method || transfer.SetCurrentRequestMethod(*request.method)) &&
                           transfer.SetCurrentRequestHeaders(request.headers) && transfer.Run(request.url);

    const std::vector<char>& body = transfer.Body();
    if (m_responseCallback)
        m_responseCallback(transfer.Status(), transfer.Headers(), body, m_responseUser);
    if (m_stringCallback)
        m_stringCallback(transfer.Status(), transfer.Headers(), FromUtf8({body.data(), body.size()}), m_stringUser);
    return succeeded;
}

}  // namespace velto
