#pragma once
// A clipboard that only keeps the text, for a desktop that lets no program
// without the focus set the real one: the keyboard types the kept text where
// delivery presses Ctrl+V, which is what a paste of it would have given.
#include <mutex>
#include <string>

#include "input/Clipboard.h"
#include "text/Gbk.h"

namespace korvel::platform {

class KeptClipboard : public input::Clipboard {
public:
    input::Outcome setText(std::string_view gbk) override {
        std::lock_guard lock(mutex_);
        text_ = text::gbkToUtf8(gbk);
        return input::Outcome::ok();
    }
    // The text is typed at once, in order with the keys: nothing to wait for.
    bool reportsServed() const override { return false; }
    std::uint64_t servedCount() const override { return 0; }
    bool waitServed(std::uint64_t, std::chrono::milliseconds) override { return false; }

    // UTF-8.
    std::string text() const {
        std::lock_guard lock(mutex_);
        return text_;
    }

private:
    mutable std::mutex mutex_;
    std::string text_;
};

}  // namespace korvel::platform
