#pragma once
// What reading and writing the settings does to the window beyond the state it
// fills. Every call has a no-op default, so a front end without those panels
// (the headless receiver) can pass a plain SettingsPanels. Texts are GBK.
#include <string_view>

namespace korvel::settings {

class SettingsPanels {
public:
    virtual ~SettingsPanels() = default;

    // A message box with an OK button and the information icon.
    virtual void showMessage(std::string_view /*text*/, std::string_view /*title*/) {}
    virtual void setKeyListVisible(bool /*visible*/) {}
    virtual void setUsageText(std::string_view /*text*/) {}
    virtual void setUsageVisible(bool /*visible*/) {}
    virtual void setCheckInstruction(std::string_view /*text*/) {}
    // Opens the scanned-check panel (a fresh grid) and shows its instruction label.
    virtual void openCheckPanel() {}
    // Lays the main window out for the record panel shown or hidden.
    virtual void applyRecordPanel(bool /*shown*/) {}
};

}  // namespace korvel::settings
