// List readers run in a child process: whatever the reader does, the caller
// gets a list or an error and lives on.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "check/BarcodeList.h"
#include "check/IsolatedRead.h"
#include "check/ListLimits.h"

namespace korvel::check {
namespace {

using namespace std::chrono_literals;

// Readers for the cases below; the child, a fork on POSIX systems and this
// program started again on Windows, knows them by name as the parent does.
BarcodeList wholeList(const std::filesystem::path& file) {
    BarcodeList l;
    l.ok = true;
    l.barcodes = {"000123", std::string("a\0b", 3), "", std::string(70000, 'x'),
                  file.filename().string()};
    return l;
}
BarcodeList errorList(const std::filesystem::path&) {
    return BarcodeList{false, {}, "broken file"};
}
BarcodeList crash(const std::filesystem::path&) { std::abort(); }
BarcodeList hang(const std::filesystem::path&) {
    std::this_thread::sleep_for(60s);
    return {};
}
const bool registered = [] {
    addListReader("test-whole", wholeList);
    addListReader("test-error", errorList);
    addListReader("test-crash", crash);
    addListReader("test-hang", hang);
    return true;
}();

TEST(IsolatedRead, TheChildsResultOrItsEndBecomesTheAnswer) {
    ASSERT_TRUE(registered);
    struct Case {
        const char* reader;
        bool ok;
        const char* errorPart;
    };
    const Case cases[] = {
        {"test-whole", true, ""},
        {"test-error", false, "broken file"},
        {"test-crash", false, "the reader stopped"},
        {"test-hang", false, tookTooLong().c_str()},
        {"no-such-reader", false, "no reader named no-such-reader"},
    };
    const std::filesystem::path file = "list.xls";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reader);
        const BarcodeList got = readIsolated(c.reader, file, {2s, uint64_t{64} << 20});
        EXPECT_EQ(got.ok, c.ok);
        EXPECT_NE(got.error.find(c.errorPart), std::string::npos) << got.error;
        if (c.ok) {
            EXPECT_EQ(got.barcodes, wholeList(file).barcodes);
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
