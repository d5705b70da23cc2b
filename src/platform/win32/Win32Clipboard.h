#pragma once
// The clipboard seam on Windows: the barcode is offered as CF_UNICODETEXT
// with delayed rendering, owned by a window on a thread of our own. The text
// is made when a program first asks for it (WM_RENDERFORMAT), which is how
// delivery knows the target has pasted. It stays on the clipboard after that,
// and when the owner goes (WM_RENDERALLFORMATS) it is left there rendered.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "input/Clipboard.h"
#include "platform/win32/MessageThread.h"

namespace korvel::platform {

class Win32Clipboard : public input::Clipboard {
public:
    // Null with `error` set when the owner window cannot be made.
    static std::unique_ptr<Win32Clipboard> open(std::string* error);
    ~Win32Clipboard() override;

    // GBK text (code page 936); returns once the clipboard holds our offer.
    input::Outcome setText(std::string_view gbk) override;
    bool reportsServed() const override { return true; }
    std::uint64_t servedCount() const override;
    bool waitServed(std::uint64_t after, std::chrono::milliseconds limit) override;

private:
    Win32Clipboard();
    std::optional<LRESULT> onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool render();  // puts the text itself on the clipboard (thread only)

    std::wstring text_;  // thread only
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t served_ = 0;
    bool owned_ = false;
    std::unique_ptr<MessageThread> thread_;  // last: stops first
};

}  // namespace korvel::platform
