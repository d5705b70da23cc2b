#include "app/headless/HeadlessSettings.h"

#include "link/LinkTexts.h"
#include "settings/IniFile.h"
#include "settings/LinkKey.h"
#include "text/HalfWidth.h"

namespace korvel::app {

HeadlessSettings readHeadlessSettings(const std::filesystem::path& storageFolder) {
    using link::gbk;
    const std::filesystem::path file = storageFolder / "config.ini";
    HeadlessSettings s;
    s.linkKey = settings::readIniString(file, gbk("连接"), gbk("密钥"), settings::kDefaultLinkKey);
    if (s.linkKey.empty()) s.linkKey = std::string(settings::kDefaultLinkKey);
    s.port = static_cast<int>(text::readInt(settings::readIniString(file, gbk("设置"), gbk("监听端口"), "115")));
    s.showSourceDevice =
        settings::readIniString(file, gbk("设置"), gbk("显示来源设备"), gbk("真")) == gbk("真");
    return s;
}

}  // namespace korvel::app
