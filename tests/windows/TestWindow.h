#pragma once
// A real Win32 target for the Windows backends: a top-level window holding an
// EDIT control, on a thread of its own that pumps messages the way every
// Windows program does (GetMessage, TranslateMessage, DispatchMessage). Every
// WM_KEYDOWN, WM_KEYUP and WM_CHAR that reaches the EDIT is recorded with its
// wParam and lParam before the control handles it.
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "input/Keyboard.h"

namespace korvel::wintest {

// The clipboard's text as another program reads it.
std::wstring clipboardText();

class TestWindow {
public:
    explicit TestWindow(bool multiline = false);
    ~TestWindow();

    HWND frame() const { return frame_; }
    HWND edit() const { return edit_; }
    bool ok() const { return edit_ != nullptr; }

    std::wstring text() const;                     // WM_GETTEXT of the EDIT
    std::vector<input::PostedMessage> received();  // in arrival order
    void clear();                                  // empties the text and the record
    // Brings the window to the front and gives the EDIT the keyboard focus.
    bool focus();
    POINT editCentre() const;  // in screen coordinates
    // Waits until `done` holds for the text, or the limit passed.
    bool waitForText(const std::function<bool(const std::wstring&)>& done,
                     std::chrono::milliseconds limit);
    bool waitForMessages(size_t count, std::chrono::milliseconds limit);

private:
    void run(bool multiline);
    static LRESULT CALLBACK editProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND frame_ = nullptr;
    HWND edit_ = nullptr;
    WNDPROC editDefault_ = nullptr;
    DWORD threadId_ = 0;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<input::PostedMessage> received_;
    std::thread thread_;
};

// "WM_CHAR 0x8BD5 0x00000001" lines, for readable comparisons.
std::vector<std::string> describe(const std::vector<input::PostedMessage>& messages);

}  // namespace korvel::wintest
