#include "app/headless/HeadlessMain.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "announce/ConsoleAnnouncement.h"
#include "app/headless/HeadlessConsole.h"
#include "platform/desktop/SignalWatcher.h"
#include "link/DeviceRoster.h"
#include "link/HistoryStoreLink.h"
#include "link/LinkHandler.h"
#include "link/LinkTexts.h"
#include "platform/desktop/StorageFolder.h"
#include "platform/net/TcpServer.h"
#include "platform/x11/DesktopDelivery.h"
#include "settings/SettingsFile.h"
#include "store/HistoryStore.h"
#include "store/SqliteDatabase.h"

namespace korvel::app {

int runHeadless(int argc, char** argv, const Options& options) {
    // The plain poll dispatcher: nothing here needs GLib's main loop, and it
    // costs every packet a few microseconds.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    HeadlessConsole console(stdout, stderr);
    platform::SignalWatcher stopSignals;
    if (!stopSignals.ok()) console.report("错误: ", link::gbk("无法接收停止信号"));

    const std::filesystem::path folder = platform::storageFolder(options.storage);
    // Every stored option, read as the window reads them; the key choice's
    // error message goes to standard error.
    struct ConsolePanels : settings::SettingsPanels {
        HeadlessConsole& console;
        explicit ConsolePanels(HeadlessConsole& c) : console(c) {}
        void showMessage(std::string_view text, std::string_view title) override {
            console.showMessage(std::string(title), std::string(text),
                                store::MessageIcon::Information);
        }
    } panels(console);
    settings::SettingsState stored;
    settings::SettingsFile(folder / "config.ini", stored, panels).readAll();
    // History lines name devices by nickname; a phone that registers for the
    // first time joins the map in memory (stored only by the window's editor).
    console.onDisplayName = [&stored](const std::string& id) {
        return stored.deviceNames.displayName(id);
    };
    console.onRecordDevice = [&stored](const link::DeviceConnection& c) {
        stored.deviceNames.addDeviceIfMissing(c.deviceId, c.displayName);
    };

    store::SqliteDatabase db;
    store::HistoryStore history(db, &console);
    if (!history.openOrCreate(folder)) {
        console.report("错误: ",
                       link::gbk("数据库连接失败，请重新运行，问题依旧请联系作者。QQ：Vastrel"));
        return 1;
    }

    platform::TcpServer server;
    link::SystemClock clock;
    link::DeviceRoster roster;
    link::HistoryStoreLink historyLink(history);
    link::LinkHandler handler({stored.linkKey, stored.showSourceDevice}, server, console,
                              historyLink, clock, roster);
    QObject::connect(&server, &platform::TcpServer::clientConnected, &app,
                     [&](const std::string& a) { handler.onClientConnected(a); });
    QObject::connect(&server, &platform::TcpServer::dataArrived, &app,
                     [&](const std::string& a, const std::string& b) { handler.onDataArrived(a, b); });
    QObject::connect(&server, &platform::TcpServer::clientLeft, &app,
                     [&](const std::string& a) { handler.onClientLeft(a); });

    // Delivery on the desktop's display, with the options of config.ini; set
    // before listening, so no barcode arrives before them. Without a display
    // barcodes are only stored, which is said once when delivery is on.
    std::string noDelivery;
    auto desktop = platform::openDesktopDelivery(nullptr, &noDelivery);
    if (desktop) {
        input::KeystrokeDelivery& delivery = *desktop->delivery;
        delivery.setOptions({stored.delivery.enabled, false, stored.delivery.trailingKeyOn,
                             stored.delivery.trailingKey});
        delivery.onError([&console](const std::string& e) {
            console.report("错误: ", link::gbk("键盘输出：" + e));
        });
        delivery.installHotKey();  // Home held by another program: enhanced delivery stays off
        console.onClipboard = [&delivery](const std::string& b) { delivery.setClipboard(b); };
        console.onDeliver = [&delivery](const std::string& b) { delivery.deliver(b); };
    } else if (stored.delivery.enabled) {
        console.report("错误: ",
                       link::gbk("键盘输出不可用（" + noDelivery + "），条码只保存不输入"));
    }

    const int wanted = options.port.value_or(stored.port);
    const link::PortChoice choice = server.listen(wanted);
    if (!choice.bound) {
        console.report("错误: ", link::gbk("无法监听端口 " + std::to_string(choice.port) + "：" +
                                            choice.failure));
        db.close();
        return 1;
    }
    console.report("", link::gbk("正在监听端口 " + std::to_string(choice.port)));

    // The connection code: drawn now, and again once the public address is known.
    const int listeningPort = choice.port;
    const announce::ConsoleAnnouncement announcement = announce::announceOnConsole(
        stderr, [listeningPort] { return listeningPort; }, options.serviceUrl, [] {
            if (QCoreApplication* a = QCoreApplication::instance())
                QMetaObject::invokeMethod(a, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        });
    if (!announcement.serviceUrlValid)
        console.report("错误: ", link::gbk("服务地址无效：" + options.serviceUrl));

    bool stopping = false;
    QObject::connect(&stopSignals, &platform::SignalWatcher::stopRequested, &app, [&](int) {
        if (stopping) return;
        stopping = true;
        roster.broadcastLoginOut(server);
        server.shutdown(1000, [&app] { app.quit(); });
    });

    app.exec();
    db.close();
    std::fflush(stdout);
    std::fflush(stderr);
    if (announcement.lookupRunning && *announcement.lookupRunning) {
        // The lookup thread still waits on the network and would wake up among
        // torn-down statics; end here, after putting the keyboard back in order.
        desktop.reset();
        std::_Exit(0);
    }
    return 0;
}

}  // namespace korvel::app
