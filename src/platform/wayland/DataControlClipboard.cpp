#include "platform/wayland/DataControlClipboard.h"

#include <fcntl.h>
#include <korvel-protocols/wlr-data-control-unstable-v1-client.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstring>
#include <thread>

#include "text/Gbk.h"

namespace korvel::platform {

using input::Outcome;

// One text we offered; lives until the compositor cancels it.
struct DataControlClipboard::Source {
    DataControlClipboard* owner;
    zwlr_data_control_source_v1* proxy;
    std::string utf8;
};

struct DataControlClipboard::Events {
    static void send(void* data, zwlr_data_control_source_v1*, const char*, int32_t fd) {
        auto* source = static_cast<Source*>(data);
        // Written whole before the count moves: the target reads until we close.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        const char* p = source->utf8.data();
        std::size_t left = source->utf8.size();
        while (left > 0) {
            const ssize_t n = ::write(fd, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        DataControlClipboard* owner = source->owner;
        if (!owner) {
            ::close(fd);
            return;
        }
        {
            std::lock_guard lock(owner->mutex_);
            owner->reading_.push_back(
                {fd, owner->current_ == source, std::chrono::steady_clock::now()});
        }
        owner->changed_.notify_all();
    }
    static void cancelled(void* data, zwlr_data_control_source_v1* proxy) {
        auto* source = static_cast<Source*>(data);
        if (DataControlClipboard* owner = source->owner; owner && owner->current_ == source) {
            owner->current_ = nullptr;
            {
                std::lock_guard lock(owner->mutex_);
                owner->owned_ = false;
            }
            owner->changed_.notify_all();
        }
        zwlr_data_control_source_v1_destroy(proxy);
        delete source;
    }
    static constexpr zwlr_data_control_source_v1_listener source{send, cancelled};

    static void offerMime(void*, zwlr_data_control_offer_v1*, const char*) {}
    static constexpr zwlr_data_control_offer_v1_listener offer{offerMime};

    static void dataOffer(void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* o) {
        zwlr_data_control_offer_v1_add_listener(o, &offer, nullptr);
    }
    static void selection(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* o) {
        auto* self = static_cast<DataControlClipboard*>(data);
        if (self->selection_ && self->selection_ != o)
            zwlr_data_control_offer_v1_destroy(self->selection_);
        self->selection_ = o;
    }
    static void finished(void*, zwlr_data_control_device_v1*) {}
    static void primarySelection(void*, zwlr_data_control_device_v1*,
                                 zwlr_data_control_offer_v1* o) {
        // We never read the primary selection.
        if (o) zwlr_data_control_offer_v1_destroy(o);
    }
    static constexpr zwlr_data_control_device_v1_listener device{dataOffer, selection, finished,
                                                                 primarySelection};
};

std::unique_ptr<DataControlClipboard> DataControlClipboard::create(
    std::shared_ptr<WaylandSession> session, Settings settings, std::string* error) {
    return session->call([&]() -> std::unique_ptr<DataControlClipboard> {
        auto* manager = static_cast<zwlr_data_control_manager_v1*>(session->bind(
            "zwlr_data_control_manager_v1", &zwlr_data_control_manager_v1_interface, 2));
        auto* seat = static_cast<wl_seat*>(session->bind("wl_seat", &wl_seat_interface, 1));
        if (!manager || !seat) {
            if (manager) zwlr_data_control_manager_v1_destroy(manager);
            if (seat) wl_seat_destroy(seat);
            if (error) *error = "the compositor offers no data control clipboard";
            return nullptr;
        }
        auto* device = zwlr_data_control_manager_v1_get_data_device(manager, seat);
        wl_seat_destroy(seat);
        std::unique_ptr<DataControlClipboard> made(
            new DataControlClipboard(session, settings, manager, device));
        zwlr_data_control_device_v1_add_listener(device, &Events::device, made.get());
        return made;
    });
}

DataControlClipboard::DataControlClipboard(std::shared_ptr<WaylandSession> session,
                                           Settings settings, zwlr_data_control_manager_v1* manager,
                                           zwlr_data_control_device_v1* device)
    : session_(std::move(session)), settings_(settings), manager_(manager), device_(device) {
    drainer_ = std::thread([this] { drainLoop(); });
}

// Watches the pipes of served requests until their reader has taken every
// byte (a pipe's unread byte count is the same at both ends), then closes
// them, so the reader sees the end, and counts the request.
void DataControlClipboard::drainLoop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (reading_.empty()) {
            changed_.wait(lock);
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        bool counted = false;
        std::erase_if(reading_, [&](const Reading& r) {
            int unread = 0;
            if (::ioctl(r.fd, FIONREAD, &unread) == 0 && unread > 0 &&
                now - r.since < settings_.readLimit)
                return false;
            ::close(r.fd);
            if (r.counts) {
                ++served_;
                lastServed_ = std::chrono::steady_clock::now();
                counted = true;
            }
            return true;
        });
        if (counted) changed_.notify_all();
        changed_.wait_for(lock, std::chrono::milliseconds(1));
    }
    for (const auto& r : reading_) ::close(r.fd);
    reading_.clear();
}

DataControlClipboard::~DataControlClipboard() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    drainer_.join();
    session_->call([this] {
        // A source still offered keeps living on the compositor's side until the
        // connection closes; it must no longer reach us.
        if (current_) current_->owner = nullptr;
        zwlr_data_control_device_v1_destroy(device_);
        if (selection_) zwlr_data_control_offer_v1_destroy(selection_);
        zwlr_data_control_manager_v1_destroy(manager_);
        session_->roundtrip();
    });
}

Outcome DataControlClipboard::setText(std::string_view gbk) {
    std::string utf8 = text::gbkToUtf8(gbk);
    return session_->call([&]() -> Outcome {
        if (!session_->alive()) return Outcome::failed("the Wayland compositor went away");
        auto* source = new Source{this, zwlr_data_control_manager_v1_create_data_source(manager_),
                                  std::move(utf8)};
        zwlr_data_control_source_v1_add_listener(source->proxy, &Events::source, source);
        for (const char* mime : {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "TEXT"})
            zwlr_data_control_source_v1_offer(source->proxy, mime);
        if (current_) current_->owner = nullptr;  // its late requests no longer count
        current_ = source;
        zwlr_data_control_device_v1_set_selection(device_, source->proxy);
        {
            std::lock_guard lock(mutex_);
            owned_ = true;
            text_ = gbk;
        }
        if (!session_->roundtrip()) return Outcome::failed("the Wayland compositor went away");
        return Outcome::ok();
    });
}

std::string DataControlClipboard::text() const {
    std::lock_guard lock(mutex_);
    return text_;
}

std::uint64_t DataControlClipboard::servedCount() const {
    std::lock_guard lock(mutex_);
    return served_;
}

bool DataControlClipboard::waitServed(std::uint64_t after, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::unique_lock lock(mutex_);
    changed_.wait_until(lock, end, [&] { return served_ > after || !owned_; });
    if (served_ <= after) return false;
    const auto settled = std::min(end, lastServed_ + settings_.settle);
    lock.unlock();
    std::this_thread::sleep_until(settled);
    return true;
}

}  // namespace korvel::platform
