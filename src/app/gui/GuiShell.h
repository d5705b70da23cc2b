#pragma once
// The window's view of the receiver: it shows what the receiver reports and
// forwards what the user does (menus, clicks, panel changes). Everything the
// window and the headless program share lives in receiver::Receiver.
#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "receiver/ReceiverConfig.h"
#include "receiver/ReceiverView.h"

class QDialog;

namespace korvel::platform {
class NetLoop;
}
namespace korvel::receiver {
class Receiver;
}
namespace korvel::settings {
struct SettingsState;
enum class WriteName;
}  // namespace korvel::settings
namespace korvel::link {
class DeviceRoster;
}

namespace korvel::app {

class CheckTool;
class CodeView;
class DeviceEditorWindow;
class Dialogs;
class HistoryPanel;
class MainWindow;
class QtExecutor;

struct GuiConfig {
    std::filesystem::path storage;  // the storage folder
    std::optional<int> port;        // --port: listen here for this run
    QString serviceBase;            // product web service, no trailing "/"
    // Program folder, where the firewall tool would be.
    std::filesystem::path programFolder;
    // Fetches a URL as GBK text (empty on failure); tests replace it.
    std::function<std::string(const std::string& url)> fetch;
    // Ends the program with an exit code; tests replace it.
    std::function<void(int)> exitProgram;
    // Where start-up thread 3 asks for the public address; none: no lookup.
    std::optional<announce::AddressEndpoints> addressEndpoints;
    // The computer's addresses and the code's picture; empty: the real ones.
    std::function<std::vector<std::string>()> localAddresses;
    std::function<qr::QrResult<std::vector<uint8_t>>(std::string_view, announce::PictureSize)>
        picture;
    // The port a port change starts its search from; unset: a random one from 110 to 119.
    std::function<int()> portChangeStart;
    // Where export save dialogs start; empty: the documents folder.
    QString exportFolder;
};

class GuiShell : public QObject, public receiver::ReceiverView {
    Q_OBJECT
public:
    GuiShell(GuiConfig config, MainWindow& window, Dialogs& dialogs);
    ~GuiShell() override;

    // The created handler from the storage folder on: delivery, threads, hot key.
    void start();
    // True once the server listens (or failed to) and the first code was built.
    bool serverStarted() const;
    int listeningPort() const;
    // Waits for the start-up threads (tests); true when all ended in time.
    bool waitForStartup(int timeoutMs);
    bool startupThreadsDone() const;
    // True when barcodes can be typed into other programs (an X11 display).
    bool deliveryReady() const;
    // The window-destroy step: the database connection and the hot key go.
    void release();
    // Ends typing and gives the keyboard back as it was, for an end that skips destructors.
    void shutDownDelivery();

    // Menu and click handlers (public for tests).
    void fetchAll();
    void changePort();
    // "输入间隔…": asks for the pace in ms; refused unless 0..200.
    void choosePace();
    void showHelp();
    void showAbout();
    void statusPressed(int x);
    void codeClicked();
    void showDay();
    // "定义来源代号": the device-name editor, created on first use.
    void openDeviceEditor();
    // "输出规则…": the rules' dialog, not modal; null when the rules file is damaged.
    QDialog* openOutputRules();
    void checkForUpdate();
    void exitBroadcast();
    // "导出当日记录" (the calendar's day) or "导出全部记录".
    void exportRecords(bool wholeHistory);

    settings::SettingsState& state();
    const link::DeviceRoster& roster() const;
    receiver::Receiver& receiver() { return *receiver_; }
    HistoryPanel& historyPanel() { return *history_; }
    CheckTool& checkTool() { return *check_; }
    // The device-name editor; null until a phone connected or the user opened it.
    DeviceEditorWindow* deviceEditor() const { return editor_; }

    // receiver::ReceiverView
    void historyLine(const std::string& line) override;
    void connectionSummary(const std::string& text) override;
    void uploadProgress(const std::string& text) override;
    void rosterChanged() override;
    void clientConnected(const std::string& address) override;
    void deviceRegistered(const link::DeviceConnection& connection) override;
    void deviceLeft(const std::string& address) override;
    void reloadDay() override;
    void clipboardText(const std::string& text) override;
    void message(const std::string& title, const std::string& text, receiver::Icon icon) override;
    void notice(const std::string& text) override;
    void settingsRead() override;
    void trailingKeyChoiceOffered(bool visible) override;
    void usageGuide(const std::string& text) override;
    void usageGuideWanted(bool visible) override;
    void historyWanted(bool shown) override;
    void listening(const link::PortChoice& choice) override;
    void serverReady() override;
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
    void checkRowsChanged() override;
    void checkInstruction(const std::string& text) override;
    void openCheckTool() override;

signals:
    // The server listens (or could not) and the first connection code is up.
    void startedListening();

private:
    void connectWindow();
    DeviceEditorWindow& ensureDeviceEditor();
    void writeSetting(settings::WriteName name);
    // The state follows the menu ticks and the delivery panel, or they it.
    void syncStateFromControls();
    void syncControlsFromState();
    QString exportFolder() const;
    // The notice that a workbook could not be written and text is used instead,
    // once per run (the check tool's results export shares it).
    void showSpreadsheetNoticeOnce();

    GuiConfig config_;
    MainWindow& window_;
    Dialogs& dialogs_;
    std::unique_ptr<CodeView> codeView_;
    std::unique_ptr<QtExecutor> executor_;
    std::unique_ptr<platform::NetLoop> net_;
    std::unique_ptr<receiver::Receiver> receiver_;  // after the loop: goes first
    std::unique_ptr<HistoryPanel> history_;         // uses the receiver: goes before it
    std::unique_ptr<CheckTool> check_;              // uses the history panel: goes first
    DeviceEditorWindow* editor_ = nullptr;          // a child of the main window
    bool spreadsheetNoticeShown_ = false;
    bool exporting_ = false;
};

}  // namespace korvel::app
