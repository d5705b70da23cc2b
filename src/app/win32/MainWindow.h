#pragma once
// The main window `MainWindow` on Win32: its class and procedure, the form and
// menus, and the window's life: show, hide to the tray, the tray icon and its
// menu, the close confirmation, the exit question and a later start asking for
// the window. Everything else it hands to its events (the receiver's side).
#include <windows.h>

#include <memory>
#include <string>

#include "app/win32/Form.h"
#include "app/win32/Menus.h"

namespace korvel::app {
class Win32Executor;
}

namespace korvel::app::win32 {

class Tray;

class MainWindowEvents {
public:
    virtual ~MainWindowEvents() = default;
    // A menu item the window does not handle itself.
    virtual void menu(int id) = 0;
    // WM_COMMAND of a control; false when nothing took it.
    virtual bool control(int id, int code) = 0;
    virtual void calendarPicked() = 0;
    virtual void codeClicked() = 0;
    // A click on the status bar, `x` pixels at 96 DPI from its left.
    virtual void statusClicked(int x) = 0;
    // WM_CTLCOLOREDIT; null for the default colours.
    virtual HBRUSH editColour(HWND control, HDC dc) = 0;
    // "退出" answered Yes: release, broadcast "loginout", end with code 0.
    virtual void exitConfirmed() = 0;
    // The close question answered "确认退出": end without the broadcast.
    virtual void closeConfirmed() = 0;
};

class MainWindow {
public:
    // `instance` names this program's instance (see SingleInstance); `outputRules`:
    // the build has output rules.
    MainWindow(Win32Executor& executor, const std::wstring& instance, bool outputRules);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    void setEvents(MainWindowEvents* events) { events_ = events; }
    HWND handle() const { return form_.window; }
    const Form& form() const { return form_; }
    const Menus& menus() const { return menus_; }
    UINT dpi() const { return dpi_; }
    bool ok() const { return form_.window != nullptr; }

    void showWindow();  // restore, bring forward, clear the hidden-in-tray flag
    void hideToTray();  // minimise and hide; set the flag
    bool hiddenInTray() const { return hiddenInTray_; }
    // Record panel shown (760 wide) or not (238 wide), with the status bar parts.
    void layOutRecordPanel(bool shown);
    // The top left shows the connection code, or the calendar in its place.
    void showCodeArea(bool code);
    // The connection code's labels as its builds leave them; shown while the code area is.
    void setCodePending(bool shown);
    void setCodeFailed(bool shown);
    void removeTrayIcon();
    // The exit question ("退出"); Yes tells the events.
    void askExit();

    // The window class of an instance; a later start looks for it.
    static std::wstring className(const std::wstring& instance);

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void command(int id, int code);
    LRESULT notify(const NMHDR& header);
    void trayEvent(UINT event);
    void close();
    void dpiChanged(UINT dpi, const RECT& suggested);

    Win32Executor& executor_;
    MainWindowEvents* events_ = nullptr;
    Form form_;
    Menus menus_;
    std::unique_ptr<Tray> tray_;
    UINT dpi_ = 96;
    bool recordPanel_ = true;
    bool codeArea_ = true;
    bool codePending_ = false;
    bool codeFailed_ = false;
    bool hiddenInTray_ = false;
    bool closing_ = false;
};

}  // namespace korvel::app::win32
