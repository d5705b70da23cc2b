#pragma once
// The Windows window's view of the receiver: it shows what the receiver reports
// and forwards what the user does (menus, clicks, panel changes) to the
// receiver, which owns every rule.
#include <windows.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/cli/Autostart.h"
#include "app/win32/DeliveryPanel.h"
#include "app/win32/HistoryPanel.h"
#include "app/win32/MainWindow.h"
#include "receiver/Executor.h"
#include "receiver/ReceiverConfig.h"
#include "receiver/ReceiverView.h"
#include "settings/DeviceEditorRows.h"

namespace korvel::platform {
class NetLoop;
}
namespace korvel::receiver {
class Receiver;
}
namespace korvel::settings {
enum class WriteName;
}

namespace korvel::app::win32 {

struct ShellConfig {
    std::filesystem::path storage;  // the storage folder
    std::optional<int> port;        // --port: listen here for this run
    std::string serviceBase;        // product web service, no trailing "/"
    std::optional<announce::AddressEndpoints> addressEndpoints;
    std::filesystem::path programFolder;  // where the firewall tool would be
    std::function<std::string(const std::string& url)> fetch;
    AutostartLaunch autostart;  // what "开机启动" starts
};

// The windows of the menu items that later work fills in; unset: the item does nothing.
struct LaterWindows {
    std::function<void()> deviceNames;  // 定义来源代号, and the status bar's first part
    std::function<void()> outputRules;  // 输出规则…
    std::function<void()> checkTool;    // 检测所给条码是否扫描
    std::function<void(bool whole)> exportRecords;  // 导出当日记录 / 导出全部记录
    // What the receiver reports for them.
    std::function<void()> clientConnected;
    std::function<void(const settings::DeviceRow&)> deviceRegistered;
    std::function<void(const std::string& address)> deviceLeft;
    std::function<void()> checkRowsChanged;
    std::function<void(const std::string& gbk)> checkInstruction;
    std::function<void()> openCheckTool;
};

class Win32Shell final : public receiver::ReceiverView, public MainWindowEvents {
public:
    Win32Shell(ShellConfig config, MainWindow& window, receiver::Executor& executor);
    ~Win32Shell() override;
    Win32Shell(const Win32Shell&) = delete;
    Win32Shell& operator=(const Win32Shell&) = delete;

    void start();
    receiver::Receiver& receiver() { return *receiver_; }
    bool startupThreadsDone() const;
    void release();
    void shutDownDelivery();
    void exitBroadcast();
    // Ends the message loop with this exit code.
    void endProgram(int code);
    LaterWindows later;
    // The calendar's day ("yyyyMMdd").
    std::string calendarDay() const { return history_->calendarDay(); }

    // MainWindowEvents
    void menu(int id) override;
    bool control(int id, int code) override;
    void calendarPicked() override;
    void codeClicked() override;
    void statusClicked(int x) override;
    HBRUSH editColour(HWND control, HDC dc) override;
    void exitConfirmed() override;
    void closeConfirmed() override;

    // receiver::ReceiverView
    void historyLine(const std::string& line) override;
    void connectionSummary(const std::string& text) override;
    void uploadProgress(const std::string& text) override;
    void rosterChanged() override;
    void clientConnected(const std::string& address) override;
    void deviceRegistered(const link::DeviceConnection& connection) override;
    void deviceLeft(const std::string& address) override;
    void checkRowsChanged() override;
    void checkInstruction(const std::string& text) override;
    void openCheckTool() override;
    void reloadDay() override;
    void clipboardText(const std::string& text) override;
    void message(const std::string& title, const std::string& text, receiver::Icon icon) override;
    void notice(const std::string& text) override;
    void settingsRead() override;
    void trailingKeyChoiceOffered(bool offered) override;
    void usageGuide(const std::string& text) override;
    void usageGuideWanted(bool wanted) override;
    void historyWanted(bool wanted) override;
    void listening(const link::PortChoice& choice) override;
    void databaseOpened(bool ok) override;
    void updateFound(const receiver::UpdateNotice& notice) override;
    void codeBuildFailed(bool visible) override;
    void codePicture(const std::vector<uint8_t>& bmp, const std::string& payload) override;
    void codeBuildEnded() override;
    void qrFailed(const qr::QrError& error) override;
    void deliveryRoute(const std::string& how) override;
    void deliveryFailed(const std::string& why) override;
    void ask(const receiver::Question& question, std::function<void(bool)> answer) override;
    void deliveryOptionsChanged(const input::DeliveryOptions& options) override;
    std::optional<input::DeliveryOptions> currentDeliveryOptions() override;

private:
    void writeSetting(settings::WriteName name);
    void syncStateFromControls();
    void syncControlsFromState();
    void carryOut(const input::PanelChange& change);
    void fetchAll();
    void changePort();
    // "输入间隔…": asks for the pace in ms; refused unless 0..200.
    void choosePace();
    void showHelp();
    void showAbout();
    void toggleAutostart();
    void askReload();
    void openUrl(const std::string& path);
    void status(int part, const std::wstring& text);

    ShellConfig config_;
    MainWindow& window_;
    std::unique_ptr<platform::NetLoop> net_;
    std::unique_ptr<receiver::Receiver> receiver_;
    DeliveryPanel delivery_;
    std::unique_ptr<HistoryPanel> history_;
    bool exiting_ = false;
};

}  // namespace korvel::app::win32
