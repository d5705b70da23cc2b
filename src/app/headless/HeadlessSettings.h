#pragma once
// The settings the headless receiver needs before it listens: the link key,
// the listening port and whether history lines name the source device.
#include <filesystem>
#include <string>

namespace korvel::app {

struct HeadlessSettings {
    std::string linkKey;           // "连接" / "密钥"
    int port = 115;                // "设置" / "监听端口"
    bool showSourceDevice = true;  // "设置" / "显示来源设备"
};

// Reads config.ini in `storageFolder`; a missing file or key gives the default.
HeadlessSettings readHeadlessSettings(const std::filesystem::path& storageFolder);

}  // namespace korvel::app
