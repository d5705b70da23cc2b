// Arbitrary config.ini bytes through the INI reader and SettingsFile::readAll;
// then options are stored one key at a time into that same file, and a second
// reading must find them as the first one left them.
#include <cstdint>
#include <fstream>
#include <string_view>

#include "FuzzSupport.h"
#include "settings/IniFile.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsPanels.h"
#include "settings/SettingsState.h"

using namespace korvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::ScratchFolder folder("korvel-fuzz-settings");
    const auto file = folder.path() / "config.ini";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << fuzz::asText(data, size);
    }

    settings::SettingsPanels panels;
    settings::SettingsState first;
    settings::SettingsFile reading(file, first, panels);
    reading.readAll();
    settings::readIniString(file, "Section", "key", " default ");

    for (settings::WriteName name : {settings::WriteName::port, settings::WriteName::deviceNames,
                                     settings::WriteName::showSourceDevice}) {
        fuzz::require(reading.writeOne(name), "an option can be stored into a readable file");
    }
    settings::SettingsState second;
    settings::SettingsFile rereading(file, second, panels);
    rereading.readAll();
    fuzz::require(second.port == first.port, "the port reads back as stored");
    fuzz::require(second.deviceNames.text() == first.deviceNames.text(),
                  "the device-name map reads back as stored");
    fuzz::require(second.showSourceDevice == first.showSourceDevice,
                  "a menu tick reads back as stored");
    return 0;
}
