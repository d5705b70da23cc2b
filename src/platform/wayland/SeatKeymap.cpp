#include "platform/wayland/SeatKeymap.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstring>

namespace korvel::platform {

struct SeatKeymap::Events {
    static SeatKeymap* self(void* data) { return static_cast<SeatKeymap*>(data); }

    static void keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
        if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
            void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (mapped != MAP_FAILED) {
                const char* text = static_cast<const char*>(mapped);
                self(data)->text_.assign(text, ::strnlen(text, size));
                ++self(data)->generation_;
                ::munmap(mapped, size);
            }
        }
        ::close(fd);
    }
    static void enter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
    static void leave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
    static void key(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {}
    static void modifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
    static void repeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}
    static constexpr wl_keyboard_listener keyboard{keymap, enter,     leave,
                                                   key,    modifiers, repeatInfo};

    static void capabilities(void* data, wl_seat* seat, uint32_t caps) {
        SeatKeymap* s = self(data);
        if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !s->keyboard_) {
            s->keyboard_ = wl_seat_get_keyboard(seat);
            wl_keyboard_add_listener(s->keyboard_, &keyboard, data);
        }
    }
    static void name(void*, wl_seat*, const char*) {}
    static constexpr wl_seat_listener seat{capabilities, name};
};

std::unique_ptr<SeatKeymap> SeatKeymap::bind(WaylandSession& session) {
    auto* seat = static_cast<wl_seat*>(session.bind("wl_seat", &wl_seat_interface, 5));
    if (!seat) return nullptr;
    std::unique_ptr<SeatKeymap> made(new SeatKeymap(session, seat));
    wl_seat_add_listener(seat, &Events::seat, made.get());
    return made;
}

SeatKeymap::SeatKeymap(WaylandSession& session, wl_seat* seat) : session_(session), seat_(seat) {}

SeatKeymap::~SeatKeymap() {
    session_.call([this] {
        if (keyboard_ && wl_keyboard_get_version(keyboard_) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
            wl_keyboard_release(keyboard_);
        else if (keyboard_)
            wl_keyboard_destroy(keyboard_);
        if (wl_seat_get_version(seat_) >= WL_SEAT_RELEASE_SINCE_VERSION)
            wl_seat_release(seat_);
        else
            wl_seat_destroy(seat_);
        session_.roundtrip();
    });
}

}  // namespace korvel::platform
