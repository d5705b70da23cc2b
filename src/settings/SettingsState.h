#pragma once
// The options the settings file keeps, as plain data. `SettingsFile::readAll`
// fills it and `writeOne` stores from it; front ends bind their controls to it.
#include <string>

#include "input/DeliveryOptions.h"
#include "settings/DeviceNameMap.h"
#include "settings/LinkKey.h"

namespace korvel::settings {

struct SettingsState {
    input::DeliveryOptions delivery;  // "增强输入" is never stored: every run starts with it off
    int keyListIndex = 0;             // selection of the key list; -1 when it has none
    bool keyListVisible = true;       // the key list shows at start until the box is first changed
    bool showUsage = true;            // "显示使用说明", and with it the usage text box
    bool minimizeToTray = false;      // menu tick "最小化至托盘"
    bool recordPanel = true;          // menu tick "显示右侧记录框"
    bool liveSearch = false;          // menu tick "实时搜索"
    bool showSourceDevice = true;     // menu tick "显示来源设备"
    // Menu tick "只接受已知设备": only phones of the stored device-name map type
    // (all phones store and show their barcodes as always).
    bool knownDevicesOnly = false;
    int paceMs = 0;  // "输入间隔": ms between typed characters and keys, 0..200
    int port = 115;  // listening port
    DeviceNameMap deviceNames;
    bool scannedCheckOpen = false;  // the scanned-check panel was opened at start
    std::string linkKey = std::string(kDefaultLinkKey);
    std::string usageText;         // GBK text of the usage box
    std::string checkInstruction;  // GBK text of the scanned-check instruction label
};

}  // namespace korvel::settings
