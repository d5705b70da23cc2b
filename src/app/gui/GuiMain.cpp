#include "app/gui/GuiMain.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFont>
#include <QLibraryInfo>
#include <cstdio>
#include <cstdlib>

#include "app/cli/AutostartCommand.h"
#include "app/cli/ServiceChoice.h"
#include "app/cli/StorageLockText.h"
#include "app/gui/AutostartItem.h"
#include "app/gui/GuiShell.h"
#include "app/gui/MainWindow.h"
#include "app/gui/QtDialogs.h"
#include "app/gui/QtTranslation.h"
#include "app/gui/UpdateCheck.h"
#include "http/HttpFetch.h"
#include "platform/desktop/SignalWatcher.h"
#include "platform/desktop/SingleInstance.h"
#include "platform/folders/StorageFolder.h"
#include "platform/folders/StorageLock.h"

namespace korvel::app {

namespace {

// With KORVEL_READY_FILE set, the moment the server listens and the window is shown
// is written there (milliseconds since the epoch): the start-up benchmark reads it.
void markReady() {
    const QByteArray file = qgetenv("KORVEL_READY_FILE");
    if (file.isEmpty()) return;
    QFile out(QString::fromLocal8Bit(file));
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + "\n");
}

}  // namespace

int runGui(int argc, char** argv, const Options& options) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);  // the tray keeps the program alive
    // The form's places were laid out for 12-pixel text (9 points at 96 dpi).
    QFont font = app.font();
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), font.family()});
    font.setPixelSize(12);
    app.setFont(font);
    const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!installQtChinese(app, translations))
        std::fprintf(stderr,
                     "korvel: Qt's Chinese translation (qtbase_zh_CN.qm) is missing from %s; "
                     "standard buttons stay English\n",
                     qPrintable(translations));

    QtDialogs dialogs;
    MainWindow window(dialogs);
    dialogs.setParentWidget(&window);
    bindAutostartItem(window.actions().autostart, dialogs, autostartLaunch(options));
    if (options.tray)
        window.hideToTray();  // started at login: ready, out of the way
    else
        window.showWindow();

    platform::SingleInstance instance;
    if (!instance.acquire()) {
        instance.notifyRunning();
        return 0;
    }
    QObject::connect(&instance, &platform::SingleInstance::activationRequested, &window,
                     &MainWindow::bringForwardFromOtherStart);

    GuiConfig config;
    config.storage = platform::storageFolder(options.storage);
    // After the hand-over above, so a second start still brings this window
    // forward: one receiver per history, window or headless.
    const platform::StorageLockResult folderLock = platform::lockStorageFolder(config.storage);
    if (!folderLock.lock) {
        const QString text = QString::fromStdString(app::storageLockText(folderLock));
        std::fprintf(stderr, "korvel: %s\n", qPrintable(text));
        if (folderLock.holderPid != 0) {
            dialogs.message(QStringLiteral("Korvel"), text, BoxIcon::Error);
            return 1;
        }
    }
    config.port = options.port;
    const ServiceChoice service = chooseService(options.serviceUrl);
    if (service.warning) std::fprintf(stderr, "korvel: %s\n", service.warning->c_str());
    config.serviceBase = QString::fromStdString(service.base.secure);
    config.addressEndpoints = service.endpoints;
    config.programFolder =
        std::filesystem::path(QCoreApplication::applicationDirPath().toStdString());
    config.fetch = [](const std::string& url) { return http::fetchText(url); };

    GuiShell shell(config, window, dialogs);
    QObject::connect(&shell, &GuiShell::startedListening, &app, [] { markReady(); });
    // Logout, kill or Ctrl+C end the program like "退出" answered Yes: phones
    // hear "loginout" and the keyboard is given back.
    platform::SignalWatcher stopSignals;
    bool stopping = false;
    QObject::connect(&stopSignals, &platform::SignalWatcher::stopRequested, &shell, [&](int) {
        if (stopping) return;
        stopping = true;
        shell.release();
        shell.exitBroadcast();
    });
    shell.start();

    const int code = app.exec();
    if (!shell.startupThreadsDone()) {
        // A start-up thread still waits on the network; nothing of it is needed now.
        shell.shutDownDelivery();
        std::fflush(stdout);
        std::_Exit(code);
    }
    return code;
}

}  // namespace korvel::app
