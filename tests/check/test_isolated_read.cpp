// List readers run in a child process: whatever the reader does, the caller
// gets a list or an error and lives on.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "check/BarcodeList.h"
#include "check/IsolatedRead.h"
#include "check/ListLimits.h"

namespace korvel::check {
namespace {

using namespace std::chrono_literals;

TEST(IsolatedRead, TheChildsResultOrItsEndBecomesTheAnswer) {
    struct Case {
        const char* name;
        std::function<BarcodeList()> read;
        bool ok;
        const char* errorPart;
    };
    const Case cases[] = {
        {"a list comes back whole",
         [] {
             BarcodeList l;
             l.ok = true;
             l.barcodes = {"000123", std::string("a\0b", 3), "", std::string(70000, 'x')};
             return l;
         },
         true, ""},
        {"an error comes back",
         [] {
             return BarcodeList{false, {}, "broken file"};
         },
         false, "broken file"},
        {"a crash is an error", []() -> BarcodeList { std::abort(); }, false, "signal"},
        {"a hang is cut off",
         []() -> BarcodeList {
             std::this_thread::sleep_for(60s);
             return {};
         },
         false, tookTooLong().c_str()},
        {"a reader that grows past its memory is refused",
         []() -> BarcodeList {
             std::vector<std::string> grown;
             for (;;) grown.emplace_back(size_t{1} << 20, 'x');
         },
         false, outOfMemory().c_str()},
        {"so is one that asks for it at once",
         []() -> BarcodeList {
             std::string huge(size_t{1} << 30, 'x');
             return {true, {huge.substr(0, 1)}, ""};
         },
         false, outOfMemory().c_str()},
    };
    for (const Case& c : cases) {
        const BarcodeList got = readIsolated(c.read, "list.xls", {2s, size_t{64} << 20});
        EXPECT_EQ(got.ok, c.ok) << c.name;
        EXPECT_NE(got.error.find(c.errorPart), std::string::npos) << c.name << ": " << got.error;
        if (c.ok) {
            const BarcodeList direct = c.read();
            EXPECT_EQ(got.barcodes, direct.barcodes) << c.name;
        }
    }
}

// A file on which freexl reads past a buffer of its own: an error, not a crash.
TEST(IsolatedRead, ADamagedXlsFileIsAnErrorNotACrash) {
    const BarcodeList got = readBarcodeList(std::filesystem::path(KORVEL_SOURCE_DIR) /
                                            "tests/check/data/damaged-iconv.xls");
    EXPECT_FALSE(got.ok);
    EXPECT_FALSE(got.error.empty());
}

}  // namespace
}  // namespace korvel::check
