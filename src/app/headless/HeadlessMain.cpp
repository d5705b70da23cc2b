#include "app/headless/HeadlessMain.h"

#include <QCoreApplication>
#include <cstdio>

#include "announce/ConsoleAnnouncement.h"
#include "app/headless/HeadlessConsole.h"
#include "app/headless/HeadlessSettings.h"
#include "app/headless/SignalWatcher.h"
#include "link/DeviceRoster.h"
#include "link/HistoryStoreLink.h"
#include "link/LinkHandler.h"
#include "link/LinkTexts.h"
#include "platform/desktop/StorageFolder.h"
#include "platform/net/TcpServer.h"
#include "store/HistoryStore.h"
#include "store/SqliteDatabase.h"

namespace korvel::app {

int runHeadless(int argc, char** argv, const Options& options) {
    // The plain poll dispatcher: nothing here needs GLib's main loop, and it
    // costs every packet a few microseconds.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    HeadlessConsole console(stdout, stderr);
    SignalWatcher stopSignals;
    if (!stopSignals.ok()) console.report("错误: ", link::gbk("无法接收停止信号"));

    const std::filesystem::path folder = platform::storageFolder(options.storage);
    const HeadlessSettings settings = readHeadlessSettings(folder);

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
    link::LinkHandler handler({settings.linkKey, settings.showSourceDevice}, server, console,
                              historyLink, clock, roster);
    QObject::connect(&server, &platform::TcpServer::clientConnected, &app,
                     [&](const std::string& a) { handler.onClientConnected(a); });
    QObject::connect(&server, &platform::TcpServer::dataArrived, &app,
                     [&](const std::string& a, const std::string& b) { handler.onDataArrived(a, b); });
    QObject::connect(&server, &platform::TcpServer::clientLeft, &app,
                     [&](const std::string& a) { handler.onClientLeft(a); });

    const int wanted = options.port.value_or(settings.port);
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
    QObject::connect(&stopSignals, &SignalWatcher::stopRequested, &app, [&](int) {
        if (stopping) return;
        stopping = true;
        roster.broadcastLoginOut(server);
        server.shutdown(1000, [&app] { app.quit(); });
    });

    app.exec();
    db.close();
    std::fflush(stdout);
    std::fflush(stderr);
    return 0;
}

}  // namespace korvel::app
