#include <gtest/gtest.h>

#include "input/DeliveryPanelRules.h"
#include "input/GbkText.h"
#include "input/Pace.h"
#include "text/Gbk.h"

namespace korvel::input {
namespace {

using Writes = std::vector<std::string>;

Writes gbkList(std::initializer_list<const char*> utf8) {
    Writes out;
    for (const char* s : utf8) out.push_back(text::utf8ToGbk(s));
    return out;
}

DeliveryPanelState panel(bool enabled, bool trailingOn, bool enhanced = false) {
    DeliveryPanelState p;
    p.options.enabled = enabled;
    p.options.trailingKeyOn = trailingOn;
    p.options.enhanced = enhanced;
    return p;
}

struct ClickCase {
    const char* name;
    PanelChange (*click)(DeliveryPanelState, bool);
    DeliveryPanelState before;
    bool nowTicked;
    DeliveryOptions options;  // afterwards
    bool trailingBoxEnabled;
    bool keyListVisible;
    Writes writes;
    bool helpShown;
};

TEST(PanelClickRules, ClickRules) {
    const Writes both = gbkList({"选择框_模拟回车", "选择框_同步条码"});
    const Writes trailing = gbkList({"选择框_模拟回车"});
    const ClickCase cases[] = {
        {"tick 开启功能 enables the trailing-key box",
         clickEnabled,
         panel(false, false),
         true,
         {true, false, false, 13},
         true,
         false,
         both,
         false},
        {"untick 开启功能 unticks and disables the trailing-key box, hides the list",
         clickEnabled,
         panel(true, true),
         false,
         {false, false, false, 13},
         false,
         false,
         both,
         false},
        {"tick 开启功能 keeps a ticked trailing key",
         clickEnabled,
         panel(false, true),
         true,
         {true, false, true, 13},
         true,
         true,
         both,
         false},
        {"tick 输出后模拟按键 also ticks 开启功能, stores only itself",
         clickTrailingKeyOn,
         panel(false, false),
         true,
         {true, false, true, 13},
         true,
         true,
         trailing,
         false},
        {"untick 输出后模拟按键 hides the key list",
         clickTrailingKeyOn,
         panel(true, true),
         false,
         {true, false, false, 13},
         true,
         false,
         trailing,
         false},
        {"untick 输出后模拟按键 while 开启功能 is off still ticks it",
         clickTrailingKeyOn,
         panel(false, true),
         false,
         {true, false, false, 13},
         true,
         false,
         trailing,
         false},
        {"clicking 增强输入 on shows help and leaves it off",
         clickEnhanced,
         panel(true, false),
         true,
         {true, false, false, 13},
         true,
         true,
         {},
         true},
        {"clicking 增强输入 off switches enhanced delivery off quietly",
         clickEnhanced,
         panel(true, false, true),
         false,
         {true, false, false, 13},
         true,
         true,
         {},
         false},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PanelChange change = c.click(c.before, c.nowTicked);
        EXPECT_EQ(change.panel.options, c.options);
        EXPECT_EQ(change.panel.trailingKeyBoxEnabled, c.trailingBoxEnabled);
        EXPECT_EQ(change.panel.keyListVisible, c.keyListVisible);
        EXPECT_EQ(change.writes, c.writes);
        EXPECT_EQ(change.message.has_value(), c.helpShown);
    }
}

TEST(PanelClickRules, HelpMessageText) {
    const PanelChange change = clickEnhanced(DeliveryPanelState{}, true);
    ASSERT_TRUE(change.message);
    EXPECT_EQ(change.message->title, text::utf8ToGbk("使用说明"));
    EXPECT_EQ(change.message->text,
              text::utf8ToGbk(
                  "【功能】 增强输入\r\n【简介】 增强输入一般无需开启，仅作为个别软件无法自动"
                  "输入情况的补充方案。\r\n【开启方式】 鼠标点击输入条码的地方，按键盘上的Home"
                  "键即可开启。无需点击本程序。"));
    EXPECT_EQ(enhancedOnConfirmation(), text::utf8ToGbk("增强输入开启成功"));
}

TEST(PanelClickRules, KeyChoiceSetsTheTrailingKeyAtOnce) {
    const PanelChange tab = chooseKey(DeliveryPanelState{}, 1);
    EXPECT_EQ(tab.panel.keyListIndex, 1);
    EXPECT_EQ(tab.panel.options.trailingKey, 9);
    EXPECT_EQ(tab.writes, gbkList({"模拟按键设置"}));

    const PanelChange down = chooseKey(tab.panel, 3);
    EXPECT_EQ(down.panel.options.trailingKey, 40);

    for (int bad : {-1, 6}) {
        SCOPED_TRACE(bad);
        const PanelChange none = chooseKey(tab.panel, bad);
        EXPECT_EQ(none.panel, tab.panel);
        EXPECT_TRUE(none.writes.empty());
    }
}

TEST(PanelClickRules, ShowUsageAndHome) {
    const PanelChange hide = clickShowUsage(DeliveryPanelState{}, false);
    EXPECT_FALSE(hide.panel.showUsage);
    EXPECT_EQ(hide.writes, gbkList({"选择框_显示说明"}));

    const DeliveryOptions picked = afterCapture({false, false, true, 40});
    EXPECT_EQ(picked, (DeliveryOptions{true, true, true, 40}));
}

// "输入间隔…": what the box takes, and the one refusal for everything else.
TEST(PaceEntry, TakesWholeMillisecondsFromZeroToTwoHundred) {
    const struct {
        const char* typedUtf8;
        std::optional<int> pace;  // none: refused
    } cases[] = {
        {"0", 0},   {"200", 200}, {" 20 ", 20}, {"007", 7},   {"201", {}},  {"-1", {}},
        {"", {}},   {"  ", {}},   {"1.5", {}},  {"20ms", {}}, {"２０", {}}, {"99999999999", {}},
        {"+5", {}}, {"1 0", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typedUtf8);
        const PaceEntry entry = enterPace(text::utf8ToGbk(c.typedUtf8));
        EXPECT_EQ(entry.paceMs, c.pace);
        if (c.pace) {
            EXPECT_FALSE(entry.refusal);
        } else {
            ASSERT_TRUE(entry.refusal);
            EXPECT_EQ(text::gbkToUtf8(entry.refusal->text), "输入间隔应为0到200之间的整数");
        }
    }
}

}  // namespace
}  // namespace korvel::input
