#include <gtest/gtest.h>

#include <map>

#include "link/PortChoice.h"

using namespace korvel::link;

TEST(PortChoice, FromWantedPortUpwards) {
    struct Case {
        const char* name;
        int wanted;
        std::map<int, BindOutcome> refused;  // every other port binds
        bool bound;
        int port;
    };
    using B = BindOutcome;
    const Case cases[] = {
        {"free port is taken as is", 115, {}, true, 115},
        {"one-digit port becomes 111", 5, {}, true, 111},
        {"zero is one digit too", 0, {}, true, 111},
        {"ports in use are skipped", 115, {{115, B::InUse}, {116, B::InUse}}, true, 117},
        {"privileged port moves up by 10000", 115, {{115, B::NeedsPrivilege}}, true, 10115},
        {"in use after the privilege move",
         115,
         {{115, B::NeedsPrivilege}, {10115, B::InUse}},
         true,
         10116},
        {"other failure is reported", 2000, {{2000, B::Failed}}, false, 2000},
        {"running out of ports is reported", 65535, {{65535, B::InUse}}, false, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PortChoice r = choosePort(
            c.wanted,
            [&](int port) {
                auto it = c.refused.find(port);
                return it == c.refused.end() ? B::Bound : it->second;
            },
            [] { return std::string("boom"); });
        EXPECT_EQ(r.bound, c.bound);
        EXPECT_EQ(r.port, c.port);
        EXPECT_EQ(r.failure.empty(), c.bound);
    }
}
