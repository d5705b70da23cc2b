#include "announce/ServiceAddress.h"

#include "http/UrlParts.h"

namespace korvel::announce {
namespace {

std::string hostPort(const http::UrlParts& p, int defaultPort) {
    return p.port == defaultPort ? p.host : p.host + ":" + std::to_string(p.port);
}

}  // namespace

std::optional<ServiceBase> serviceBase(std::string_view serviceUrl) {
    if (serviceUrl.empty()) {
        const std::string host(kServiceHost);
        return ServiceBase{"https://" + host, "http://" + host};
    }
    const http::UrlParts p = http::parseUrl(serviceUrl);
    if (p.host.empty() || p.port == 0) return std::nullopt;
    std::string prefix = p.path;
    while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
    if (p.secure)
        return ServiceBase{"https://" + hostPort(p, 443) + prefix, "http://" + p.host + prefix};
    const std::string plain = "http://" + hostPort(p, 80) + prefix;
    return ServiceBase{plain, plain};
}

AddressEndpoints addressEndpoints(const ServiceBase& base) {
    return {base.secure + "/api/wanip.php", base.plain + "/api/wanip_url.html"};
}

}  // namespace korvel::announce
