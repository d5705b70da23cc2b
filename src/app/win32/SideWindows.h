#pragma once
// The windows beside the main window, bound to its menu items and to what the
// receiver reports: the device-name editor (made when a phone connects or the
// user opens it), the scanned-check panel and the exports.
#include <memory>
#include <string>

namespace korvel::app::win32 {

class CheckPanel;
class DeviceEditor;
class MainWindow;
class SideWindow;
class RecordExporter;
class Win32Shell;

class SideWindows {
public:
    // `serviceBase`: the product web service's address, no trailing "/".
    SideWindows(MainWindow& window, Win32Shell& shell, const std::string& serviceBase);
    ~SideWindows();
    SideWindows(const SideWindows&) = delete;
    SideWindows& operator=(const SideWindows&) = delete;

private:
    DeviceEditor& editor();
    void openOutputRules();

    MainWindow& window_;
    Win32Shell& shell_;
    std::wstring serviceBase_;
    std::unique_ptr<RecordExporter> exporter_;
    std::unique_ptr<CheckPanel> check_;
    std::unique_ptr<DeviceEditor> editor_;
    std::unique_ptr<SideWindow> rules_;  // 输出规则, only with the output rules
};

}  // namespace korvel::app::win32
