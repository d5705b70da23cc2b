#pragma once
// An ordered, thread-safe list of event descriptions shared by the recording
// keyboard and clipboard, so tests see key events and clipboard changes in
// the one order they happened.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace korvel::input {

class EventLog {
public:
    void add(std::string line);
    std::vector<std::string> lines() const;
    void clear();
    // Waits until the log holds `line`; false on time-out.
    bool waitFor(const std::string& line, std::chrono::milliseconds limit) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> lines_;
};

}  // namespace korvel::input
