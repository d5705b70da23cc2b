// The console's receiver thread: posts from any thread run on it in order,
// and long work on it lets what waited run between its steps.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "receiver/QueueExecutor.h"

namespace korvel::receiver {
namespace {

TEST(QueueExecutor, RunsEveryPostOnItsThreadInTheOrderOfEachPoster) {
    QueueExecutor executor;
    constexpr int kPosters = 4, kEach = 2000;
    std::vector<std::vector<int>> seen(kPosters);
    bool allOnThread = true;
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p)
        posters.emplace_back([&, p] {
            for (int i = 0; i < kEach; ++i)
                executor.post([&, p, i] {
                    allOnThread = allOnThread && executor.onThread();
                    seen[static_cast<size_t>(p)].push_back(i);
                });
        });
    std::thread closer([&] {
        for (auto& t : posters) t.join();
        executor.post([&] { executor.stop(); });
    });
    executor.run();
    closer.join();
    EXPECT_TRUE(allOnThread);
    for (int p = 0; p < kPosters; ++p) {
        SCOPED_TRACE(p);
        ASSERT_EQ(seen[static_cast<size_t>(p)].size(), static_cast<size_t>(kEach));
        for (int i = 0; i < kEach; ++i) ASSERT_EQ(seen[static_cast<size_t>(p)][i], i);
    }
}

// An add that arrived while a batch is stored runs at the batch's next step;
// what is posted during that pass waits for the batch to end.
TEST(QueueExecutor, LongWorkLetsWhatWaitedRunAtItsNextStep) {
    QueueExecutor executor;
    std::vector<std::string> order;
    executor.post([&] {
        order.push_back("batch starts");
        std::thread([&] {
            executor.post([&] {
                order.push_back("add");
                executor.post([&] {
                    order.push_back("posted by the add");
                    executor.stop();
                });
            });
        }).join();
        executor.servePending();
        order.push_back("batch ends");
    });
    executor.post([&] { order.push_back("queued behind the batch"); });
    executor.run();
    EXPECT_EQ(order, (std::vector<std::string>{"batch starts", "queued behind the batch", "add",
                                               "batch ends", "posted by the add"}));
}

TEST(QueueExecutor, StopEndsTheRunAndLeavesTheRestUnrun) {
    QueueExecutor executor;
    int ran = 0;
    executor.post([&] {
        ++ran;
        executor.stop();
        executor.servePending();  // nothing runs once stopped
    });
    executor.post([&] { ++ran; });
    executor.run();
    EXPECT_EQ(ran, 1);
    // Another thread is never the receiver's: its pass runs nothing.
    bool elsewhere = true;
    std::thread([&] { elsewhere = executor.onThread(); }).join();
    EXPECT_FALSE(elsewhere);
}

}  // namespace
}  // namespace korvel::receiver
