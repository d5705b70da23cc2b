#include "app/headless/HeadlessMain.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <asio/post.hpp>
#include <asio/signal_set.hpp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "announce/ServiceAddress.h"
#include "app/cli/StorageLockText.h"
#include "app/headless/HeadlessConsole.h"
#include "http/HttpFetch.h"
#include "platform/folders/StorageFolder.h"
#include "platform/folders/StorageLock.h"
#include "platform/net/NetLoop.h"
#ifdef _WIN32
#include "platform/win32/ConsoleStop.h"
#include "platform/win32/DesktopDelivery.h"
#else
#include "platform/x11/DesktopDelivery.h"
#endif
#include "receiver/Receiver.h"
#include "text/Gbk.h"

namespace korvel::app {

namespace {

// The receiver's thread is the one that runs the network loop.
class LoopExecutor final : public receiver::Executor {
public:
    explicit LoopExecutor(platform::NetLoop& loop)
        : loop_(loop), owner_(std::this_thread::get_id()) {}
    void post(std::function<void()> f) override { asio::post(loop_.io(), std::move(f)); }
    bool onThread() const override { return std::this_thread::get_id() == owner_; }

private:
    platform::NetLoop& loop_;
    std::thread::id owner_;
};

// Typing on the desktop's display, when there is one.
receiver::DeliveryHandle openDelivery(const std::filesystem::path& storage) {
    receiver::DeliveryHandle handle;
#ifdef _WIN32
    auto desktop =
        std::shared_ptr<platform::DesktopDelivery>(platform::openDesktopDelivery(&handle.error));
#else
    auto desktop = std::shared_ptr<platform::DesktopDelivery>(
        platform::openDesktopDelivery(nullptr, &handle.error));
#endif
    if (!desktop) return handle;
#ifndef _WIN32
    std::string why;
    if (!platform::listenForPicks(*desktop, storage, &why))
        desktop->route += "；korvel --pick 不可用：" + why;
    handle.route = desktop->route;
#else
    (void)storage;
#endif
    handle.delivery = std::shared_ptr<input::KeystrokeDelivery>(desktop, desktop->delivery.get());
    handle.ownClipboard = desktop->clipboard != nullptr;
    return handle;
}

}  // namespace

int runHeadless(const Options& options) {
#ifndef _WIN32
    // Every phone is a socket: the soft limit on open files (often 1,024) must
    // not turn phones away while the system allows more.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
#endif
    platform::NetLoop loop;
    LoopExecutor executor(loop);
    int exitCode = 0;
    bool ending = false;
    auto end = [&](int code) {
        if (ending) return;
        ending = true;
        exitCode = code;
        loop.stop();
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
    config.openDelivery = [storage = config.storage] { return openDelivery(storage); };
    config.listenAfterDatabase = true;

    receiver::Receiver receiver(config, console, executor, loop);

    // SIGINT and SIGTERM: "loginout" to every phone, then the end (exit 0).
    asio::signal_set stopSignals(loop.io(), SIGINT, SIGTERM);
    stopSignals.async_wait([&](const std::error_code& ec, int) {
        if (ec || ending) return;
        receiver.exitBroadcast([&] { end(0); });
    });
#ifdef _WIN32
    // Ctrl+C, Ctrl+Break and closing the console: the same end as SIGTERM.
    platform::ConsoleStop consoleStop([&] {
        asio::post(loop.io(), [&] {
            if (ending) return;
            receiver.exitBroadcast([&] { end(0); });
        });
    });
#endif

    receiver.start();
    loop.runHere();

    receiver.release();
    std::fflush(stdout);
    std::fflush(stderr);
#ifdef _WIN32
    consoleStop.finished();
#endif
    if (!receiver.startupThreadsDone()) {
        // A start-up thread still waits on the network (the public address);
        // nothing of it is needed now. Put the keyboard back in order and end.
        receiver.shutDownDelivery();
        std::_Exit(exitCode);
    }
    return exitCode;
}

}  // namespace korvel::app
