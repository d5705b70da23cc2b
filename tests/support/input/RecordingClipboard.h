#pragma once
// A clipboard that records every text put on it ("clipboard ABC", UTF-8) in
// the shared event log and counts pastes the test declares served.
#include <condition_variable>
#include <mutex>
#include <string>

#include "input/Clipboard.h"
#include "support/input/EventLog.h"

namespace korvel::input {

class RecordingClipboard : public Clipboard {
public:
    explicit RecordingClipboard(EventLog& log) : log_(log) {}

    Outcome setText(std::string_view gbk) override;
    bool reportsServed() const override { return true; }
    std::uint64_t servedCount() const override;
    bool waitServed(std::uint64_t after, std::chrono::milliseconds limit) override;

    // A program fetched the text: logs "paste served <text>".
    void serve();
    std::string text() const;  // GBK

private:
    EventLog& log_;
    mutable std::mutex mutex_;
    std::condition_variable served_;
    std::string text_;
    std::uint64_t count_ = 0;
};

}  // namespace korvel::input
