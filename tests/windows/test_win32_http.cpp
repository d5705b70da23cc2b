// fetchText through WinHTTP: a plain HTTP answer from a server in this test
// (the request as it arrives, the body converted to GBK), and an HTTPS server
// whose certificate Windows does not trust, which must give nothing.
#include <gtest/gtest.h>
#include <winsock2.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "http/HttpFetch.h"
#include "text/Gbk.h"

namespace {

// Answers one request on a loopback port with `response` and keeps what came.
class OneShotServer {
public:
    explicit OneShotServer(std::string response) : response_(std::move(response)) {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int len = sizeof addr;
        bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(listener_, 1);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~OneShotServer() {
        closesocket(listener_);
        thread_.join();
    }
    int port() const { return port_; }
    std::string request() {
        thread_.join();
        thread_ = std::thread([] {});
        return request_;
    }

private:
    void serve() {
        SOCKET s = accept(listener_, nullptr, nullptr);
        if (s == INVALID_SOCKET) return;
        DWORD wait = 5000;
        setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&wait), sizeof wait);
        char buffer[4096];
        while (request_.find("\r\n\r\n") == std::string::npos) {
            const int n = recv(s, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request_.append(buffer, static_cast<size_t>(n));
        }
        send(s, response_.data(), static_cast<int>(response_.size()), 0);
        shutdown(s, SD_BOTH);
        closesocket(s);
    }

    std::string response_;
    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    std::string request_;
    std::thread thread_;
};

}  // namespace

TEST(WinHttpFetch, GetsTheBodyAsGbkWithTheRequestHeaders) {
    const std::string body = "1.7|条码 ok";
    OneShotServer server("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                         "\r\nConnection: close\r\n\r\n" + body);
    const std::string url =
        "http://127.0.0.1:" + std::to_string(server.port()) + "/pc/newver.txt?a=1";
    EXPECT_EQ(korvel::http::fetchText(url), korvel::text::utf8ToGbk(body));
    const std::string request = server.request();
    EXPECT_EQ(request.rfind("GET /pc/newver.txt?a=1 HTTP/1.1\r\n", 0), 0u) << request;
    for (const char* header : {"User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)\r\n",
                               "Accept: */*\r\n", "Accept-Language: zh-cn\r\n"}) {
        EXPECT_NE(request.find(header), std::string::npos) << header << "\n" << request;
    }
}

TEST(WinHttpFetch, AnErrorStatusStillGivesItsBodyAndARefusedPortNothing) {
    OneShotServer server(
        "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\nConnection: close\r\n\r\ngone");
    EXPECT_EQ(korvel::http::fetchText("http://127.0.0.1:" + std::to_string(server.port()) + "/x"),
              "gone");
    EXPECT_EQ(korvel::http::fetchText("http://127.0.0.1:9/x"), "");
}

// scripts/test-windows serves HTTPS with a self-signed certificate that
// Windows does not trust, at KORVEL_TEST_UNTRUSTED_HTTPS ("https://127.0.0.1:PORT/").
TEST(WinHttpFetch, AnUntrustedCertificateGivesNothing) {
    const char* url = std::getenv("KORVEL_TEST_UNTRUSTED_HTTPS");
    if (!url || !*url) GTEST_SKIP() << "no HTTPS test server given";
    // The server is there (a plain connection works), so a failure below is the certificate's.
    const std::string text(url);
    const int port = std::atoi(text.substr(text.rfind(':') + 1).c_str());
    SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<u_short>(port));
    ASSERT_EQ(connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << url;
    closesocket(probe);

    korvel::http::HttpRequest request;
    request.url = url;
    const auto response = korvel::http::request(request);
    EXPECT_FALSE(response.completed);
    EXPECT_EQ(response.body, "");
    EXPECT_EQ(korvel::http::fetchText(url), "");
}
