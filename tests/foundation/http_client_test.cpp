#include "foundation/http_client.h"

#include <gmock/gmock.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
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

/// A TLS server on loopback whose certificate no authority has signed. It takes one connection and keeps the reason
/// why its handshake failed.
class UntrustedTlsServer {
public:
    UntrustedTlsServer()
    {
        setenv("no_proxy", "127.0.0.1", 1);
        const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
        const std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), X509_free);
        X509_NAME* name = X509_get_subject_name(certificate.get());
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const uint8_t*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(certificate.get(), name);
        X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 3600);
        X509_set_pubkey(certificate.get(), key.get());
        X509_sign(certificate.get(), key.get(), EVP_sha256());
        SSL_CTX_use_certificate(m_context.get(), certificate.get());
        SSL_CTX_use_PrivateKey(m_context.get(), key.get());

        sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
        socklen_t size = sizeof address;
        bind(m_socket, reinterpret_cast<sockaddr*>(&address), size);
        listen(m_socket, 1);
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }

    ~UntrustedTlsServer()
    {
        shutdown(m_socket, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        close(m_socket);
    }

    CString Url() const { return Formatted(u"https://127.0.0.1:%d/", m_port); }

    /// OpenSSL's reason code; call it after the client has given up.
    int HandshakeFailure()
    {
        m_thread.join();
        return m_failure;
    }

private:
    void Serve()
    {
        const int connection = accept(m_socket, nullptr, nullptr);
        if (connection < 0)
            return;
        const std::unique_ptr<SSL, decltype(&SSL_free)> session(SSL_new(m_context.get()), SSL_free);
        SSL_set_fd(session.get(), connection);
        if (SSL_accept(session.get()) <= 0)
            m_failure = ERR_GET_REASON(ERR_get_error());
        close(connection);
    }

    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> m_context{SSL_CTX_new(TLS_server_method()), SSL_CTX_free};
    const int m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int m_port = 0;
    int m_failure = 0;
    std::thread m_thread;
};

TEST(HttpClientTls, RefusesACertificateThatNoAuthorityVouchesFor)
{
    UntrustedTlsServer server;
    CHTTPClient client;
    int status = 0;
    client.SetHTTPResponseCallback(
        [](int code, const HttpHeaders&, const std::vector<char>&, void* user) { *static_cast<int*>(user) = code; },
        &status);
    EXPECT_FALSE(client.Query(server.Url()));
    EXPECT_EQ(status, CHTTPClient::kNoResponse);
    EXPECT_EQ(server.HandshakeFailure(), SSL_R_TLSV1_ALERT_UNKNOWN_CA);
}

}  // namespace
}  // namespace velto
