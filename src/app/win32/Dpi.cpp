#include "app/win32/Dpi.h"

namespace korvel::app::win32 {

namespace {

// Looked up at run time: older systems (and some Wine versions) lack them.
template <typename F>
F user32Function(const char* name) {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(user32, name)))
                  : nullptr;
}

}  // namespace

void becomeDpiAware() {
    using SetContext = BOOL(WINAPI*)(HANDLE);
    if (auto set = user32Function<SetContext>("SetProcessDpiAwarenessContext")) {
        // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 (-4), else _PER_MONITOR_AWARE (-3).
        if (set(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4))) ||
            set(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3))))
            return;
    }
    using SetAware = BOOL(WINAPI*)();
    if (auto set = user32Function<SetAware>("SetProcessDPIAware")) set();
}

UINT systemDpi() {
    using GetSystem = UINT(WINAPI*)();
    if (auto get = user32Function<GetSystem>("GetDpiForSystem")) return get();
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

UINT windowDpi(HWND window) {
    using GetForWindow = UINT(WINAPI*)(HWND);
    if (auto get = user32Function<GetForWindow>("GetDpiForWindow")) {
        if (const UINT dpi = get(window)) return dpi;
    }
    return systemDpi();
}

Place scaled(const Place& p, UINT dpi) {
    return {scaled(p.x, dpi), scaled(p.y, dpi), scaled(p.width, dpi), scaled(p.height, dpi)};
}

void placeAt(HWND control, const Place& at96, UINT dpi) {
    const Place p = scaled(at96, dpi);
    SetWindowPos(control, nullptr, p.x, p.y, p.width, p.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace korvel::app::win32
