// HTTP and HTTPS requests through libcurl.
#include <curl/curl.h>

#include <array>
#include <cstdlib>
#include <mutex>

#include "http/HeaderText.h"
#include "http/HttpFetch.h"
#include "http/UrlParts.h"

namespace korvel::http {
namespace {

constexpr size_t kHeaderLimit = 5000;
constexpr long kConnectTimeoutSeconds = 30;
constexpr long kRequestTimeoutSeconds = 60;

// Library set-up done once per process, plus the in-memory cookie store that
// requests share unless they manage their own cookies.
class CurlProcess {
public:
    CurlProcess() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        share_ = curl_share_init();
        if (share_) {
            curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &CurlProcess::lock);
            curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &CurlProcess::unlock);
            curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
            curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        }
    }
    CURLSH* share() const { return share_; }

private:
    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
        static_cast<CurlProcess*>(self)->locks_[data].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* self) {
        static_cast<CurlProcess*>(self)->locks_[data].unlock();
    }
    CURLSH* share_ = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks_;
};

CurlProcess& curlProcess() {
    // Never torn down: a lookup thread may still be inside a transfer when the program ends.
    static CurlProcess* process = new CurlProcess();
    return *process;
}

struct Transfer {
    std::string body;
    std::string headers;  // of the latest response only (redirects and proxy answers restart it)
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    // Returning less than offered ends the transfer as failed: a peer (or a
    // URL taken from an answer) cannot make us read without end.
    if (t->body.size() + size * count > kBodyLimit) return 0;
    t->body.append(data, size * count);
    return size * count;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) t->headers.clear();
    if (t->headers.size() <= kHeaderLimit)
        t->headers.append(line);  // past it they are dropped anyway
    return size * count;
}

// One header per line for the library; blank lines carry nothing. A bare
// "User-Agent:" would make the library drop the agent, so it is left out.
curl_slist* headerList(std::string_view text) {
    curl_slist* list = nullptr;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        start = end + 1;
        if (line.empty()) continue;
        std::string_view l(line);
        const size_t colon = l.find(':');
        const bool bareAgent =
            colon == 10 && containsNoCase(l.substr(0, colon), "User-Agent") &&
            l.substr(colon + 1).find_first_not_of(" \t") == std::string_view::npos;
        if (bareAgent) continue;
        if (curl_slist* next = curl_slist_append(list, line.c_str())) list = next;
    }
    return list;
}

const char* methodName(Method m) {
    switch (m) {
        case Method::Get:
            return "GET";
        case Method::Post:
            return "POST";
        case Method::Head:
            return "HEAD";
        case Method::Put:
            return "PUT";
        case Method::Options:
            return "OPTIONS";
        case Method::Delete:
            return "DELETE";
        case Method::Trace:
            return "TRACE";
        case Method::Connect:
            return "CONNECT";
    }
    return "GET";
}

// The header text of the request and, in `agent`, its user agent.
std::string headerTextFor(const HttpRequest& req, std::string& agent) {
    const std::string extra =
        req.normaliseHeaderNames ? normaliseHeaderNames(req.extraHeaders) : req.extraHeaders;
    agent = userAgentFor(extra);
    agent = agent.substr(0, agent.find_first_of("\r\n"));  // one header line, never more
    const bool post = req.method == Method::Post;
    std::string text = req.addDefaultHeaders ? withDefaultHeaders(extra, req.url, post) : extra;
    text = withCookies(text, req.cookies);
    // Headers the library would add of its own accord and the request did not ask for.
    if (!containsNoCase(text, "Expect:")) text += "\r\nExpect:";
    if (!post && !containsNoCase(text, "Content-Type:")) text += "\r\nContent-Type:";
    return text;
}

// GET and HEAD send no body; every other method sends `body` (which must
// outlive the transfer).
void applyMethod(CURL* curl, Method method, const std::string& body) {
    switch (method) {
        case Method::Get:
            curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
            return;
        case Method::Head:
            curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
            return;
        default:
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(body.size()));
            if (method != Method::Post)
                curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, methodName(method));
            return;
    }
}

}  // namespace

HttpResponse request(const HttpRequest& req) {
    HttpResponse response;
    const CurlProcess& process = curlProcess();
    const UrlParts parts = parseUrl(req.url);
    if (parts.host.empty() || parts.port == 0) return response;

    CURL* curl = curl_easy_init();
    if (!curl) return response;

    std::string agent;
    curl_slist* headers = headerList(headerTextFor(req, agent));

    const std::string url = transferUrl(parts);
    const std::string& body = req.byteBody.empty() ? req.bodyText : req.byteBody;
    Transfer transfer;

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kRequestTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, req.noRedirect ? 0L : 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 30L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const char* caFile = std::getenv("KORVEL_CA_FILE");
    if (caFile && *caFile) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile);

    // An empty proxy means a direct connection, whatever the environment says.
    curl_easy_setopt(curl, CURLOPT_PROXY, req.proxy.c_str());
    if (!req.proxy.empty())
        curl_easy_setopt(curl, CURLOPT_PROXYTYPE,
                         req.socksProxy ? CURLPROXY_SOCKS5 : CURLPROXY_HTTP);

    if (!req.ownCookies && process.share()) {
        curl_easy_setopt(curl, CURLOPT_SHARE, process.share());
        curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    }

    applyMethod(curl, req.method, body);

    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);

    response.completed = curl_easy_perform(curl) == CURLE_OK;
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);

    response.body = std::move(transfer.body);
    std::string returned = returnedCookies(transfer.headers);
    response.cookies =
        req.ownCookies && req.mergeCookies ? mergeCookies(returned, req.cookies) : returned;
    if (transfer.headers.size() <= kHeaderLimit) response.headers = std::move(transfer.headers);
    return response;
}

}  // namespace korvel::http
