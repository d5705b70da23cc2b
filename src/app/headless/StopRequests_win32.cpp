#include <asio/signal_set.hpp>
#include <csignal>

#include "app/headless/StopRequests.h"
#include "platform/win32/ConsoleStop.h"

namespace korvel::app {

struct StopRequests::Watch {
    asio::signal_set signals;
    platform::ConsoleStop console;
    Watch(asio::io_context& io, std::function<void()> requestStop)
        : signals(io, SIGINT, SIGTERM), console(std::move(requestStop)) {}
};

StopRequests::StopRequests(asio::io_context& io, std::function<void()> requestStop)
    : watch_(std::make_unique<Watch>(io, requestStop)) {
    watch_->signals.async_wait(
        [requestStop = std::move(requestStop)](const std::error_code& ec, int) {
            if (!ec) requestStop();
        });
}

StopRequests::~StopRequests() = default;

void StopRequests::finished() { watch_->console.finished(); }

// Windows keeps no soft limit on sockets below what it allows.
void raiseOpenFileLimit() {}

}  // namespace korvel::app
