#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/DeviceEditorRows.h"
#include "settings/SettingsTestSupport.h"
#include "text/Gbk.h"

namespace korvel::settings {

void PrintTo(const DeviceRow& r, std::ostream* os) {
    *os << "{" << r.address << ", " << r.deviceId << ", " << text::gbkToUtf8(r.displayName) << ", "
        << r.connectionTime << "}";
}

namespace {

using testing::g;

TEST(DeviceEditorRows, DefaultMapGivesTwoRowsWithoutAddresses) {
    std::vector<DeviceRow> rows;
    resyncRows(rows, DeviceNameMap(defaultMapText()));
    EXPECT_EQ(rows, (std::vector<DeviceRow>{{"", "null", g("佚名"), ""},
                                            {"", "8f00b204e9800998", g("路人"), ""}}));
}

TEST(DeviceEditorRows, ClearingTheMiddleDeviceKeepsTheFirstRowAndRenewsTheThird) {
    DeviceNameMap map("a=1#*#b=2#*#c=3#*#");
    std::vector<DeviceRow> rows = {{"10.0.0.1:5", "a", "1", "t1"},
                                   {"10.0.0.2:5", "b", "2", "t2"},
                                   {"10.0.0.3:5", "c", "3", "t3"}};
    const NicknameEdit edit = beginNicknameEdit(map, "B");
    EXPECT_EQ(edit.deviceId, "b");
    EXPECT_EQ(edit.oldNickname, "2");
    finishNicknameEdit(map, edit, "");
    resyncRows(rows, map);
    EXPECT_EQ(rows, (std::vector<DeviceRow>{{"10.0.0.1:5", "a", "1", "t1"}, {"", "c", "3", ""}}));
}

TEST(DeviceEditorRows, NicknameEdits) {
    struct Case {
        const char* name;
        std::string map, rowId, typed, expectedMap;
    };
    const Case cases[] = {
        {"rename a device named by its id", "x=x#*#", "x", g("仓库"), "x=" + g("仓库") + "#*#"},
        {"row id with leading spaces and capitals", "ab=old#*#", "  AB", "new", "ab=new#*#"},
        {"unchanged text replaces the entry by itself", "ab=old#*#", "ab", "old", "ab=old#*#"},
        {"empty nickname: renaming finds nothing", "ab=#*#", "ab", "new", "ab=#*#"},
        {"empty nickname: clearing removes it", "q=1#*#ab=#*#", "ab", "", "q=1#*#"},
        {"capital nickname is looked up lower-cased", "ab=Big#*#", "ab", "x", "ab=Big#*#"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceNameMap map(c.map);
        finishNicknameEdit(map, beginNicknameEdit(map, c.rowId), c.typed);
        EXPECT_EQ(map.text(), c.expectedMap);
    }
}

TEST(DeviceEditorRows, RenamingKeepsTheRowAndShowsTheNewName) {
    DeviceNameMap map(defaultMapText());
    map.addDevice("abc", "abc");  // a new phone registered
    std::vector<DeviceRow> rows;
    resyncRows(rows, map);
    rows[2].address = "10.0.0.9:4000";
    rows[2].connectionTime = "2026/12/129:00:00";
    finishNicknameEdit(map, beginNicknameEdit(map, "abc"), g("扫码枪"));
    resyncRows(rows, map);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2], (DeviceRow{"10.0.0.9:4000", "abc", g("扫码枪"), "2026/12/129:00:00"}));
}

}  // namespace
}  // namespace korvel::settings
