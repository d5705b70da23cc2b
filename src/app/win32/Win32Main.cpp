// The Windows window's entry: one instance per session, the storage folder's
// lock, the main window and its view of the receiver, and the message loop.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/GuiMain.h"
#include "app/cli/AutostartCommand.h"
#include "app/cli/ServiceChoice.h"
#include "app/cli/StorageLockText.h"
#include "app/win32/ChineseButtons.h"
#include "app/win32/ControlText.h"
#include "app/win32/Dpi.h"
#include "app/win32/MainWindow.h"
#include "app/win32/OtherStart.h"
#include "app/win32/SideWindows.h"
#include "app/win32/Win32Executor.h"
#include "app/win32/Win32Shell.h"
#include "http/HttpFetch.h"
#include "platform/folders/StorageFolder.h"
#include "platform/folders/StorageLock.h"
#include "platform/win32/SingleInstance.h"

namespace korvel::app {

namespace {

std::filesystem::path programFolder() {
    std::wstring path(MAX_PATH, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(n);
    return std::filesystem::path(path).parent_path();
}

}  // namespace

int runGui(int, char**, const Options& options) {
    win32::becomeDpiAware();
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_DATE_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES |
                     ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_LINK_CLASS;
    InitCommonControlsEx(&controls);

    const std::wstring instanceName = platform::SingleInstance::defaultName();
    const std::wstring windowClass = win32::MainWindow::className(instanceName);
    platform::SingleInstance instance(instanceName);
    if (!instance.acquire()) {
        // Another start runs: it comes forward, this one ends without a word.
        win32::bringFirstStartForward(windowClass);
        return 0;
    }

    win32::ShellConfig config;
    config.storage = platform::storageFolder(options.storage);
    // One receiver per history, window or headless.
    const platform::StorageLockResult folderLock = platform::lockStorageFolder(config.storage);
    if (!folderLock.lock) {
        const std::string text = storageLockText(folderLock);
        std::fprintf(stderr, "korvel: %s\n", text.c_str());
        if (folderLock.holderPid != 0) {
            win32::messageBox(nullptr, L"Korvel", win32::wide(text), MB_ICONERROR);
            return 1;
        }
    }
    config.port = options.port;
    const ServiceChoice service = chooseService(options.serviceUrl);
    if (service.warning) std::fprintf(stderr, "korvel: %s\n", service.warning->c_str());
    config.serviceBase = service.base.secure;
    while (!config.serviceBase.empty() && config.serviceBase.back() == '/')
        config.serviceBase.pop_back();
    config.addressEndpoints = service.endpoints;
    config.programFolder = programFolder();
    config.fetch = [](const std::string& url) { return http::fetchText(url); };
    config.autostart = autostartLaunch(options);

    Win32Executor executor;
#ifdef KORVEL_WITH_OUTPUT_RULES
    constexpr bool outputRules = true;
#else
    constexpr bool outputRules = false;
#endif
    win32::MainWindow window(executor, instanceName, outputRules);
    if (!window.ok()) {
        std::fprintf(stderr, "korvel: the main window could not be made\n");
        return 1;
    }
    if (options.tray)
        window.hideToTray();  // started at login: ready, out of the way
    else
        window.showWindow();

    win32::Win32Shell shell(config, window, executor);
    win32::SideWindows side(window, shell, config.serviceBase);
    shell.start();

    MSG msg;
    int code = 0;
    while (true) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            code = static_cast<int>(msg.wParam);
            break;
        }
        if (got < 0) {
            code = 1;
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (!shell.startupThreadsDone()) {
        // A start-up thread still waits on the network; nothing of it is needed now.
        shell.shutDownDelivery();
        std::fflush(stdout);
        std::_Exit(code);
    }
    return code;
}

}  // namespace korvel::app
