#include "app/win32/MainWindow.h"

#include <commctrl.h>

#include <cstdio>
#include <exception>

#include "about/Version.h"
#include "app/win32/AppIcon.h"
#include "app/win32/ChineseButtons.h"
#include "app/win32/CodePicture.h"
#include "app/win32/Dpi.h"
#include "app/win32/StatusBar.h"
#include "app/win32/Tray.h"
#include "app/win32/UiFont.h"
#include "app/win32/Win32Executor.h"
#include "app/win32/WindowIds.h"

namespace korvel::app::win32 {

namespace {
constexpr wchar_t kCaption[] = L"Korvel电脑端 " KORVEL_DISPLAY_VERSION;
}  // namespace

std::wstring MainWindow::className(const std::wstring& instance) {
    return std::wstring(kWindowClass) + (instance.empty() ? L"" : L":" + instance);
}

MainWindow::MainWindow(Win32Executor& executor, const std::wstring& instance, bool outputRules)
    : executor_(executor) {
    HINSTANCE module = GetModuleHandleW(nullptr);
    const std::wstring cls = className(instance);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.hInstance = module;
    setClassIcons(wc);
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = cls.c_str();
    RegisterClassExW(&wc);

    menus_ = buildMenus(outputRules);
    const UINT dpi = systemDpi();
    // A fixed-size window: no sizing border, no maximise box.
    HWND window = CreateWindowExW(0, cls.c_str(), kCaption,
                                  WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                  scaled(kLeft, dpi), scaled(kTop, dpi), scaled(kWideWidth, dpi),
                                  scaled(kHeight, dpi), nullptr, menus_.bar, module, this);
    if (!window) return;
    dpi_ = windowDpi(window);
    if (dpi_ != dpi)
        SetWindowPos(window, nullptr, scaled(kLeft, dpi_), scaled(kTop, dpi_),
                     scaled(kWideWidth, dpi_), scaled(kHeight, dpi_),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    form_ = createForm(window);
    applyFont(window, uiFont(dpi_));
    layOutForm(form_, dpi_);
    setWindowIcons(window, dpi_);
    setStatusParts(form_.status, true, dpi_);
    setStatusText(form_.status, 2, L"版本：" KORVEL_DISPLAY_VERSION);
    showCodeArea(true);
    tray_ = std::make_unique<Tray>(window, appIcon(scaled(16, dpi_)), kCaption);
    executor_.attach(window);
}

MainWindow::~MainWindow() {
    executor_.attach(nullptr);
    tray_.reset();
    if (form_.window) {
        dropBmp(form_.picture);
        SetWindowLongPtrW(form_.window, GWLP_USERDATA, 0);
        DestroyWindow(form_.window);
    }
}

LRESULT CALLBACK MainWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        static_cast<MainWindow*>(create->lpCreateParams)->form_.window = window;
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    // Nothing may unwind through the system's code.
    try {
        return self->onMessage(message, wParam, lParam);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvel: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "korvel: unknown error in the window\n");
    }
    return 0;
}

LRESULT MainWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND window = form_.window;
    switch (message) {
        case Win32Executor::kRunMessage:
            executor_.runNext();
            return 0;
        case WM_COMMAND:
            command(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_NOTIFY:
            return notify(*reinterpret_cast<const NMHDR*>(lParam));
        case WM_CTLCOLOREDIT:
            if (events_)
                if (HBRUSH brush = events_->editColour(reinterpret_cast<HWND>(lParam),
                                                       reinterpret_cast<HDC>(wParam)))
                    return reinterpret_cast<LRESULT>(brush);
            break;
        case WM_ACTIVATE:
            // The tray icon comes with the first activation.
            if (LOWORD(wParam) != WA_INACTIVE && !tray_->shown()) tray_->add();
            break;
        case WM_SIZE:
            if (wParam == SIZE_MINIMIZED && !hiddenInTray_ && ticked(menus_, kMinimizeToTray))
                PostMessageW(window, kHideToTray, 0, 0);  // not inside the state change
            else if (form_.status)
                SendMessageW(form_.status, WM_SIZE, 0, 0);
            break;
        case kHideToTray:
            if (!hiddenInTray_ && IsIconic(window)) hideToTray();
            return 0;
        case kOtherStart:
            // Another start asked for us: come forward unless hidden in the tray.
            if (!hiddenInTray_) showWindow();
            return 0;
        case kTrayMessage:
            trayEvent(static_cast<UINT>(lParam));
            return 0;
        case WM_DPICHANGED:
            dpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_CLOSE:
            close();
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            if (message == Tray::taskbarCreated() && tray_->shown()) {
                tray_->add();  // Explorer came back without our icon
                return 0;
            }
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void MainWindow::command(int id, int code) {
    switch (id) {
        case kShowWindow:
            showWindow();
            return;
        case kMinimizeToTray:
        case kRecordPanel:
            if (id == kRecordPanel) {
                layOutRecordPanel(!ticked(menus_, kRecordPanel));
            } else {
                setTick(menus_, id, !ticked(menus_, id));
            }
            if (events_) events_->menu(id);
            return;
        case kQuit:
            askExit();
            return;
        case kShowCode:
            showCodeArea(true);
            return;
        case kViewHistory:
            if (recordPanel_) layOutRecordPanel(true);
            showCodeArea(false);
            if (events_) events_->menu(id);
            return;
        case kCodePicture:
            if (code == STN_CLICKED && events_) events_->codeClicked();
            return;
        default:
            break;
    }
    if (!events_) return;
    if (id >= kShowWindow)
        events_->menu(id);
    else
        events_->control(id, code);
}

LRESULT MainWindow::notify(const NMHDR& header) {
    if (!events_) return 0;
    if (header.idFrom == kCalendar && header.code == MCN_SELECT) events_->calendarPicked();
    if (header.idFrom == kStatus && header.code == NM_CLICK) {
        const auto& mouse = reinterpret_cast<const NMMOUSE&>(header);
        events_->statusClicked(unscaled(mouse.pt.x, dpi_));
    }
    return 0;
}

void MainWindow::showWindow() {
    HWND window = form_.window;
    ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(window);
    hiddenInTray_ = false;
}

void MainWindow::hideToTray() {
    HWND window = form_.window;
    if (!tray_->shown() && !tray_->add()) {
        // Without a tray there is no way back to a hidden window: minimise only.
        ShowWindow(window, SW_MINIMIZE);
        return;
    }
    ShowWindow(window, SW_MINIMIZE);
    ShowWindow(window, SW_HIDE);
    hiddenInTray_ = true;
}

void MainWindow::trayEvent(UINT event) {
    if (event == WM_LBUTTONDBLCLK) {
        if (hiddenInTray_)
            showWindow();
        else
            hideToTray();
        return;
    }
    if (event == WM_RBUTTONUP || event == WM_CONTEXTMENU) {
        POINT at;
        GetCursorPos(&at);
        // The menu closes when the user clicks elsewhere only if the window is in front.
        SetForegroundWindow(form_.window);
        TrackPopupMenu(menus_.program, TPM_RIGHTBUTTON, at.x, at.y, 0, form_.window, nullptr);
        PostMessageW(form_.window, WM_NULL, 0, 0);
    }
}

void MainWindow::layOutRecordPanel(bool shown) {
    recordPanel_ = shown;
    setTick(menus_, kRecordPanel, shown);
    RECT r;
    GetWindowRect(form_.window, &r);
    SetWindowPos(form_.window, nullptr, 0, 0, scaled(shown ? kWideWidth : kNarrowWidth, dpi_),
                 r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(form_.status, WM_SIZE, 0, 0);
    setStatusParts(form_.status, shown, dpi_);
}

void MainWindow::showCodeArea(bool code) {
    codeArea_ = code;
    ShowWindow(form_.picture, code ? SW_SHOWNA : SW_HIDE);
    ShowWindow(form_.pending, code && codePending_ ? SW_SHOWNA : SW_HIDE);
    ShowWindow(form_.failed, code && codeFailed_ ? SW_SHOWNA : SW_HIDE);
    ShowWindow(form_.calendar, code ? SW_HIDE : SW_SHOWNA);
}

void MainWindow::setCodePending(bool shown) {
    codePending_ = shown;
    ShowWindow(form_.pending, shown && codeArea_ ? SW_SHOWNA : SW_HIDE);
}

void MainWindow::setCodeFailed(bool shown) {
    codeFailed_ = shown;
    ShowWindow(form_.failed, shown && codeArea_ ? SW_SHOWNA : SW_HIDE);
}

void MainWindow::removeTrayIcon() { tray_->remove(); }

void MainWindow::close() {
    if (closing_) {
        DestroyWindow(form_.window);
        return;
    }
    ButtonTexts texts;
    texts.ok = L"确认退出";
    texts.cancel = L"最小化";
    const int answer = chineseMessageBox(form_.window, L"关闭后无法收到手机端条码结果，是否继续？",
                                         L"提示", MB_OKCANCEL, texts);
    if (answer == IDOK) {
        closing_ = true;
        if (events_) events_->closeConfirmed();
        return;
    }
    hideToTray();
    tray_->balloon(kCaption, L"双击显示界面");
}

void MainWindow::askExit() {
    if (!yesNoBox(form_.window, L"确认退出", L"您确定要退出吗？ 如果退出，你将不能收到条码数据！",
                  MB_ICONQUESTION))
        return;
    closing_ = true;
    if (events_) events_->exitConfirmed();
}

void MainWindow::dpiChanged(UINT dpi, const RECT& suggested) {
    dpi_ = dpi ? dpi : 96;
    SetWindowPos(form_.window, nullptr, suggested.left, suggested.top,
                 suggested.right - suggested.left, suggested.bottom - suggested.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    applyFont(form_.window, uiFont(dpi_));
    layOutForm(form_, dpi_);
    layOutRecordPanel(recordPanel_);
    setWindowIcons(form_.window, dpi_);
}

}  // namespace korvel::app::win32
