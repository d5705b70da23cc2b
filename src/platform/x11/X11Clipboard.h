#pragma once
// The CLIPBOARD selection owned on a connection and thread of our own, so it
// works in the headless receiver (no Qt GUI) as well as beside Qt. It serves
// TARGETS, TIMESTAMP, UTF8_STRING, TEXT, text/plain;charset=utf-8 and STRING
// (Latin-1), and counts every text request it served: that is how delivery
// knows the target has pasted.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <string>

#include "input/Clipboard.h"
#include "platform/x11/EventThread.h"
#include "platform/x11/X11Connection.h"

namespace korvel::platform {

class X11Clipboard : public input::Clipboard {
public:
    // Null with `error` set when the display cannot be opened.
    static std::unique_ptr<X11Clipboard> open(const char* displayName, std::string* error);
    ~X11Clipboard() override;

    // GBK text; returns once we own the selection (or failed to).
    input::Outcome setText(std::string_view gbk) override;
    // The same for UTF-8 text (Qt front ends).
    input::Outcome setUtf8(std::string utf8);
    bool reportsServed() const override { return true; }
    std::uint64_t servedCount() const override;
    bool waitServed(std::uint64_t after, std::chrono::milliseconds limit) override;

    // Called on the clipboard's thread after each served text request.
    void onServed(std::function<void()> callback);

private:
    explicit X11Clipboard(std::unique_ptr<X11Connection> connection);
    void onEvent(XEvent& event);
    void takeOwnership(Time time);
    void answer(const XSelectionRequestEvent& request);
    bool convert(Window requestor, Atom target, Atom property);

    std::unique_ptr<X11Connection> connection_;
    Window window_ = None;
    Atom clipboard_, targets_, timestamp_, utf8_, text_, textPlainUtf8_, textPlain_, stampProperty_;

    // Thread only.
    std::deque<std::pair<std::string, std::shared_ptr<std::promise<input::Outcome>>>> pending_;
    std::string text_utf8_;
    Time ownedSince_ = CurrentTime;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t served_ = 0;
    bool owned_ = false;
    std::function<void()> servedCallback_;

    std::atomic<std::uint64_t> stampsAsked_{0}, stampsSeen_{0};

    std::unique_ptr<EventThread> thread_;  // last: stops first
};

}  // namespace korvel::platform
