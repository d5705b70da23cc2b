#pragma once
// Where the product web service is reached.
//
// Built in: the host kServiceHost, HTTPS at https://HOST and plain HTTP at
// http://HOST. `--service-url URL` replaces it:
//   - https://HOST[:PORT][/PREFIX]: HTTPS on HOST:PORT (443 by default), plain
//     HTTP on HOST port 80;
//   - http://HOST[:PORT][/PREFIX] (or no scheme): both on plain HTTP at
//     HOST:PORT (80 by default) — a service without TLS, as on a test bench.
// PREFIX (without its trailing "/") goes before every service path.
#include <optional>
#include <string>
#include <string_view>

namespace korvel::announce {

inline constexpr std::string_view kServiceHost = "korvel.example.com";

struct ServiceBase {
    std::string secure;  // base for the paths fetched over HTTPS
    std::string plain;   // base for the paths fetched over plain HTTP
};

// nullopt when the override names no host or an invalid port.
std::optional<ServiceBase> serviceBase(std::string_view serviceUrl);

// The two public-address endpoints of the service.
struct AddressEndpoints {
    std::string address;      // secure base + "/api/wanip.php"
    std::string addressPage;  // plain base + "/api/wanip_url.html"
};

AddressEndpoints addressEndpoints(const ServiceBase& base);

}  // namespace korvel::announce
