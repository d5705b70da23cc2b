#pragma once
// The clipboard through wlroots' data control: we offer the text as a data
// source of our own, so it works without a window (headless receiver) and
// beside Qt. Every request for the text is served and counted: that is how
// delivery knows the target has pasted. A target reads a paste at its own
// pace (GTK 4 reads it asynchronously and inserts it only after the end of
// the data), so a request counts once the target has read all of the text
// and the pipe is closed, and waitServed reports it after a settle time for
// the insertion.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "input/Clipboard.h"
#include "platform/wayland/WaylandSession.h"

struct zwlr_data_control_manager_v1;
struct zwlr_data_control_device_v1;
struct zwlr_data_control_offer_v1;
struct zwlr_data_control_source_v1;

namespace korvel::platform {

class DataControlClipboard : public input::Clipboard {
public:
    struct Settings {
        // How long after a fetch the target is given to insert the text.
        std::chrono::milliseconds settle{40};
        // How long a target may take to read the text before its pipe is closed anyway.
        std::chrono::milliseconds readLimit{2000};
    };

    // Null with `error` set when the compositor offers no data control.
    static std::unique_ptr<DataControlClipboard> create(std::shared_ptr<WaylandSession> session,
                                                        Settings settings, std::string* error);
    ~DataControlClipboard() override;

    input::Outcome setText(std::string_view gbk) override;
    bool reportsServed() const override { return true; }
    std::uint64_t servedCount() const override;
    bool waitServed(std::uint64_t after, std::chrono::milliseconds limit) override;
    // The text last put on the clipboard (GBK), empty before the first.
    std::string text() const;

private:
    struct Source;
    struct Events;
    struct Reading {
        int fd;
        bool counts;  // a request for the current text
        std::chrono::steady_clock::time_point since;
    };
    void drainLoop();

    DataControlClipboard(std::shared_ptr<WaylandSession> session, Settings settings,
                         zwlr_data_control_manager_v1* manager,
                         zwlr_data_control_device_v1* device);

    std::shared_ptr<WaylandSession> session_;
    Settings settings_;
    zwlr_data_control_manager_v1* manager_;
    zwlr_data_control_device_v1* device_;
    zwlr_data_control_offer_v1* selection_ = nullptr;  // session thread only
    Source* current_ = nullptr;                        // session thread only

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t served_ = 0;
    std::chrono::steady_clock::time_point lastServed_;
    bool owned_ = false;
    std::string text_;
    std::vector<Reading> reading_;  // pipes written, not yet read to the end
    bool stopping_ = false;
    std::thread drainer_;
};

}  // namespace korvel::platform
