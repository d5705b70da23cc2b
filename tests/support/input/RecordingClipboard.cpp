#include "support/input/RecordingClipboard.h"

#include "text/Gbk.h"

namespace korvel::input {

Outcome RecordingClipboard::setText(std::string_view gbk) {
    {
        std::lock_guard lock(mutex_);
        text_ = gbk;
    }
    log_.add("clipboard " + text::gbkToUtf8(gbk));
    return Outcome::ok();
}

std::uint64_t RecordingClipboard::servedCount() const {
    std::lock_guard lock(mutex_);
    return count_;
}

bool RecordingClipboard::waitServed(std::uint64_t after, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return served_.wait_for(lock, limit, [&] { return count_ > after; });
}

void RecordingClipboard::serve() {
    std::string text;
    {
        std::lock_guard lock(mutex_);
        ++count_;
        text = text_;
    }
    log_.add("paste served " + text::gbkToUtf8(text));
    served_.notify_all();
}

std::string RecordingClipboard::text() const {
    std::lock_guard lock(mutex_);
    return text_;
}

}  // namespace korvel::input
