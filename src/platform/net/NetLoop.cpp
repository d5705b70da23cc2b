#include "platform/net/NetLoop.h"

#include <asio/post.hpp>
#include <future>

namespace korvel::platform {

void NetLoop::runHere() {
    work_.emplace(io_.get_executor());
    io_.restart();
    io_.run();
}

void NetLoop::startThread() {
    if (thread_.joinable()) return;
    work_.emplace(io_.get_executor());
    io_.restart();
    ownThread_ = true;
    thread_ = std::thread([this] { io_.run(); });
}

void NetLoop::stop() {
    work_.reset();
    io_.stop();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
    ownThread_ = false;
}

void NetLoop::runAndWait(const std::function<void()>& f) {
    if (!runsElsewhere() || io_.stopped()) {
        f();
        return;
    }
    std::promise<void> done;
    asio::post(io_, [&] {
        f();
        done.set_value();
    });
    done.get_future().wait();
}

}  // namespace korvel::platform
