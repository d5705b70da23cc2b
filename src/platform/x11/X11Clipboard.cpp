#include "platform/x11/X11Clipboard.h"

#include <X11/Xatom.h>

#include <cstdio>

#include "text/Gbk.h"

namespace korvel::platform {

using input::Outcome;

namespace {

// UTF-8 to ISO 8859-1 for the old STRING target; other characters become "?".
std::string latin1(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        const int len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        if (len == 2 && i + 1 < utf8.size()) {
            const unsigned cp =
                ((b & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F);
            out += cp < 0x100 ? static_cast<char>(cp) : '?';
        } else {
            out += '?';
        }
        i += len;
    }
    return out;
}

}  // namespace

std::unique_ptr<X11Clipboard> X11Clipboard::open(const char* displayName, std::string* error) {
    auto connection = X11Connection::open(displayName, error);
    if (!connection) return nullptr;
    return std::unique_ptr<X11Clipboard>(new X11Clipboard(std::move(connection)));
}

X11Clipboard::X11Clipboard(std::unique_ptr<X11Connection> connection)
    : connection_(std::move(connection)) {
    Display* d = connection_->display();
    clipboard_ = connection_->atom("CLIPBOARD");
    targets_ = connection_->atom("TARGETS");
    timestamp_ = connection_->atom("TIMESTAMP");
    utf8_ = connection_->atom("UTF8_STRING");
    text_ = connection_->atom("TEXT");
    textPlainUtf8_ = connection_->atom("text/plain;charset=utf-8");
    textPlain_ = connection_->atom("text/plain");
    stampProperty_ = connection_->atom("_KORVEL_CLIPBOARD_STAMP");
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    window_ = XCreateWindow(d, connection_->root(), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                            CopyFromParent, CWEventMask, &attributes);
    XFlush(d);
    thread_ = std::make_unique<EventThread>(d, [this](XEvent& e) { onEvent(e); });
}

X11Clipboard::~X11Clipboard() {
    thread_->call([this] {
        for (auto& p : pending_) p.second->set_value(Outcome::failed("clipboard closed"));
        pending_.clear();
        XDestroyWindow(connection_->display(), window_);
        XSync(connection_->display(), False);
    });
    thread_.reset();
}

Outcome X11Clipboard::setText(std::string_view gbk) { return setUtf8(text::gbkToUtf8(gbk)); }

Outcome X11Clipboard::setUtf8(std::string utf8) {
    auto promise = std::make_shared<std::promise<Outcome>>();
    auto result = promise->get_future();
    thread_->post([this, text = std::move(utf8), promise]() mutable {
        // The selection needs a real server time: an empty property append
        // answers with a PropertyNotify that carries one.
        pending_.emplace_back(std::move(text), std::move(promise));
        ++stampsAsked_;
        XChangeProperty(connection_->display(), window_, stampProperty_, XA_STRING, 8,
                        PropModeAppend, nullptr, 0);
    });
    if (result.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "the X server did not answer in time (stamps asked %llu, seen %llu)",
                      static_cast<unsigned long long>(stampsAsked_.load()),
                      static_cast<unsigned long long>(stampsSeen_.load()));
        return Outcome::retry(text);
    }
    return result.get();
}

void X11Clipboard::takeOwnership(Time time) {
    auto [text, promise] = std::move(pending_.front());  // promise: shared_ptr
    pending_.pop_front();
    Display* d = connection_->display();
    XSetSelectionOwner(d, clipboard_, window_, time);
    const bool owned = XGetSelectionOwner(d, clipboard_) == window_;
    if (owned) {
        text_utf8_ = std::move(text);
        ownedSince_ = time;
    }
    {
        std::lock_guard lock(mutex_);
        owned_ = owned;
    }
    changed_.notify_all();
    promise->set_value(owned ? Outcome::ok() : Outcome::failed("could not take the clipboard"));
}

std::uint64_t X11Clipboard::servedCount() const {
    std::lock_guard lock(mutex_);
    return served_;
}

bool X11Clipboard::waitServed(std::uint64_t after, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit, [&] { return served_ > after || !owned_; });
    return served_ > after;
}

void X11Clipboard::onServed(std::function<void()> callback) {
    std::lock_guard lock(mutex_);
    servedCallback_ = std::move(callback);
}

void X11Clipboard::onEvent(XEvent& event) {
    switch (event.type) {
        case PropertyNotify:
            if (event.xproperty.window == window_) ++stampsSeen_;
            if (event.xproperty.window == window_ && event.xproperty.atom == stampProperty_ &&
                event.xproperty.state == PropertyNewValue && !pending_.empty())
                takeOwnership(event.xproperty.time);
            break;
        case SelectionRequest:
            answer(event.xselectionrequest);
            break;
        case SelectionClear:
            if (event.xselectionclear.selection == clipboard_) {
                {
                    std::lock_guard lock(mutex_);
                    owned_ = false;
                }
                changed_.notify_all();
            }
            break;
        default:
            break;
    }
}

bool X11Clipboard::convert(Window requestor, Atom target, Atom property) {
    Display* d = connection_->display();
    if (target == targets_) {
        const Atom list[] = {targets_, timestamp_, utf8_, textPlainUtf8_, text_, XA_STRING};
        XChangeProperty(d, requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(list), std::size(list));
        return true;
    }
    if (target == timestamp_) {
        const long stamp = static_cast<long>(ownedSince_);
        XChangeProperty(d, requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&stamp), 1);
        return true;
    }
    // Barcodes are short; texts too long for one request are refused rather
    // than sent in pieces.
    const long limit = XExtendedMaxRequestSize(d) ? XExtendedMaxRequestSize(d) : XMaxRequestSize(d);
    if (static_cast<long>(text_utf8_.size()) > limit * 4 - 1024) return false;
    if (target == utf8_ || target == text_ || target == textPlainUtf8_) {
        const Atom type = target == textPlainUtf8_ ? textPlainUtf8_ : utf8_;
        XChangeProperty(d, requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text_utf8_.data()),
                        static_cast<int>(text_utf8_.size()));
        return true;
    }
    if (target == XA_STRING || target == textPlain_) {
        const std::string bytes = latin1(text_utf8_);
        XChangeProperty(d, requestor, property, target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<int>(bytes.size()));
        return true;
    }
    return false;
}

void X11Clipboard::answer(const XSelectionRequestEvent& request) {
    Display* d = connection_->display();
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = d;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = None;
    bool owned = false;
    {
        std::lock_guard lock(mutex_);
        owned = owned_;
    }
    // Obsolete requestors name no property: the target atom serves as one.
    const Atom property = request.property != None ? request.property : request.target;
    const bool inTime = request.time == CurrentTime || request.time >= ownedSince_;
    bool served = false;
    // One round trip per request: the reply and the data are settled together
    // (a requestor that vanished meanwhile only costs a wrong count).
    X11ErrorTrap trap(d, false);
    if (owned && request.selection == clipboard_ && inTime &&
        convert(request.requestor, request.target, property)) {
        reply.property = property;
        served = request.target != targets_ && request.target != timestamp_;
    }
    XSendEvent(d, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    // Settled before we say "served", so a key injected afterwards reaches
    // the target after the answer.
    trap.finish();
    if (!served) return;
    std::function<void()> callback;
    {
        std::lock_guard lock(mutex_);
        ++served_;
        callback = servedCallback_;
    }
    changed_.notify_all();
    if (callback) callback();
}

}  // namespace korvel::platform
