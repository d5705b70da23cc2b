#include "app/headless/HeadlessMain.h"

#include <asio/post.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "announce/ServiceAddress.h"
#include "app/cli/StorageLockText.h"
#include "app/headless/HeadlessConsole.h"
#include "app/headless/StopRequests.h"
#include "http/HttpFetch.h"
#include "platform/delivery/DesktopDelivery.h"
#include "platform/folders/StorageFolder.h"
#include "platform/folders/StorageLock.h"
#include "platform/net/NetLoop.h"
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
    platform::DesktopTyping typing = platform::openDesktopDelivery(storage, &handle.error);
    handle.delivery = std::move(typing.delivery);
    handle.ownClipboard = typing.ownClipboard;
    handle.route = std::move(typing.route);
    return handle;
}

}  // namespace

int runHeadless(const Options& options) {
    raiseOpenFileLimit();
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

    // A stop request: "loginout" to every phone, then the end (exit 0).
    StopRequests stopRequests(loop.io(), [&] {
        asio::post(loop.io(), [&] {
            if (ending) return;
            receiver.exitBroadcast([&] { end(0); });
        });
    });

    receiver.start();
    loop.runHere();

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
