#include "foundation/http_client.h"

#include <gmock/gmock.h>

#include <string>
#include <utility>

#include "support/loopback_http_server.h"
#include "support/printers.h"
#include "support/temporary_folder.h"

namespace velto {
namespace {

class HttpClient : public testing::Test {
protected:
    HttpClient()
    {
        m_client.SetHTTPStringResponseCallback(
            [](int status, const HttpHeaders& headers, const CString& body, void* user) {
                auto& test = *static_cast<HttpClient*>(user);
                test.m_status = status;
                test.m_headers = headers;
                test.m_body = body;
            },
            this);
    }

    static std::string Answer(const ReceivedHttpRequest& request)
    {
        if (request.target.starts_with("/to?"))
            return HttpResponseBytes(301, "moved", "Location: " + request.target.substr(4) + "\r\nX-First: 1\r\n");
        if (request.target == "/loop")
            return HttpResponseBytes(302, "", "Location: /loop\r\n");
        if (request.target == "/chunked")
            return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nX-Note:  a: b \r\nConnection: close\r\n\r\n"
                   "3\r\nabc\r\n2\r\nde\r\n0\r\nX-Trailer: 1\r\n\r\n";
        if (request.method == "HEAD")
            return "HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: close\r\n\r\n";
        return HttpResponseBytes(request.target == "/missing" ? 404 : 200, request.body);
    }

    /// True when the query failed and the callback was told that nothing arrived.
    bool Refused(bool result) { return !result && std::exchange(m_status, 0) == CHTTPClient::kNoResponse; }

    CLoopbackHttpServer m_server{Answer};
    CHTTPClient m_client;
    int m_status = 0;
    HttpHeaders m_headers;
    CString m_body;
};

TEST_F(HttpClient, SendsUtf8AndCarriesNothingOverToTheNextQuery)
{
    ASSERT_TRUE(m_client.Query(u"PUT", m_server.Url(), HttpHeaders{{u"X-Token", u"t 1"}}, CString(u"é€")));
    EXPECT_EQ(m_body, u"é€");
    ASSERT_TRUE(m_client.Query(m_server.Url(u"/missing")));
    EXPECT_EQ(m_status, 404);

    const auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[0].method, "PUT");
    EXPECT_EQ(requests[0].body, "\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(requests[0].Header("X-Token"), "t 1");
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].Header("X-Token") + requests[1].body, "");
}

TEST_F(HttpClient, GivesTheLastResponseOfARedirectWithItsWholeBody)
{
    ASSERT_TRUE(m_client.Query(m_server.Url(u"/to?/chunked")));
    EXPECT_EQ(m_status, 200);
    EXPECT_EQ(m_headers,
              (HttpHeaders{{u"Transfer-Encoding", u"chunked"}, {u"X-Note", u"a: b"}, {u"Connection", u"close"}}));
    EXPECT_EQ(m_body, u"abcde");
}

TEST_F(HttpClient, SendsBinaryBodiesAgainAfterARedirect)
{
    std::vector<char> sent(200000, '\xFF');
    sent[1] = '\0';
    std::vector<char> received;
    m_client.SetHTTPResponseCallback([](int, const HttpHeaders&, const std::vector<char>& body,
                                        void* user) { *static_cast<std::vector<char>*>(user) = body; },
                                     &received);
    ASSERT_TRUE(m_client.Query(u"POST", m_server.Url(u"/to?/echo"), {}, sent));
    EXPECT_TRUE(received == sent);
}

TEST_F(HttpClient, EndsOnAHeadRequestAndOnALoopOfRedirects)
{
    EXPECT_TRUE(m_client.Query(u"HEAD", m_server.Url(), {}, CString()));
    EXPECT_FALSE(m_client.Query(m_server.Url(u"/loop")));
}

TEST_F(HttpClient, SendsNothingThatCouldAddLinesOrLeaveHttp)
{
    const TemporaryFolder folder;
    const CString file = u"file://" + folder.Write(u"secret", "secret");
    EXPECT_TRUE(Refused(m_client.Query(file)));
    EXPECT_TRUE(Refused(m_client.Query(m_server.Url(), HttpHeaders{{u"X-A", u"1\nX-B: 2"}})));
    EXPECT_TRUE(Refused(m_client.Query(m_server.Url(), HttpHeaders{{CString(u"X\0A", 3), u"1"}})));
    EXPECT_TRUE(Refused(m_client.Query(u"GET / HTTP/1.1\r", m_server.Url())));
    // Without a scheme the client speaks TLS, which this server does not.
    EXPECT_TRUE(Refused(m_client.Query(m_server.Url().Mid(7))));
    EXPECT_THAT(m_server.Requests(), testing::IsEmpty());

    EXPECT_FALSE(m_client.Query(m_server.Url(u"/to?" + file)));
    EXPECT_NE(m_body, u"secret");
}

}  // namespace
}  // namespace velto
