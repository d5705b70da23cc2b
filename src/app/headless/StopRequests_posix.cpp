#include <sys/resource.h>

#include <asio/signal_set.hpp>
#include <csignal>

#include "app/headless/StopRequests.h"

namespace korvel::app {

struct StopRequests::Watch {
    asio::signal_set signals;
    explicit Watch(asio::io_context& io) : signals(io, SIGINT, SIGTERM) {}
};

StopRequests::StopRequests(asio::io_context& io, std::function<void()> requestStop)
    : watch_(std::make_unique<Watch>(io)) {
    watch_->signals.async_wait(
        [requestStop = std::move(requestStop)](const std::error_code& ec, int) {
            if (!ec) requestStop();
        });
}

StopRequests::~StopRequests() = default;

void StopRequests::finished() {}

void raiseOpenFileLimit() {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
}

}  // namespace korvel::app
