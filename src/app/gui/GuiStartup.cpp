// The created handler's start-up: the three start-up threads and the server start.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>

#include "app/gui/Dialogs.h"
#include "app/gui/GuiShell.h"
#include "app/gui/MainWindow.h"
#include "announce/PublicAddress.h"
#include "platform/net/TcpServer.h"
#include "app/gui/QtText.h"
#include "app/gui/StatusStrip.h"
#include "app/gui/UiTexts.h"
#include "link/HistoryStoreLink.h"
#include "link/LinkHandler.h"
#include "settings/SettingsFile.h"
#include "store/HistoryStore.h"
#include "store/SqliteDatabase.h"

namespace korvel::app {

void GuiShell::start() {
    // The first-run test must see the storage folder before the database thread
    // creates it.
    std::error_code ec;
    const bool firstRun = !std::filesystem::is_directory(config_.storage, ec);
    if (firstRun) {
        const auto tool = config_.programFolder / ui::kFirewallTool;
        if (std::filesystem::is_regular_file(tool, ec))
            QProcess::startDetached(QString::fromStdString(tool.string()), {});
    }
    window_.codePendingLabel()->show();
    window_.codePicture()->show();

    threadsRunning_ = 3;
    threads_.emplace_back([this] { serverThread(); --threadsRunning_; });
    threads_.emplace_back([this] { databaseThread(); --threadsRunning_; });
    threads_.emplace_back([this] { addressThread(); --threadsRunning_; });

    openDelivery();  // with the Home hot key
}

bool GuiShell::startupThreadsDone() const { return threadsRunning_.load() == 0; }

bool GuiShell::waitForStartup(int timeoutMs) {
    // The threads hand work to this thread, so keep its events running meanwhile.
    QDeadlineTimer deadline(timeoutMs);
    while (!startupThreadsDone() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();  // effects the threads queued last
    return startupThreadsDone();
}

void GuiShell::serverThread() {
    // The settings, the controls they set and the port are the window's: all of it
    // runs on the window's thread, in one step, so no phone is served before the
    // options are in place and nothing reads the settings while they are filled.
    onUiThread([this] {
        settings_->readAll();
        applyStateToWindow();
        link::LinkOptions options;
        options.linkKey = state_.linkKey;
        options.showSourceDevice = state_.showSourceDevice;
        handler_ = std::make_unique<link::LinkHandler>(options, *server_, *this, *storeLink_,
                                                       clock_, roster_);
        listenOn(config_.port ? *config_.port : state_.port);
    });
    {
        std::lock_guard<std::mutex> lock(settingsMutex_);
        settingsApplied_ = true;
    }
    settingsRead_.notify_all();
    rebuildCode();
    serverStarted_ = true;
    emit serverReady();
}

bool GuiShell::listenOn(int wanted) {
    const link::PortChoice choice = server_->listen(wanted);
    state_.port = choice.port;
    port_ = choice.port;
    if (!choice.bound) {
        // A port that cannot be bound must not pass unnoticed: the phones could not connect.
        window_.status()->setPart(1, QStringLiteral("端口%1无法监听：%2")
                                         .arg(choice.port)
                                         .arg(QString::fromStdString(choice.failure)));
    }
    return choice.bound;
}

void GuiShell::databaseThread() {
    if (store_->openOrCreate(config_.storage)) {
        databaseOpen_ = true;
        // The day's lines take their form and names from the settings: wait for them.
        {
            std::unique_lock<std::mutex> lock(settingsMutex_);
            settingsRead_.wait_for(lock, std::chrono::seconds(30), [this] { return settingsApplied_; });
        }
        showDay();
        checkForUpdate();
        return;
    }
    checkForUpdate();
    onUiThread([this] {
        dialogs_.message(QString::fromUtf8(ui::kTitleNotice), QString::fromUtf8(ui::kDatabaseFailed),
                         BoxIcon::NoIcon);
        exitBroadcast();
    });
}

void GuiShell::addressThread() {
    if (!config_.addressEndpoints) return;
    announce::FetchText fetch = config_.fetch;
    publicAddress_->set(announce::PublicAddressLookup(*config_.addressEndpoints, fetch));
    rebuildCode();
}

void GuiShell::rebuildCode() { code_->rebuildConnectionCode(); }

}  // namespace korvel::app
