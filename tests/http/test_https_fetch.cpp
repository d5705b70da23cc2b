#include <gtest/gtest.h>

#include <optional>

#include "http/FakeHttpServer.h"
#include "http/HttpFetch.h"
#include "http/TlsFixture.h"

using namespace korvel::http;
using namespace korvel::testsupport;

namespace {

class HttpsFetch : public ::testing::Test {
protected:
    static void SetUpTestSuite() { certs_ = new TestCertificates(); }
    static void TearDownTestSuite() {
        delete certs_;
        certs_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(certs_->ok()) << "openssl could not make the test certificates";
    }
    static TestCertificates* certs_;
};

TestCertificates* HttpsFetch::certs_ = nullptr;

TEST_F(HttpsFetch, TrustedTestAuthorityLetsTheFetchThrough) {
    TlsServerProcess server(certs_->serverCert(), certs_->serverKey(), "secure hello");
    ASSERT_NE(server.port(), 0);
    ScopedEnv ca("KORVEL_CA_FILE", certs_->caFile());
    EXPECT_EQ(fetchText(server.baseUrl() + "/api/wanip.php"), "secure hello");
    // The scheme may be written in capitals.
    EXPECT_EQ(fetchText("HTTPS://127.0.0.1:" + std::to_string(server.port()) + "/"),
              "secure hello");
}

TEST_F(HttpsFetch, UntrustedCertificatesGiveEmptyText) {
    struct CertCase {
        const char* name;
        std::string cert;
        std::string key;
        bool trustTestCa;
    };
    const CertCase cases[] = {
        {"self-signed", certs_->selfSignedCert(), certs_->selfSignedKey(), false},
        {"self-signed, test CA trusted", certs_->selfSignedCert(), certs_->selfSignedKey(), true},
        {"signed by an authority nobody trusts", certs_->serverCert(), certs_->serverKey(), false},
        {"trusted but for another host name", certs_->otherNameCert(), certs_->otherNameKey(),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TlsServerProcess server(c.cert, c.key, "must not arrive");
        ASSERT_NE(server.port(), 0);
        std::optional<ScopedEnv> ca;
        if (c.trustTestCa) ca.emplace("KORVEL_CA_FILE", certs_->caFile());
        EXPECT_EQ(fetchText(server.baseUrl() + "/"), "");
    }
}

}  // namespace

namespace {

TEST_F(HttpsFetch, PlainUrlRedirectedToHttpsIsFollowed) {
    TlsServerProcess secure(certs_->serverCert(), certs_->serverKey(), "moved to tls");
    ASSERT_NE(secure.port(), 0);
    FakeHttpServer plain([&](const SeenRequest&) {
        return FakeHttpServer::answer(301, "", "Location: " + secure.baseUrl() + "/\r\n");
    });
    ScopedEnv ca("KORVEL_CA_FILE", certs_->caFile());
    EXPECT_EQ(fetchText(plain.baseUrl() + "/old"), "moved to tls");
}

}  // namespace
