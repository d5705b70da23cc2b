#include "settings/SettingsFile.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "input/KeyTable.h"
#include "input/Pace.h"
#include "settings/IniFile.h"
#include "settings/NameCodec.h"
#include "text/AsciiCase.h"
#include "text/Gbk.h"
#include "text/HalfWidth.h"

namespace korvel::settings {
namespace {

std::string gbk(std::string_view utf8) { return text::utf8ToGbk(utf8); }

struct IniKey {
    std::string section;
    std::string key;
    std::string defaultValue;
};

// Every key of the file, with its section and default (GBK).
struct Keys {
    std::string yes = gbk("真");
    std::string no = gbk("假");
    std::string open = gbk("开启");
    std::string closed = gbk("关闭");
    IniKey sync{gbk("同步条码"), gbk("同步条码"), no};
    IniKey trailingKeyOn{gbk("同步条码"), gbk("模拟回车"), no};
    IniKey keyChoice{gbk("同步条码"), gbk("模拟按键值"), "13|0"};
    IniKey showUsage{gbk("同步条码"), gbk("显示说明"), yes};
    IniKey minimizeToTray{gbk("设置"), gbk("最小化至托盘"), no};
    IniKey recordPanel{gbk("设置"), gbk("显示右侧记录框"), yes};
    IniKey liveSearch{gbk("设置"), gbk("实时搜索"), no};
    IniKey showSourceDevice{gbk("设置"), gbk("显示来源设备"), yes};
    IniKey port{gbk("设置"), gbk("监听端口"), "115"};
    IniKey deviceNames{gbk("ID昵称关系"), gbk("ID昵称集"), std::string(kDefaultEncodedMap)};
    IniKey scannedCheck{gbk("定制功能"), gbk("检测条码扫描状态"), ""};
    IniKey linkKey{gbk("连接"), gbk("密钥"), std::string(kDefaultLinkKey)};
    IniKey knownDevicesOnly{gbk("连接"), gbk("只接受已知设备"), no};
    IniKey pace{gbk("输出"), gbk("输入间隔"), "0"};
    std::string keyChoiceError = gbk("模拟按键设置错误");
    std::string infoTitle = gbk("信息：");
};

const Keys& keys() {
    static const Keys k;
    return k;
}

const std::vector<std::pair<std::string, WriteName>>& writeNames() {
    static const std::vector<std::pair<std::string, WriteName>> names = {
        {gbk("选择框_同步条码"), WriteName::syncEnabled},
        {gbk("选择框_模拟回车"), WriteName::trailingKeyOn},
        {gbk("选择框_显示说明"), WriteName::showUsage},
        {gbk("最小化至托盘"), WriteName::minimizeToTray},
        {gbk("显示右侧记录框"), WriteName::recordPanel},
        {gbk("实时搜索"), WriteName::liveSearch},
        {gbk("显示来源设备"), WriteName::showSourceDevice},
        {gbk("监听端口"), WriteName::port},
        {gbk("设备ID转昵称"), WriteName::deviceNames},
        {gbk("检测条码扫描状态_开启"), WriteName::scannedCheckOpen},
        {gbk("检测条码扫描状态_关闭"), WriteName::scannedCheckClosed},
        {gbk("模拟按键设置"), WriteName::trailingKeyChoice},
        {gbk("只接受已知设备"), WriteName::knownDevicesOnly},
        {gbk("输入间隔"), WriteName::pace},
    };
    return names;
}

int toInt(int64_t v) {
    return static_cast<int>(
        std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

std::optional<WriteName> writeNameFromText(std::string_view gbkName) {
    for (const auto& [text, name] : writeNames()) {
        if (text == gbkName) return name;
    }
    return std::nullopt;
}

std::string writeNameText(WriteName name) {
    for (const auto& [text, n] : writeNames()) {
        if (n == name) return text;
    }
    return {};
}

std::string usageText(std::string_view downloadAddress) {
    static const std::string head = gbk(
        "条码同步使用步骤：\r\n\r\n①手机下载运行[Korvel]V5.0.2以上版本；\r\n\r\n"
        "②手机连电脑：扫描→连续扫描→无线扫码枪→连接到电脑同WIFI下→扫描电脑端上的二维码；\r\n\r\n"
        "③使用：电脑端勾选[开启功能]→最小化电脑端窗口→鼠标点击要录入条码的输入框→"
        "手机扫描目标条码→自动同步完毕（右侧同时保存历史条码，提供查看与搜索）。\r\n\r\n\r\n"
        "手机版下载地址：\r\n");
    return head + std::string(downloadAddress);
}

const std::string& checkInstructionText() {
    static const std::string text =
        gbk("导入数据\r\n方式1：将表格文件拖到上面（格式为条码在表格文件的第2列,从第2行开始）\r\n"
            "方式2：复制条码后点击下方粘贴按钮（格式为每行一个条码）");
    return text;
}

SettingsFile::SettingsFile(std::filesystem::path file, SettingsState& state, SettingsPanels& panels,
                           std::string phoneDownloadAddress)
    : file_(std::move(file)),
      state_(state),
      panels_(panels),
      phoneDownloadAddress_(std::move(phoneDownloadAddress)) {}

void SettingsFile::readAll() {
    const Keys& k = keys();
    const auto read = [this](const IniKey& key) {
        return readIniString(file_, key.section, key.key, key.defaultValue);
    };
    const auto readBool = [&](const IniKey& key) { return read(key) == k.yes; };

    // 1-2
    state_.delivery.enabled = readBool(k.sync);
    state_.delivery.trailingKeyOn = readBool(k.trailingKeyOn);
    if (state_.delivery.trailingKeyOn) {
        state_.keyListVisible = true;
        panels_.setKeyListVisible(true);
    }

    // 3: "code|index"; a value with no index after a bar counts as broken too.
    std::vector<std::string> fields = text::splitFields(read(k.keyChoice), "|");
    if (fields.size() < 2) {
        panels_.showMessage(k.keyChoiceError, k.infoTitle);
        writeIniString(file_, k.keyChoice.section, k.keyChoice.key, k.keyChoice.defaultValue);
        fields = text::splitFields(k.keyChoice.defaultValue, "|");
    }
    const int64_t index = text::readInt(fields[1]);
    state_.keyListIndex = (index >= 0 && index < static_cast<int64_t>(input::kKeyTable.size()))
                              ? static_cast<int>(index)
                              : -1;
    state_.delivery.trailingKey = toInt(text::readInt(fields[0]));

    // 4-8
    state_.showUsage = readBool(k.showUsage);
    state_.usageText = usageText(phoneDownloadAddress_);
    panels_.setUsageText(state_.usageText);
    state_.minimizeToTray = readBool(k.minimizeToTray);
    state_.recordPanel = !readBool(k.recordPanel);  // the panel toggle below turns it back
    state_.liveSearch = readBool(k.liveSearch);
    state_.showSourceDevice = readBool(k.showSourceDevice);
    state_.knownDevicesOnly = readBool(k.knownDevicesOnly);

    // A pace the menu would refuse (edited by hand) types at full speed.
    state_.paceMs = input::paceFromText(read(k.pace)).value_or(0);

    // 9
    state_.port = toInt(text::readInt(read(k.port)));

    // 10
    std::string map = text::lowerAscii(decodeMap(read(k.deviceNames)));
    if (map.size() < 18) {
        writeIniString(file_, k.deviceNames.section, k.deviceNames.key, kDefaultEncodedMap);
        map = defaultMapText();
    }
    state_.deviceNames.setText(std::move(map));

    // The link key; an empty one would leave the link without a cipher key.
    state_.linkKey = read(k.linkKey);
    if (state_.linkKey.empty()) state_.linkKey = std::string(kDefaultLinkKey);

    // 11-12
    panels_.setUsageVisible(state_.showUsage);
    state_.checkInstruction = checkInstructionText();
    panels_.setCheckInstruction(state_.checkInstruction);

    // 13-14: the record panel toggle brings the tick back to the stored choice. With
    // the scanned-check panel open its layout takes over, so only the tick is mended.
    state_.scannedCheckOpen = read(k.scannedCheck) == k.open;
    state_.recordPanel = !state_.recordPanel;
    if (state_.scannedCheckOpen) {
        panels_.openCheckPanel();
    } else {
        panels_.applyRecordPanel(state_.recordPanel);
    }
}

bool SettingsFile::writeOne(std::string_view gbkName) {
    const auto name = writeNameFromText(gbkName);
    return name && writeOne(*name);
}

bool SettingsFile::writeOne(WriteName name) {
    const Keys& k = keys();
    const auto write = [this](const IniKey& key, std::string_view value) {
        return writeIniString(file_, key.section, key.key, value);
    };
    const auto boolText = [&](bool v) -> const std::string& { return v ? k.yes : k.no; };

    switch (name) {
        case WriteName::syncEnabled:
            return write(k.sync, boolText(state_.delivery.enabled));
        case WriteName::trailingKeyOn: {
            const bool ok = write(k.trailingKeyOn, boolText(state_.delivery.trailingKeyOn));
            state_.keyListVisible = state_.delivery.trailingKeyOn;
            panels_.setKeyListVisible(state_.keyListVisible);
            return ok;
        }
        case WriteName::showUsage:
            return write(k.showUsage, boolText(state_.showUsage));
        case WriteName::minimizeToTray:
            return write(k.minimizeToTray, boolText(state_.minimizeToTray));
        case WriteName::recordPanel:
            return write(k.recordPanel, boolText(state_.recordPanel));
        case WriteName::liveSearch:
            return write(k.liveSearch, boolText(state_.liveSearch));
        case WriteName::showSourceDevice:
            return write(k.showSourceDevice, boolText(state_.showSourceDevice));
        case WriteName::port:
            return write(k.port, std::to_string(state_.port));
        case WriteName::deviceNames:
            return write(k.deviceNames, encodeMap(text::lowerAscii(state_.deviceNames.text())));
        case WriteName::scannedCheckOpen:
            return write(k.scannedCheck, k.open);
        case WriteName::scannedCheckClosed:
            return write(k.scannedCheck, k.closed);
        case WriteName::knownDevicesOnly:
            return write(k.knownDevicesOnly, boolText(state_.knownDevicesOnly));
        case WriteName::pace:
            return write(k.pace, std::to_string(state_.paceMs));
        case WriteName::trailingKeyChoice: {
            const int index = state_.keyListIndex;
            if (index < 0 || index >= static_cast<int>(input::kKeyTable.size())) return false;
            const auto& entry = input::kKeyTable[static_cast<std::size_t>(index)];
            const bool ok = write(k.keyChoice, entry.stored);
            state_.delivery.trailingKey = entry.virtualKey;
            return ok;
        }
    }
    return false;
}

}  // namespace korvel::settings
