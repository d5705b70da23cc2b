#include "app/headless/HeadlessMain.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "announce/ServiceAddress.h"
#include "app/cli/StorageLockText.h"
#include "app/headless/HeadlessConsole.h"
#include "app/headless/StopRequests.h"
#include "http/HttpFetch.h"
#include "platform/delivery/DesktopDelivery.h"
#include "platform/folders/StorageFolder.h"
#include "platform/folders/StorageLock.h"
#include "platform/net/NetLoop.h"
#include "receiver/QueueExecutor.h"
#include "receiver/Receiver.h"
#include "text/Gbk.h"

namespace korvel::app {

namespace {}  // namespace

int runHeadless(const Options& options) {
    raiseOpenFileLimit();
    // The network runs on a thread of its own and hands every arrival to this
    // thread, the receiver's, in the order it came, as in the window: a phone's
    // add waits at most for a step of another phone's upload batch.
    platform::NetLoop loop;
    receiver::QueueExecutor executor;
    int exitCode = 0;
    bool ending = false;
    auto end = [&](int code) {
        if (ending) return;
        ending = true;
        exitCode = code;
        executor.stop();
    };
    HeadlessConsole console(stdout, stderr, end);

    receiver::ReceiverConfig config;
    config.storage = platform::storageFolder(options.storage);
    // One receiver per history: a second one's adds would fail on the first
    // one's locks, unanswered.
    const platform::StorageLockResult folderLock = platform::lockStorageFolder(config.storage);
    if (!folderLock.lock) {
        console.report("错误: ", text::utf8ToGbk(storageLockText(folderLock)));
        if (folderLock.holderPid != 0) return 1;
    }
    config.port = options.port;
    config.fetch = [](const std::string& url) { return http::fetchText(url); };
    if (const auto base = announce::serviceBase(options.serviceUrl))
        config.addressEndpoints = announce::addressEndpoints(*base);
    else
        console.report("错误: ", text::utf8ToGbk("服务地址无效：" + options.serviceUrl));
    // Typing on the desktop's display, when there is one.
    config.openDelivery = [storage = config.storage] {
        return platform::openDesktopDelivery(storage);
    };
    config.listenAfterDatabase = true;

    receiver::Receiver receiver(config, console, executor, loop);

    // A stop request: "loginout" to every phone, then the end (exit 0).
    StopRequests stopRequests(loop.io(), [&] {
        executor.post([&] {
            if (ending) return;
            receiver.exitBroadcast([&] { end(0); });
        });
    });

    loop.startThread();
    receiver.start();
    executor.run();
    loop.stop();  // what the network still hands over would not run

    receiver.release();
    std::fflush(stdout);
    std::fflush(stderr);
    stopRequests.finished();
    if (!receiver.startupThreadsDone()) {
        // A start-up thread still waits on the network (the public address);
        // nothing of it is needed now. Put the keyboard back in order and end.
        receiver.shutDownDelivery();
        std::_Exit(exitCode);
    }
    return exitCode;
}

}  // namespace korvel::app
