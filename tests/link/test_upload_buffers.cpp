#include <gtest/gtest.h>

#include "link/UploadBuffers.h"

using korvel::link::UploadBuffers;

namespace {

TEST(UploadBuffers, SendersTogetherCannotPassTheTotalCap) {
    UploadBuffers buffers(10);  // 10 bytes a sender, 40 in all
    using A = UploadBuffers::Append;
    for (int s = 0; s < 4; ++s)
        ASSERT_EQ(buffers.append("10.0.0." + std::to_string(s) + ":1", std::string(10, 'x')),
                  A::Kept);
    EXPECT_EQ(buffers.totalBytes(), 40u);
    // A fifth phone within its own cap still overflows the total: abandoned.
    EXPECT_EQ(buffers.append("10.0.0.9:1", "y"), A::Abandoned);
    EXPECT_TRUE(buffers.finish("10.0.0.9:1").abandoned);

    // Finished and dropped uploads give their room back.
    EXPECT_EQ(buffers.finish("10.0.0.0:1").text, std::string(10, 'x'));
    buffers.drop("10.0.0.1:1");
    EXPECT_EQ(buffers.totalBytes(), 20u);
    EXPECT_EQ(buffers.append("10.0.0.9:2", std::string(10, 'z')), A::Kept);
    // An upload abandoned for its own cap frees what it held.
    EXPECT_EQ(buffers.append("10.0.0.2:1", "!"), A::Abandoned);
    EXPECT_EQ(buffers.totalBytes(), 20u);
}

}  // namespace
