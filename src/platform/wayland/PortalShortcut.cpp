#include "platform/wayland/PortalShortcut.h"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <optional>

namespace korvel::platform {

namespace {

constexpr const char* kGlobalShortcuts = "org.freedesktop.portal.GlobalShortcuts";

// The one shortcut we ask for.
PortalShortcuts wantedShortcuts() {
    return {{PortalShortcut::kShortcutId,
             {{"description", "Korvel：选取要输出到的窗口（Home 键）"},
              {"preferred_trigger", "Home"}}}};
}

// Whether the `shortcuts` list of a portal's answer names our shortcut;
// nullopt when the answer has no such list.
std::optional<bool> listsOurShortcut(const PortalOptions& results) {
    const auto* shortcuts = portalValue<PortalShortcuts>(results, "shortcuts");
    if (!shortcuts) return std::nullopt;
    return std::any_of(shortcuts->begin(), shortcuts->end(), [](const PortalShortcutInfo& s) {
        return s.id == PortalShortcut::kShortcutId;
    });
}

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
    // KDE Plasma 5.27 binds the shortcuts given here, and lists them in its
    // answer; there BindShortcuts binds nothing and opens System Settings'
    // shortcut page instead, so it is called only where the session came
    // without our shortcut. Other desktops ignore the option. Plasma files a
    // program the portal knows no id of under the session's token: a fixed
    // one keeps the key the user chose there from one run to the next (this
    // connection opens no other session).
    const PortalOptions options{{"session_handle_token", std::string(kSessionToken)},
                                {"shortcuts", wantedShortcuts()}};
    bus_->request(kGlobalShortcuts, "CreateSession", std::vector<std::string>{}, options,
                  [this](const PortalResponse& r) {
                      const auto* handle = portalValue<std::string>(r.results, "session_handle");
                      if (r.code != 0 || !handle || handle->empty()) {
                          state_ = "the desktop opened no shortcut session" +
                                   (r.error.empty() ? std::string() : ": " + r.error);
                          return;
                      }
                      session_ = *handle;
                      if (listsOurShortcut(r.results).value_or(false))
                          state_ = "bound";
                      else
                          bindShortcut();
                  });
}

void PortalShortcut::bindShortcut() {
    auto shortcuts = [this](sd_bus_message* m) {
        int r = sd_bus_message_append(m, "o", session_.c_str());
        if (r >= 0) r = PortalBus::appendShortcuts(m, wantedShortcuts());
        if (r >= 0) r = sd_bus_message_append(m, "s", "");  // no parent window
        return r;
    };
    bus_->request(kGlobalShortcuts, "BindShortcuts", shortcuts, {},
                  [this](const PortalResponse& r) {
                      // A success whose list lacks our shortcut bound no key to it.
                      if (r.code == 0 && !listsOurShortcut(r.results).value_or(true))
                          state_ = "the desktop answered without binding the shortcut";
                      else if (r.code == 0)
                          state_ = "bound";
                      else if (r.code == 1)
                          state_ = "the user declined the shortcut";
                      else
                          state_ = "the desktop bound no shortcut" +
                                   (r.error.empty() ? std::string() : ": " + r.error);
                  });
}

}  // namespace korvel::platform
