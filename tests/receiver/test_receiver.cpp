// The receiver on its own: see ReceiverFixture.h.
#include "ReceiverFixture.h"

namespace korvel::receiver {
namespace {

using namespace fixture;

TEST_F(ReceiverTest, EveryDeviceTypesUnlessOnlyKnownOnesMay) {
    start(kTypingConfig);
    add("stranger", "111");
    EXPECT_EQ(pastes(), 1u);
    EXPECT_TRUE(view.unknownDevices.empty());
}

// A barcode longer than any symbology holds can only be hostile: stored and
// shown as always, never typed, and said once for a run of them.
TEST_F(ReceiverTest, ABarcodeTooLongToTypeIsStoredAndShownButNotTyped) {
    start(kTypingConfig);
    const std::string tooLong(8193, '2'), longest(8192, '1');
    add("866", tooLong);
    add("866", tooLong);
    EXPECT_EQ(pastes(), 0u);
    add("866", longest);
    EXPECT_EQ(pastes(), 1u);
    ASSERT_EQ(view.lines.size(), 3u);
    EXPECT_NE(view.lines[1].find(tooLong), std::string::npos);
    EXPECT_NE(receiver->searchText(tooLong).find(tooLong), std::string::npos);
    executor.drain();
    EXPECT_EQ(view.deliveryFailures,
              std::vector<std::string>{"条码超过8192个字符，已跳过（记录已保存）"});
}

// A fresh device-name map holds two placeholder entries; a phone calling
// itself by one of those ids was approved by no one.
TEST_F(ReceiverTest, ThePlaceholdersOfAFreshMapAreNotKnownDevices) {
    start(std::string(kTypingConfig) + "[连接]\r\n只接受已知设备=真\r\n");
    const std::vector<std::string> placeholders{"null", "8f00b204e9800998"};
    for (const std::string& id : placeholders) {
        SCOPED_TRACE(id);
        add(id, "100");
        EXPECT_EQ(pastes(), 0u);
    }
    ASSERT_TRUE(executor.pumpUntil([&] { return view.unknownDevices.size() == 2; }));
    EXPECT_EQ(view.unknownDevices, placeholders);
}

TEST_F(ReceiverTest, AnUnknownDeviceIsStoredNotTypedAskedOnceAndAllowedForGood) {
    start(std::string(kTypingConfig) + "[连接]\r\n只接受已知设备=真\r\n");
    add("stranger", "201");
    add("stranger", "202");
    EXPECT_EQ(pastes(), 0u);  // stored and shown, never typed
    EXPECT_EQ(view.lines.size(), 2u);
    ASSERT_TRUE(executor.pumpUntil([&] { return !view.unknownDevices.empty(); }));
    EXPECT_EQ(view.unknownDevices, std::vector<std::string>{"stranger"});

    ASSERT_TRUE(receiver->allowDevice("stranger"));
    add("stranger", "203");
    EXPECT_EQ(pastes(), 1u);

    // Another phone seen in this run stays unknown after a restart, even when it
    // registered (joining the map in memory) and the editor stored a rename.
    add("other", "301");
    settings::DeviceNameMap& names = receiver->state().deviceNames;
    names.addDeviceIfMissing("other", "other");
    names.setNickname("stranger", "stranger", text::utf8ToGbk("仓库"));
    ASSERT_TRUE(receiver->writeSetting(settings::WriteName::deviceNames));
    stop();
    start("");
    const std::string stored = receiver->state().deviceNames.text();
    EXPECT_NE(stored.find(text::utf8ToGbk("stranger=仓库#*#")), std::string::npos) << stored;
    EXPECT_EQ(stored.find("other="), std::string::npos) << stored;
    EXPECT_EQ(pastes(), 0u);
    add("stranger", "204");
    EXPECT_EQ(pastes(), 1u);
    add("other", "302");
    EXPECT_EQ(pastes(), 1u);
    ASSERT_TRUE(executor.pumpUntil([&] { return !view.unknownDevices.empty(); }));
    EXPECT_EQ(view.unknownDevices, std::vector<std::string>{"other"});
}

// New devices that type while the question about another is open wait for
// it: one question at a time, a few asked in turn, a flood told in one line.
TEST_F(ReceiverTest, UnknownDevicesAreAskedAboutOneAtATime) {
    struct Case {
        const char* name;
        int newWhileOpen;
        std::vector<std::string> asked;
        size_t notices;
    } cases[] = {
        {"a few", 2, {"first", "new0", "new1"}, 0},
        {"a flood", 40, {"first"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(std::string(kTypingConfig) + "[连接]\r\n只接受已知设备=真\r\n");
        bool typedWhileOpen = false;
        view.whileAsked = [&](const std::string& id) {
            if (id != "first" || typedWhileOpen) return;
            typedWhileOpen = true;
            for (int i = 0; i < c.newWhileOpen; ++i) add("new" + std::to_string(i), "2");
        };
        add("first", "1");
        ASSERT_TRUE(executor.pumpUntil([&] {
            return typedWhileOpen && view.unknownDevices.size() == c.asked.size() &&
                   view.notices.size() == c.notices;
        }));
        executor.pumpUntil([] { return false; }, 200);  // nothing more is asked
        EXPECT_EQ(view.mostOpen, 1);
        EXPECT_EQ(view.unknownDevices, c.asked);
        ASSERT_EQ(view.notices.size(), c.notices);
        if (c.notices) {
            EXPECT_NE(view.notices[0].find(std::to_string(c.newWhileOpen)), std::string::npos)
                << view.notices[0];
        }
        EXPECT_EQ(view.lines.size(), static_cast<size_t>(1 + c.newWhileOpen));
        EXPECT_EQ(pastes(), 0u);
        stop();
    }
}

}  // namespace
}  // namespace korvel::receiver
