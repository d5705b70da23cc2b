#pragma once
// Everything the main window drives: the settings, the history database, the
// phone link and its roster, the connection code, delivery, the update check.
// It is the window's side of the core's seams (link host, store hand-offs,
// settings panels) and runs the start-up sequence.
#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "announce/ConnectionCode.h"
#include "announce/ServiceAddress.h"
#include "link/DeviceRoster.h"
#include "link/LinkPorts.h"
#include "settings/SettingsPanels.h"
#include "settings/SettingsState.h"
#include "store/StoreUi.h"

namespace korvel::settings {
class SettingsFile;
}
namespace korvel::store {
class SqliteDatabase;
class HistoryStore;
}  // namespace korvel::store
namespace korvel::link {
class LinkHandler;
class HistoryStoreLink;
}  // namespace korvel::link
namespace korvel::platform {
class TcpServer;
class X11Keyboard;
class X11Clipboard;
}  // namespace korvel::platform
namespace korvel::input {
class KeystrokeDelivery;
}

namespace korvel::app {

class CodeView;
class Dialogs;
class MainWindow;

struct GuiConfig {
    std::filesystem::path storage;   // the storage folder
    std::optional<int> port;         // --port: listen here for this run
    QString serviceBase;             // product web service, no trailing "/"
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
};

class GuiShell : public QObject,
                 public link::LinkHost,
                 public store::StoreUi,
                 public settings::SettingsPanels {
    Q_OBJECT
public:
    GuiShell(GuiConfig config, MainWindow& window, Dialogs& dialogs);
    ~GuiShell() override;

    // The created handler from the storage folder on: key list, threads, hot key.
    void start();
    // True once the server listens (or failed to) and the first code was built.
    bool serverStarted() const { return serverStarted_.load(); }
    int listeningPort() const;
    // Waits for the start-up threads (tests); true when all ended in time.
    bool waitForStartup(int timeoutMs);
    bool startupThreadsDone() const;
    // True when barcodes can be typed into other programs (an X11 display).
    bool deliveryReady() const { return delivery_ != nullptr; }
    // The window-destroy step: the database connection and the hot key go.
    void release();
    // Ends typing and gives the keyboard back as it was (spare keycodes
    // unbound), for an end that skips destructors.
    void shutDownDelivery();

    // Menu and click handlers (public for tests).
    void fetchAll();
    void changePort();
    void showHelp();
    void showAbout();
    void statusPressed(int x);
    void codeClicked();
    void showDay();
    void checkForUpdate();
    void exitBroadcast();

    settings::SettingsState& state() { return state_; }
    const link::DeviceRoster& roster() const { return roster_; }
    platform::TcpServer* server() const { return server_.get(); }

    // link::LinkHost
    void appendHistory(const std::string& line) override;
    void setStatus(int part, const std::string& text) override;
    void setClipboard(const std::string& text) override;
    void deliver(const std::string& barcode) override;
    std::string displayName(const std::string& deviceId) override;
    void recordDevice(const link::DeviceConnection& connection) override;
    void ensureDeviceEditor() override;
    void deviceLeft(const std::string& address) override;
    void reloadDay() override;

    // store::StoreUi
    void setStatusPart1(const std::string& gbkText) override;
    void showNotice(const std::string& gbkText) override;
    void showMessage(const std::string& gbkTitle, const std::string& gbkText,
                     store::MessageIcon icon) override;
    void processEvents() override;

    // settings::SettingsPanels
    void showMessage(std::string_view text, std::string_view title) override;
    void setKeyListVisible(bool visible) override;
    void setUsageText(std::string_view text) override;
    void setUsageVisible(bool visible) override;
    void applyRecordPanel(bool shown) override;

signals:
    // The server listens (or could not) and the first connection code is up.
    void serverReady();

private:
    void connectWindow();
    void writeSetting(const QString& writeName);
    void applyStateToWindow();
    void serverThread();
    void databaseThread();
    void addressThread();
    bool listenOn(int wanted);
    void rebuildCode();
    void showRoster();
    void openDelivery();
    void syncDeliveryOptions();
    // Runs `f` on the UI thread; from a worker it waits until `f` has run.
    void onUiThread(const std::function<void()>& f);

    GuiConfig config_;
    MainWindow& window_;
    Dialogs& dialogs_;
    settings::SettingsState state_;
    std::unique_ptr<settings::SettingsFile> settings_;
    std::unique_ptr<store::SqliteDatabase> db_;
    std::unique_ptr<store::HistoryStore> store_;
    std::unique_ptr<link::HistoryStoreLink> storeLink_;
    link::DeviceRoster roster_;
    link::SystemClock clock_;
    std::unique_ptr<platform::TcpServer> server_;
    std::shared_ptr<announce::PublicAddress> publicAddress_;
    std::unique_ptr<CodeView> codeView_;
    std::unique_ptr<announce::ConnectionCode> code_;
    std::atomic<int> port_{0};  // the listening port, read by code builds on any thread
    std::unique_ptr<link::LinkHandler> handler_;
    std::unique_ptr<platform::X11Keyboard> keyboard_;
    std::unique_ptr<platform::X11Clipboard> clipboard_;
    std::unique_ptr<input::KeystrokeDelivery> delivery_;  // after both: goes first
    // Home picks told by delivery whose ticks the panel does not show yet: until
    // then delivery's own options are newer than the panel's.
    std::atomic<int> capturesInFlight_{0};
    std::atomic<bool> serverStarted_{false};
    std::atomic<bool> databaseOpen_{false};
    std::atomic<int> threadsRunning_{0};
    std::mutex settingsMutex_;
    std::condition_variable settingsRead_;
    bool settingsApplied_ = false;  // under settingsMutex_
    std::vector<std::thread> threads_;
};

}  // namespace korvel::app
