#pragma once
// The user's options in config.ini: read all once at start-up, written one key at
// a time whenever an option changes, always straight to the file.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "settings/SettingsPanels.h"
#include "settings/SettingsState.h"

namespace korvel::settings {

// What a control handler asks to store; the value always comes from the state.
enum class WriteName {
    syncEnabled,         // "选择框_同步条码"
    trailingKeyOn,       // "选择框_模拟回车"
    showUsage,           // "选择框_显示说明"
    minimizeToTray,      // "最小化至托盘"
    recordPanel,         // "显示右侧记录框"
    liveSearch,          // "实时搜索"
    showSourceDevice,    // "显示来源设备"
    port,                // "监听端口"
    deviceNames,         // "设备ID转昵称"
    scannedCheckOpen,    // "检测条码扫描状态_开启"
    scannedCheckClosed,  // "检测条码扫描状态_关闭"
    trailingKeyChoice,   // "模拟按键设置"
    knownDevicesOnly,    // "只接受已知设备"
    pace,                // "输入间隔"
};

// The write name for its GBK text; nothing for a text not in the table.
std::optional<WriteName> writeNameFromText(std::string_view gbk);
// The GBK text of a write name.
std::string writeNameText(WriteName name);

// The usage text of the delivery panel, ending with the phone app's download address.
std::string usageText(std::string_view downloadAddress);
// The instruction text over the scanned-check grid.
const std::string& checkInstructionText();

class SettingsFile {
public:
    // `file` is config.ini in the storage folder; `state` and `panels` outlive this.
    SettingsFile(std::filesystem::path file, SettingsState& state, SettingsPanels& panels,
                 std::string phoneDownloadAddress = {});

    // Reads every key in order and applies it to the state and the panels. Writes
    // only to mend a broken key choice or a lost device-name map.
    void readAll();

    // Stores the one option `name` stands for. False when nothing was written: an
    // unknown name, a key choice without a selection, or a failed write (which the
    // program otherwise ignores: the option then does not survive the run).
    bool writeOne(std::string_view gbkName);
    bool writeOne(WriteName name);

    const std::filesystem::path& path() const { return file_; }

private:
    std::filesystem::path file_;
    SettingsState& state_;
    SettingsPanels& panels_;
    std::string phoneDownloadAddress_;
};

}  // namespace korvel::settings
