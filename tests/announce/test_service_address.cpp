#include <gtest/gtest.h>

#include "announce/ServiceAddress.h"

using namespace korvel::announce;

namespace {

TEST(ServiceAddress, EndpointsOfTheBuiltInAndOverriddenService) {
    struct Case {
        const char* override;
        const char* address;
        const char* addressPage;
    };
    const Case cases[] = {
        {"", "https://korvel.example.com/api/wanip.php",
         "http://korvel.example.com/api/wanip_url.html"},
        {"https://svc.example.org", "https://svc.example.org/api/wanip.php",
         "http://svc.example.org/api/wanip_url.html"},
        {"HTTPS://Svc.Example.org:8443/Base/", "https://svc.example.org:8443/Base/api/wanip.php",
         "http://svc.example.org/Base/api/wanip_url.html"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/api/wanip.php",
         "http://127.0.0.1:8080/api/wanip_url.html"},
        {"127.0.0.1:9000/", "http://127.0.0.1:9000/api/wanip.php",
         "http://127.0.0.1:9000/api/wanip_url.html"},
        {"http://svc.example.org:80", "http://svc.example.org/api/wanip.php",
         "http://svc.example.org/api/wanip_url.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.override);
        const auto base = serviceBase(c.override);
        ASSERT_TRUE(base.has_value());
        const AddressEndpoints e = addressEndpoints(*base);
        EXPECT_EQ(e.address, c.address);
        EXPECT_EQ(e.addressPage, c.addressPage);
    }
}

TEST(ServiceAddress, RejectsOverridesWithoutHostOrWithBadPort) {
    EXPECT_FALSE(serviceBase("http:///path").has_value());
    EXPECT_FALSE(serviceBase("http://host:notaport").has_value());
    EXPECT_FALSE(serviceBase("https://host:0").has_value());
}

}  // namespace
