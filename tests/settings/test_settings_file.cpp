#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "settings/IniFile.h"
#include "settings/NameCodec.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsTestSupport.h"
#include "text/Gbk.h"

namespace korvel::settings {
namespace {

namespace fs = std::filesystem;
using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;

using testing::g;

// Records what the settings do to the window, in order (UTF-8 for readable failures).
class FakePanels : public SettingsPanels {
public:
    std::vector<std::string> calls;
    void showMessage(std::string_view text, std::string_view title) override {
        calls.push_back("message " + text::gbkToUtf8(text) + " / " + text::gbkToUtf8(title));
    }
    void setKeyListVisible(bool v) override {
        calls.push_back(v ? "keylist shown" : "keylist hidden");
    }
    void setUsageVisible(bool v) override { calls.push_back(v ? "usage shown" : "usage hidden"); }
    void openCheckPanel() override { calls.push_back("check panel"); }
    void applyRecordPanel(bool shown) override {
        calls.push_back(shown ? "record panel shown" : "record panel hidden");
    }
    bool saw(const std::string& call) const {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
};

class SettingsFileTest : public ::testing::Test {
protected:
    TempFolder temp;
    fs::path file = temp.path() / "config.ini";
    SettingsState state;
    FakePanels panels;
    SettingsFile settings{file, state, panels, "http://example.invalid/app"};

    std::string stored(const char* section, const char* key) {
        return readIniString(file, g(section), g(key), "<missing>");
    }
    void store(const char* section, const char* key, const std::string& value) {
        ASSERT_TRUE(writeIniString(file, g(section), g(key), value));
    }
};

TEST_F(SettingsFileTest, NoFileGivesTheDefaultsAndCreatesNothing) {
    state.delivery.enabled = true;  // readAll must set every option, not keep what was there
    state.port = 1;
    settings.readAll();

    EXPECT_FALSE(state.delivery.enabled);
    EXPECT_FALSE(state.delivery.trailingKeyOn);
    EXPECT_FALSE(state.delivery.enhanced);
    EXPECT_FALSE(state.minimizeToTray);
    EXPECT_FALSE(state.liveSearch);
    EXPECT_TRUE(state.showUsage);
    EXPECT_TRUE(state.recordPanel);
    EXPECT_TRUE(state.showSourceDevice);
    EXPECT_EQ(state.delivery.trailingKey, 13);
    EXPECT_EQ(state.keyListIndex, 0);
    EXPECT_EQ(state.port, 115);
    EXPECT_EQ(state.deviceNames.text(), defaultMapText());
    EXPECT_EQ(state.deviceNames.displayName("null"), g("佚名"));
    EXPECT_EQ(state.linkKey, "Kv7#q2Lx");
    EXPECT_FALSE(state.scannedCheckOpen);
    EXPECT_EQ(state.usageText.substr(0, 18), g("条码同步使用步骤："));
    EXPECT_TRUE(
        state.usageText.ends_with(g("手机版下载地址：\r\n") + "http://example.invalid/app"));
    EXPECT_EQ(state.checkInstruction, checkInstructionText());

    EXPECT_EQ(panels.calls, (std::vector<std::string>{"usage shown", "record panel shown"}));
    EXPECT_TRUE(fs::is_empty(temp.path()));
}

// A file as the Windows program leaves it: GBK names and values, CR LF, comments,
// a section this program does not know, options away from their defaults.
std::string foreignFile() {
    static const std::string map = encodeMap(g("ABCDEF0123=仓库Ａ#*#NULL=佚名#*#"));
    return g("; 由另一个程序写入\r\n"
             "[同步条码]\r\n"
             "同步条码=真\r\n"
             "模拟回车=真\r\n"
             "模拟按键值=9|1\r\n"
             "显示说明=假\r\n"
             "\r\n"
             "[其他]\r\n"
             "随便=什么\r\n"
             "\r\n"
             "[设置]\r\n"
             "; 端口\r\n"
             "最小化至托盘=真\r\n"
             "显示右侧记录框=假\r\n"
             "实时搜索=真\r\n"
             "显示来源设备=假\r\n"
             "监听端口=２０００\r\n"
             "[ID昵称关系]\r\n"
             "ID昵称集=") +
           map +
           g("\r\n"
             "[定制功能]\r\n"
             "检测条码扫描状态=开启\r\n"
             "[连接]\r\n"
             "密钥=own-key\r\n");
}

std::vector<std::string> lines(const std::string& content) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < content.size()) {
        const std::size_t nl = content.find('\n', pos);
        const std::size_t end = nl == std::string::npos ? content.size() : nl + 1;
        out.push_back(content.substr(pos, end - pos));
        pos = end;
    }
    return out;
}

TEST_F(SettingsFileTest, ReadsAFileWrittenByTheWindowsProgram) {
    writeBytes(file, foreignFile());
    settings.readAll();

    EXPECT_TRUE(state.delivery.enabled);
    EXPECT_TRUE(state.delivery.trailingKeyOn);
    EXPECT_EQ(state.delivery.trailingKey, 9);
    EXPECT_EQ(state.keyListIndex, 1);
    EXPECT_FALSE(state.showUsage);
    EXPECT_TRUE(state.minimizeToTray);
    EXPECT_FALSE(state.recordPanel);  // with the check panel open the tick shows the stored choice
    EXPECT_TRUE(state.liveSearch);
    EXPECT_FALSE(state.showSourceDevice);
    EXPECT_EQ(state.port, 2000);
    // Lower-cased on load; the full-width "Ａ" is a two-byte character and stays.
    EXPECT_EQ(state.deviceNames.text(), g("abcdef0123=仓库Ａ#*#null=佚名#*#"));
    EXPECT_TRUE(state.scannedCheckOpen);
    EXPECT_EQ(state.linkKey, "own-key");
    EXPECT_EQ(panels.calls,
              (std::vector<std::string>{"keylist shown", "usage hidden", "check panel"}));
    EXPECT_EQ(readBytes(file), foreignFile());  // reading changed nothing
}

TEST_F(SettingsFileTest, EachWriteChangesOnlyItsOwnLine) {
    const std::string original = foreignFile();
    writeBytes(file, original);
    settings.readAll();

    struct Case {
        const char* writeName;
        std::function<void(SettingsState&)> change;
        std::string expectedLine;
    };
    const Case cases[] = {
        {"选择框_同步条码", [](SettingsState& s) { s.delivery.enabled = false; },
         g("同步条码=假\r\n")},
        {"选择框_模拟回车", [](SettingsState& s) { s.delivery.trailingKeyOn = false; },
         g("模拟回车=假\r\n")},
        {"选择框_显示说明", [](SettingsState& s) { s.showUsage = true; }, g("显示说明=真\r\n")},
        {"最小化至托盘", [](SettingsState& s) { s.minimizeToTray = false; },
         g("最小化至托盘=假\r\n")},
        {"显示右侧记录框", [](SettingsState& s) { s.recordPanel = true; },
         g("显示右侧记录框=真\r\n")},
        {"实时搜索", [](SettingsState& s) { s.liveSearch = false; }, g("实时搜索=假\r\n")},
        {"显示来源设备", [](SettingsState& s) { s.showSourceDevice = true; },
         g("显示来源设备=真\r\n")},
        {"监听端口", [](SettingsState& s) { s.port = 8123; }, g("监听端口=8123\r\n")},
        {"检测条码扫描状态_关闭", [](SettingsState&) {}, g("检测条码扫描状态=关闭\r\n")},
        {"检测条码扫描状态_开启", [](SettingsState&) {}, g("检测条码扫描状态=开启\r\n")},
        {"模拟按键设置", [](SettingsState& s) { s.keyListIndex = 3; }, g("模拟按键值=40|3\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.writeName);
        const auto before = lines(readBytes(file));
        c.change(state);
        ASSERT_TRUE(settings.writeOne(g(c.writeName)));
        const auto after = lines(readBytes(file));
        ASSERT_EQ(after.size(), before.size());
        int changed = 0;
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (after[i] == before[i]) continue;
            ++changed;
            EXPECT_EQ(text::gbkToUtf8(after[i]), text::gbkToUtf8(c.expectedLine));
        }
        EXPECT_LE(changed, 1);
    }
    EXPECT_EQ(state.delivery.trailingKey, 40);

    // The map goes out lower-cased and encoded; the map in memory keeps its capitals.
    const auto before = lines(readBytes(file));
    state.deviceNames.setNickname("abcdef0123", g("仓库Ａ"), g("仓库B"));
    ASSERT_TRUE(settings.writeOne(g("设备ID转昵称")));
    const auto after = lines(readBytes(file));
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i].starts_with(g("ID昵称集="))) continue;
        EXPECT_EQ(after[i], before[i]) << "line " << i;
    }
    EXPECT_EQ(decodeMap(stored("ID昵称关系", "ID昵称集")), g("abcdef0123=仓库b#*#null=佚名#*#"));
    EXPECT_EQ(state.deviceNames.displayName("abcdef0123"), g("仓库B"));
}

TEST_F(SettingsFileTest, KeyChoice) {
    const std::string error = "message 模拟按键设置错误 / 信息：";
    struct Case {
        std::string value;
        int key, index;
        bool error;
        std::string storedAfter;
    };
    const Case cases[] = {
        {"40|3", 40, 3, false, "40|3"},     {"9|1", 9, 1, false, "9|1"},
        {"40", 13, 0, true, "13|0"},        {"", 13, 0, true, "13|0"},
        {"40|", 13, 0, true, "13|0"},       {"|3", 0, 3, false, "|3"},
        {"40|9", 40, -1, false, "40|9"},    {"x|2", 0, 2, false, "x|2"},
        {"38|2|7", 38, 2, false, "38|2|7"}, {" 37 | 4 ", 37, 4, false, "37 | 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.value + "\"");
        store("同步条码", "模拟按键值", c.value);
        SettingsState s;
        FakePanels p;
        SettingsFile(file, s, p).readAll();
        EXPECT_EQ(s.delivery.trailingKey, c.key);
        EXPECT_EQ(s.keyListIndex, c.index);
        EXPECT_EQ(p.saw(error), c.error);
        EXPECT_EQ(stored("同步条码", "模拟按键值"), c.storedAfter);
    }
}

TEST_F(SettingsFileTest, ChoosingAKeyStoresItsValueAndTakesItsCode) {
    state.keyListIndex = 1;
    ASSERT_TRUE(settings.writeOne(WriteName::trailingKeyChoice));
    EXPECT_EQ(stored("同步条码", "模拟按键值"), "9|1");
    EXPECT_EQ(state.delivery.trailingKey, 9);

    state.keyListIndex = -1;  // no selection: nothing to store
    EXPECT_FALSE(settings.writeOne(WriteName::trailingKeyChoice));
    EXPECT_EQ(stored("同步条码", "模拟按键值"), "9|1");
    EXPECT_EQ(state.delivery.trailingKey, 9);
}

// Off unless switched on, and switched on for the next start too.
TEST_F(SettingsFileTest, KnownDevicesOnlyIsOffByDefaultAndStored) {
    settings.readAll();
    EXPECT_FALSE(state.knownDevicesOnly);
    state.knownDevicesOnly = true;
    ASSERT_TRUE(settings.writeOne(g("只接受已知设备")));
    EXPECT_EQ(text::gbkToUtf8(readIniString(file, g("连接"), g("只接受已知设备"), "<none>")), "真");
    SettingsState again;
    SettingsFile(file, again, panels).readAll();
    EXPECT_TRUE(again.knownDevicesOnly);
}

TEST_F(SettingsFileTest, ThePaceIsReadFromItsOwnSectionAndOnlyWhenInRange) {
    settings.readAll();
    EXPECT_EQ(state.paceMs, 0);  // no file
    const struct {
        const char* stored;
        int read;
    } cases[] = {
        {"0", 0}, {"20", 20}, {"200", 200}, {" 35 ", 35}, {"201", 0},   {"-5", 0},
        {"", 0},  {"abc", 0}, {"2.5", 0},   {"1000", 0},  {"0020", 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.stored + "\"");
        store("输出", "输入间隔", c.stored);
        SettingsState s;
        s.paceMs = 99;
        FakePanels p;
        SettingsFile(file, s, p).readAll();
        EXPECT_EQ(s.paceMs, c.read);
    }
    // The same key in another section is not ours.
    writeBytes(file, g("[设置]\r\n输入间隔=50\r\n"));
    settings.readAll();
    EXPECT_EQ(state.paceMs, 0);

    state.paceMs = 120;
    ASSERT_TRUE(settings.writeOne(g("输入间隔")));
    EXPECT_EQ(stored("输出", "输入间隔"), "120");
    EXPECT_EQ(stored("设置", "输入间隔"), "50");
}

TEST_F(SettingsFileTest, BooleansAreTrueOnlyForExactlyTrue) {
    struct Field {
        const char* section;
        const char* key;
        bool SettingsState::*flag;
    };
    struct DeliveryField {
        const char* key;
        bool input::DeliveryOptions::*flag;
    };
    const Field fields[] = {
        {"同步条码", "显示说明", &SettingsState::showUsage},
        {"设置", "最小化至托盘", &SettingsState::minimizeToTray},
        {"设置", "实时搜索", &SettingsState::liveSearch},
        {"设置", "显示来源设备", &SettingsState::showSourceDevice},
        {"设置", "显示右侧记录框", &SettingsState::recordPanel},
        {"连接", "只接受已知设备", &SettingsState::knownDevicesOnly},
    };
    const DeliveryField deliveryFields[] = {
        {"同步条码", &input::DeliveryOptions::enabled},
        {"模拟回车", &input::DeliveryOptions::trailingKeyOn},
    };
    struct Value {
        std::string text;
        bool expected;
    };
    const Value values[] = {
        {g("真"), true},  {"  " + g("真") + " ", true},  // the profile reader trims
        {"1", false},     {"true", false},
        {"TRUE", false},  {"", false},
        {g("假"), false}, {g("真真"), false},
        {g("是"), false},
    };
    for (const auto& v : values) {
        SCOPED_TRACE(text::gbkToUtf8(v.text));
        fs::remove(file);
        for (const auto& f : fields) store(f.section, f.key, v.text);
        for (const auto& f : deliveryFields) store("同步条码", f.key, v.text);
        SettingsState s;
        FakePanels p;
        SettingsFile(file, s, p).readAll();
        for (const auto& f : fields) EXPECT_EQ(s.*(f.flag), v.expected) << f.key;
        for (const auto& f : deliveryFields) EXPECT_EQ(s.delivery.*(f.flag), v.expected) << f.key;
    }
}

TEST_F(SettingsFileTest, PortAndLinkKey) {
    struct Case {
        std::string port;
        int expectedPort;
        std::string key, expectedKey;
    };
    const Case cases[] = {
        {"2000", 2000, "abc", "abc"},    {g("２０００"), 2000, "  spaced key  ", "spaced key"},
        {" +80x", 80, "", "Kv7#q2Lx"},   {"abc", 0, g("密码"), g("密码")},
        {"", 0, "\"quoted\"", "quoted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port + " / " + c.key);
        store("设置", "监听端口", c.port);
        store("连接", "密钥", c.key);
        SettingsState s;
        FakePanels p;
        SettingsFile(file, s, p).readAll();
        EXPECT_EQ(s.port, c.expectedPort);
        EXPECT_EQ(s.linkKey, c.expectedKey);
    }
}

TEST_F(SettingsFileTest, ShortOrDamagedMapFallsBackToTheDefault) {
    const std::string seventeen = "abcdefghijk=xy#*#";
    const std::string eighteen = "abcdefghijkl=xy#*#";
    ASSERT_EQ(seventeen.size(), 17u);
    struct Case {
        const char* name;
        std::string storedForm;
        bool fallsBack;
        std::string expectedMap;
    };
    const Case cases[] = {
        {"17 bytes", encodeMap(seventeen), true, defaultMapText()},
        {"18 bytes", encodeMap(eighteen), false, eighteen},
        {"empty", "", true, defaultMapText()},
        {"not an encoding", "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!", true, defaultMapText()},
        {"odd length", encodeMap(eighteen) + "Z", false, eighteen},
        {"capitals", encodeMap("ABCDEFGHIJKL=XY#*#"), false, eighteen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store("ID昵称关系", "ID昵称集", c.storedForm);
        SettingsState s;
        FakePanels p;
        SettingsFile(file, s, p).readAll();
        EXPECT_EQ(s.deviceNames.text(), c.expectedMap);
        EXPECT_EQ(stored("ID昵称关系", "ID昵称集"),
                  c.fallsBack ? std::string(kDefaultEncodedMap) : c.storedForm);
        EXPECT_TRUE(p.calls.end() ==
                    std::find_if(p.calls.begin(), p.calls.end(),
                                 [](const auto& call) { return call.starts_with("message"); }));
    }
}

TEST_F(SettingsFileTest, RecordPanelAndCheckPanelAtStart) {
    struct Case {
        std::string recordPanel, checkState;
        bool expectedTick;
        std::vector<std::string> panelCalls;
    };
    const Case cases[] = {
        {g("真"), "", true, {"usage shown", "record panel shown"}},
        {g("假"), "", false, {"usage shown", "record panel hidden"}},
        {g("假"), g("关闭"), false, {"usage shown", "record panel hidden"}},
        {g("真"), g("开启"), true, {"usage shown", "check panel"}},
        {g("假"), g("开启"), false, {"usage shown", "check panel"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(text::gbkToUtf8(c.recordPanel + " " + c.checkState));
        store("设置", "显示右侧记录框", c.recordPanel);
        store("定制功能", "检测条码扫描状态", c.checkState);
        SettingsState s;
        FakePanels p;
        SettingsFile(file, s, p).readAll();
        EXPECT_EQ(s.recordPanel, c.expectedTick);
        EXPECT_EQ(p.calls, c.panelCalls);
    }
}

TEST_F(SettingsFileTest, TrailingKeyBoxSetsKeyListVisibility) {
    state.delivery.trailingKeyOn = false;
    ASSERT_TRUE(settings.writeOne(WriteName::trailingKeyOn));
    EXPECT_FALSE(state.keyListVisible);
    state.delivery.trailingKeyOn = true;
    ASSERT_TRUE(settings.writeOne(WriteName::trailingKeyOn));
    EXPECT_TRUE(state.keyListVisible);
    EXPECT_EQ(panels.calls, (std::vector<std::string>{"keylist hidden", "keylist shown"}));
    EXPECT_EQ(stored("同步条码", "模拟回车"), g("真"));
}

TEST_F(SettingsFileTest, UnknownWriteNameWritesNothing) {
    EXPECT_FALSE(settings.writeOne(g("不存在的名字")));
    EXPECT_FALSE(settings.writeOne("选择框_同步条码"));  // UTF-8, not the GBK name
    EXPECT_TRUE(fs::is_empty(temp.path()));
}

TEST_F(SettingsFileTest, WriteIntoAMissingFolderFailsQuietlyOrCreatesIt) {
    // A storage folder that does not exist yet is created by the write.
    SettingsState s;
    FakePanels p;
    SettingsFile nested(temp.path() / "Korvel" / "config.ini", s, p);
    s.liveSearch = true;
    EXPECT_TRUE(nested.writeOne(WriteName::liveSearch));
    SettingsState back;
    SettingsFile(temp.path() / "Korvel" / "config.ini", back, p).readAll();
    EXPECT_TRUE(back.liveSearch);

    // A storage path that cannot be a folder: the write reports failure, nothing throws.
    writeBytes(temp.path() / "plain", "x");
    SettingsFile blocked(temp.path() / "plain" / "config.ini", s, p);
    EXPECT_FALSE(blocked.writeOne(WriteName::liveSearch));
}

}  // namespace
}  // namespace korvel::settings
