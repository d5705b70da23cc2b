#include "platform/wayland/ForeignToplevels.h"

#include <korvel-protocols/wlr-foreign-toplevel-management-unstable-v1-client.h>
#include <wayland-client.h>

namespace korvel::platform {

struct ForeignToplevels::Events {
    static ForeignToplevels* self(void* data) { return static_cast<ForeignToplevels*>(data); }

    static void title(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}
    static void appId(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}
    static void outputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void outputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void state(void* data, zwlr_foreign_toplevel_handle_v1* handle, wl_array* states) {
        bool activated = false;
        const auto* s = static_cast<const std::uint32_t*>(states->data);
        for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i)
            activated |= s[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
        std::lock_guard lock(self(data)->mutex_);
        self(data)->windows_[handle].pending = activated;
    }
    static void done(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
        std::lock_guard lock(self(data)->mutex_);
        auto& w = self(data)->windows_[handle];
        w.activated = w.pending;
    }
    static void closed(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
        {
            std::lock_guard lock(self(data)->mutex_);
            self(data)->windows_.erase(handle);
        }
        zwlr_foreign_toplevel_handle_v1_destroy(handle);
    }
    static void parent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}
    static constexpr zwlr_foreign_toplevel_handle_v1_listener handle{
        title, appId, outputEnter, outputLeave, state, done, closed, parent};

    static void toplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                         zwlr_foreign_toplevel_handle_v1* h) {
        {
            std::lock_guard lock(self(data)->mutex_);
            self(data)->windows_[h].id = self(data)->nextId_++;
        }
        zwlr_foreign_toplevel_handle_v1_add_listener(h, &handle, data);
    }
    static void finished(void*, zwlr_foreign_toplevel_manager_v1*) {}
    static constexpr zwlr_foreign_toplevel_manager_v1_listener manager{toplevel, finished};
};

std::unique_ptr<ForeignToplevels> ForeignToplevels::bind(WaylandSession& session) {
    auto* manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(session.bind(
        "zwlr_foreign_toplevel_manager_v1", &zwlr_foreign_toplevel_manager_v1_interface, 3));
    if (!manager) return nullptr;
    std::unique_ptr<ForeignToplevels> made(new ForeignToplevels(session, manager));
    zwlr_foreign_toplevel_manager_v1_add_listener(manager, &Events::manager, made.get());
    return made;
}

ForeignToplevels::ForeignToplevels(WaylandSession& session,
                                   zwlr_foreign_toplevel_manager_v1* manager)
    : session_(session), manager_(manager) {}

ForeignToplevels::~ForeignToplevels() {
    session_.call([this] {
        {
            std::lock_guard lock(mutex_);
            for (auto& [handle, w] : windows_) zwlr_foreign_toplevel_handle_v1_destroy(handle);
            windows_.clear();
        }
        zwlr_foreign_toplevel_manager_v1_stop(manager_);
        zwlr_foreign_toplevel_manager_v1_destroy(manager_);
        session_.roundtrip();
    });
}

input::WindowId ForeignToplevels::active() const {
    std::lock_guard lock(mutex_);
    for (const auto& [handle, w] : windows_)
        if (w.activated) return w.id;
    return input::kNoWindow;
}

}  // namespace korvel::platform
