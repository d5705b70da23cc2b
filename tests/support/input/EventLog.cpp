#include "support/input/EventLog.h"

#include <algorithm>

namespace korvel::input {

void EventLog::add(std::string line) {
    {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }
    changed_.notify_all();
}

std::vector<std::string> EventLog::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

void EventLog::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

bool EventLog::waitFor(const std::string& line, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(
        lock, limit, [&] { return std::find(lines_.begin(), lines_.end(), line) != lines_.end(); });
}

}  // namespace korvel::input
