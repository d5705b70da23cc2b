// A list reader that takes more memory than it may is refused in the list's
// own words, and the caller lives on. Built where the system holds the child
// to its memory: Wine accepts a job's memory limit but does not keep it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "check/IsolatedRead.h"
#include "check/ListLimits.h"

namespace korvel::check {
namespace {

using namespace std::chrono_literals;

// Grows by a mebibyte at a time; stops at 2 GiB so a child left unchecked
// fails the case instead of filling the machine.
BarcodeList grow(const std::filesystem::path&) {
    std::vector<std::string> grown;
    while (grown.size() < 2048) grown.emplace_back(size_t{1} << 20, 'x');
    return {true, {"grew unchecked"}, ""};
}
BarcodeList askAtOnce(const std::filesystem::path&) {
    std::string huge(size_t{1} << 30, 'x');
    return {true, {huge.substr(0, 1)}, ""};
}
const bool registered = [] {
    addListReader("test-grow", grow);
    addListReader("test-ask-at-once", askAtOnce);
    return true;
}();

TEST(IsolatedRead, AReaderPastItsMemoryIsRefused) {
    ASSERT_TRUE(registered);
    for (const char* reader : {"test-grow", "test-ask-at-once"}) {
        SCOPED_TRACE(reader);
        const BarcodeList got = readIsolated(reader, "list.xlsx", {2s, uint64_t{64} << 20});
        EXPECT_FALSE(got.ok);
        EXPECT_EQ(got.error, outOfMemory());
        EXPECT_TRUE(got.barcodes.empty());
    }
}

}  // namespace
}  // namespace korvel::check
