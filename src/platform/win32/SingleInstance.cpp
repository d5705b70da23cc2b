#include "platform/win32/SingleInstance.h"

#include <windows.h>

namespace korvel::platform {

SingleInstance::SingleInstance(std::wstring name) : name_(std::move(name)) {}

SingleInstance::~SingleInstance() {
    if (event_) CloseHandle(event_);
}

std::wstring SingleInstance::defaultName() {
    const wchar_t* forced = _wgetenv(L"KORVEL_INSTANCE_NAME");
    if (forced && *forced) return forced;
    return L"wx:Tembrel";
}

bool SingleInstance::acquire() {
    if (event_) return true;
    // Auto-reset, not signalled: it only marks that the program runs.
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, name_.c_str());
    if (!event) return false;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(event);
        return false;
    }
    event_ = event;
    return true;
}

}  // namespace korvel::platform
