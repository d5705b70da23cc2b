#include "platform/win32/Win32Clipboard.h"

#include <cstring>

#include "platform/win32/WideText.h"

namespace korvel::platform {
namespace {

using input::Outcome;

// Another program may hold the clipboard open for a moment.
bool openClipboard(HWND owner) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (OpenClipboard(owner)) return true;
        Sleep(10);
    }
    return false;
}

HGLOBAL copyToGlobal(const std::wstring& text) {
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory) return nullptr;
    void* p = GlobalLock(memory);
    if (!p) {
        GlobalFree(memory);
        return nullptr;
    }
    std::memcpy(p, text.c_str(), bytes);
    GlobalUnlock(memory);
    return memory;
}

}  // namespace

Win32Clipboard::Win32Clipboard() = default;

std::unique_ptr<Win32Clipboard> Win32Clipboard::open(std::string* error) {
    std::unique_ptr<Win32Clipboard> c(new Win32Clipboard());
    c->thread_ =
        std::make_unique<MessageThread>([raw = c.get()](HWND w, UINT m, WPARAM wp, LPARAM lp) {
            return raw->onMessage(w, m, wp, lp);
        });
    if (!c->thread_->window()) {
        if (error) *error = "cannot create the clipboard owner window";
        return nullptr;
    }
    return c;
}

Win32Clipboard::~Win32Clipboard() { thread_.reset(); }

Outcome Win32Clipboard::setText(std::string_view gbk) {
    std::wstring wide = gbkToWide(gbk);
    return thread_->call([this, &wide]() -> Outcome {
        HWND owner = thread_->window();
        if (!openClipboard(owner))
            return Outcome::retry("the clipboard is held by another program");
        EmptyClipboard();  // WM_DESTROYCLIPBOARD of an earlier offer of ours comes first
        text_ = std::move(wide);
        SetClipboardData(CF_UNICODETEXT, nullptr);  // delayed: WM_RENDERFORMAT makes it
        const bool ours = GetClipboardOwner() == owner;
        CloseClipboard();
        {
            std::lock_guard lock(mutex_);
            owned_ = ours;
        }
        changed_.notify_all();
        return ours ? Outcome::ok() : Outcome::failed("the clipboard did not take the text");
    });
}

std::uint64_t Win32Clipboard::servedCount() const {
    std::lock_guard lock(mutex_);
    return served_;
}

bool Win32Clipboard::waitServed(std::uint64_t after, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit, [&] { return served_ > after || !owned_; });
    return served_ > after;
}

bool Win32Clipboard::render() {
    HGLOBAL memory = copyToGlobal(text_);
    if (memory && SetClipboardData(CF_UNICODETEXT, memory)) return true;
    if (memory) GlobalFree(memory);
    return false;
}

std::optional<LRESULT> Win32Clipboard::onMessage(HWND window, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_RENDERFORMAT:
            // The clipboard is open for the program that asked; we only hand the data over.
            if (wParam == CF_UNICODETEXT && render()) {
                {
                    std::lock_guard lock(mutex_);
                    ++served_;
                }
                changed_.notify_all();
            }
            return 0;
        case WM_RENDERALLFORMATS:
            // We are going: leave the text behind for later pastes.
            if (OpenClipboard(window)) {
                if (GetClipboardOwner() == window) render();
                CloseClipboard();
            }
            return 0;
        case WM_DESTROYCLIPBOARD: {
            std::lock_guard lock(mutex_);
            owned_ = false;
        }
            changed_.notify_all();
            return 0;
        default:
            return std::nullopt;
    }
}

}  // namespace korvel::platform
