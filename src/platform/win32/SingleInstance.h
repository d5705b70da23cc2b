#pragma once
// One running program per user session: the first start creates the named
// event "wx:Tembrel" and keeps it open until it ends; a later start finds it
// there. (Bringing the first instance's window forward is the window's part.)
#include <string>

namespace korvel::platform {

class SingleInstance {
public:
    // `name` of the event; KORVEL_INSTANCE_NAME in the environment overrides
    // the default (tests use it so they never meet a user's running program).
    explicit SingleInstance(std::wstring name = defaultName());
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process is the first: the event is held from now on.
    // False when another process holds it (or it cannot be made).
    bool acquire();
    static std::wstring defaultName();

private:
    std::wstring name_;
    void* event_ = nullptr;
};

}  // namespace korvel::platform
