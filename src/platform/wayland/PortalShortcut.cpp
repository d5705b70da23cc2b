#include "platform/wayland/PortalShortcut.h"

#include <systemd/sd-bus.h>

namespace korvel::platform {

namespace {

constexpr const char* kGlobalShortcuts = "org.freedesktop.portal.GlobalShortcuts";

}  // namespace

std::unique_ptr<PortalShortcut> PortalShortcut::bind(std::function<void()> press,
                                                     std::string* error) {
    auto bus = PortalBus::open(error);
    if (!bus) return nullptr;
    if (bus->call([&] { return bus->interfaceVersion(kGlobalShortcuts); }) == 0) {
        if (error) *error = "no desktop portal offers global shortcuts";
        return nullptr;
    }
    std::unique_ptr<PortalShortcut> shortcut(new PortalShortcut(std::move(bus), std::move(press)));
    shortcut->bus_->call([s = shortcut.get()] { s->createSession(); });
    return shortcut;
}

PortalShortcut::PortalShortcut(std::unique_ptr<PortalBus> bus, std::function<void()> press)
    : bus_(std::move(bus)), press_(std::move(press)) {}

PortalShortcut::~PortalShortcut() {
    bus_->call([this] {
        if (!session_.empty())
            bus_->callNow(
                session_, "org.freedesktop.portal.Session", "Close",
                [](sd_bus_message*) { return 0; }, nullptr);
    });
    bus_.reset();  // no press arrives after this
}

std::string PortalShortcut::state() {
    return bus_->call([this] { return state_; });
}

void PortalShortcut::createSession() {
    // Presses are listened for before the key exists, so none is missed.
    bus_->subscribe(PortalBus::kPortalPath, kGlobalShortcuts, "Activated",
                    [this](sd_bus_message* m) {
                        const char* session = nullptr;
                        const char* id = nullptr;
                        if (sd_bus_message_read(m, "os", &session, &id) < 0 || !session || !id)
                            return;
                        if (session_ == session && std::string(id) == kShortcutId) press_();
                    });
    bus_->request(kGlobalShortcuts, "CreateSession", std::vector<std::string>{},
                  {{"session_handle_token", bus_->newToken()}}, [this](const PortalResponse& r) {
                      const auto* handle = portalValue<std::string>(r.results, "session_handle");
                      if (r.code != 0 || !handle || handle->empty()) {
                          state_ = "the desktop opened no shortcut session" +
                                   (r.error.empty() ? std::string() : ": " + r.error);
                          return;
                      }
                      session_ = *handle;
                      bindShortcut();
                  });
}

void PortalShortcut::bindShortcut() {
    auto shortcuts = [this](sd_bus_message* m) {
        int r = sd_bus_message_append(m, "o", session_.c_str());
        if (r >= 0) r = sd_bus_message_open_container(m, 'a', "(sa{sv})");
        if (r >= 0) r = sd_bus_message_open_container(m, 'r', "sa{sv}");
        if (r >= 0) r = sd_bus_message_append(m, "s", kShortcutId);
        if (r >= 0)
            r = PortalBus::appendOptions(
                m, {{"description", std::string("Korvel：选取要输出到的窗口（Home 键）")},
                    {"preferred_trigger", std::string("Home")}});
        if (r >= 0) r = sd_bus_message_close_container(m);
        if (r >= 0) r = sd_bus_message_close_container(m);
        if (r >= 0) r = sd_bus_message_append(m, "s", "");  // no parent window
        return r;
    };
    bus_->request(kGlobalShortcuts, "BindShortcuts", shortcuts, {},
                  [this](const PortalResponse& r) {
                      if (r.code == 0)
                          state_ = "bound";
                      else if (r.code == 1)
                          state_ = "the user declined the shortcut";
                      else
                          state_ = "the desktop bound no shortcut" +
                                   (r.error.empty() ? std::string() : ": " + r.error);
                  });
}

}  // namespace korvel::platform
