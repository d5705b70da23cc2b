#include "platform/wayland/PortalKeyboard.h"

#include <systemd/sd-bus.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <fstream>
#include <vector>

namespace korvel::platform {

using input::Outcome;

namespace {

constexpr const char* kRemoteDesktop = "org.freedesktop.portal.RemoteDesktop";
constexpr std::uint32_t kKeyboardDevice = 1;
constexpr std::uint32_t kPersistUntilRevoked = 2;

std::string readToken(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string token;
    std::getline(in, token);
    return token;
}

void writeToken(const std::filesystem::path& file, const std::string& token) {
    // Written aside and renamed, so a crash never leaves half a token.
    std::filesystem::path aside = file;
    aside += ".new";
    {
        std::ofstream out(aside, std::ios::trunc);
        out << token << '\n';
        if (!out) return;
    }
    std::error_code ec;
    std::filesystem::rename(aside, file, ec);
}

// Code points of valid UTF-8 (what the GBK conversion gives).
std::vector<char32_t> codePoints(const std::string& utf8) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = n == 1 ? b : b & (0x7F >> n);
        for (int k = 1; k < n && i + k < utf8.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out.push_back(c);
        i += n;
    }
    return out;
}

bool isPaste(std::span<const KeyStroke> s) {
    return s.size() == 4 && s[0].keysym == XKB_KEY_Control_L &&
           s[0].kind == KeyStroke::Kind::Down && s[1].keysym == XKB_KEY_v &&
           s[1].kind == KeyStroke::Kind::Down;
}

std::string keysymName(Keysym keysym) {
    char name[64] = {};
    xkb_keysym_get_name(keysym, name, sizeof name);
    return name;
}

}  // namespace

std::unique_ptr<PortalKeyboard> PortalKeyboard::open(WaylandSession& session,
                                                     const KeptClipboard& kept,
                                                     std::filesystem::path tokenFile,
                                                     std::string* error) {
    auto bus = PortalBus::open(error);
    if (!bus) return nullptr;
    const auto [version, devices] = bus->call([&] {
        return std::pair{bus->interfaceVersion(kRemoteDesktop),
                         bus->uintProperty(kRemoteDesktop, "AvailableDeviceTypes", 0)};
    });
    if (version == 0 || !(devices & kKeyboardDevice)) {
        if (error)
            *error =
                "the compositor lets this program send no keys: no virtual keyboard, no KDE "
                "fake input, and no desktop portal offers remote control of the keyboard";
        return nullptr;
    }
    auto keymap = SeatKeymap::bind(session);
    std::unique_ptr<PortalKeyboard> keyboard(new PortalKeyboard(
        session, std::move(bus), std::move(keymap), kept, std::move(tokenFile), version));
    // Allowed before: the token lets the session start without a question.
    keyboard->bus_->call([k = keyboard.get()] {
        if (!readToken(k->tokenFile_).empty()) k->ask();
    });
    return keyboard;
}

PortalKeyboard::PortalKeyboard(WaylandSession& session, std::unique_ptr<PortalBus> bus,
                               std::unique_ptr<SeatKeymap> keymap, const KeptClipboard& kept,
                               std::filesystem::path tokenFile, std::uint32_t version)
    : session_(session),
      bus_(std::move(bus)),
      keymap_(std::move(keymap)),
      tokenFile_(std::move(tokenFile)),
      kept_(kept),
      version_(version) {}

PortalKeyboard::~PortalKeyboard() {
    bus_->call([this] {
        if (state_ == State::Allowed)
            bus_->callNow(
                session_handle_, "org.freedesktop.portal.Session", "Close",
                [](sd_bus_message*) { return 0; }, nullptr);
    });
    bus_.reset();  // its thread ends before the rest goes
    session_.call([this] { keymap_.reset(); });
}

bool PortalKeyboard::allowed() {
    return bus_->call([this] { return state_ == State::Allowed; });
}

void PortalKeyboard::forget(const std::string& why) {
    state_ = State::Idle;
    session_handle_.clear();
    why_ = why;
}

void PortalKeyboard::ask() {
    if (state_ != State::Idle) return;
    state_ = State::Asking;
    bus_->request(kRemoteDesktop, "CreateSession", std::vector<std::string>{},
                  {{"session_handle_token", bus_->newToken()}}, [this](const PortalResponse& r) {
                      const auto* handle = portalValue<std::string>(r.results, "session_handle");
                      if (r.code != 0 || !handle || handle->empty())
                          return forget("the desktop opened no remote-control session" +
                                        (r.error.empty() ? std::string() : ": " + r.error));
                      session_handle_ = *handle;
                      // The user may end it from the desktop's own menu at any time.
                      bus_->subscribe(session_handle_, "org.freedesktop.portal.Session", "Closed",
                                      [this, handle = *handle](sd_bus_message*) {
                                          if (session_handle_ == handle)
                                              forget("the desktop ended remote control");
                                      });
                      selectDevices();
                  });
}

void PortalKeyboard::selectDevices() {
    PortalOptions options{{"types", kKeyboardDevice}};
    if (version_ >= 2) {
        options["persist_mode"] = kPersistUntilRevoked;
        if (const std::string token = readToken(tokenFile_); !token.empty())
            options["restore_token"] = token;
    }
    bus_->request(kRemoteDesktop, "SelectDevices", {session_handle_}, std::move(options),
                  [this](const PortalResponse& r) {
                      if (r.code != 0)
                          return forget("the desktop refused a keyboard" +
                                        (r.error.empty() ? std::string() : ": " + r.error));
                      startSession();
                  });
}

void PortalKeyboard::startSession() {
    bus_->request(kRemoteDesktop, "Start", {session_handle_, ""}, {},
                  [this](const PortalResponse& r) {
                      if (r.code == 1) {
                          state_ = State::Refused;
                          return;
                      }
                      const auto* devices = portalValue<std::uint32_t>(r.results, "devices");
                      if (r.code != 0 || !devices || !(*devices & kKeyboardDevice))
                          return forget("the desktop gave no keyboard" +
                                        (r.error.empty() ? std::string() : ": " + r.error));
                      if (const auto* token = portalValue<std::string>(r.results, "restore_token"))
                          writeToken(tokenFile_, *token);
                      state_ = State::Allowed;
                  });
}

std::string PortalKeyboard::unreachable(std::span<const KeyStroke> strokes) {
    // The layout may have changed since the last barcode.
    if (keymap_ && session_.roundtrip() && !keymap_->text().empty() &&
        (!positions_ || positionsOf_ != keymap_->generation())) {
        positions_ = KeyPositions::compile(keymap_->text());
        positionsOf_ = keymap_->generation();
    }
    for (const KeyStroke& s : strokes) {
        // Without the layout, only what every Latin layout has is tried.
        const bool found = positions_ ? positions_->find(s.keysym).has_value()
                                      : s.keysym < 0x7F || (s.keysym & 0xFF00) == 0xFF00;
        if (!found)
            return "no key gives " + keysymName(s.keysym) +
                   " in the keyboard layout: the barcode was stored but not typed";
    }
    return {};
}

Outcome PortalKeyboard::type(std::span<const KeyStroke> strokes) {
    std::vector<KeyStroke> pasted;
    if (isPaste(strokes)) {
        for (const char32_t c : codePoints(kept_.text()))
            if (const Keysym ks = xkb_utf32_to_keysym(c); ks != 0 && ks != XKB_KEY_NoSymbol)
                pasted.push_back({ks});
        strokes = pasted;
    }
    // The compositor looks a keysym up exactly: a character with a legacy
    // keysym (€ is EuroSign) is found only under that one.
    std::vector<KeyStroke> legacy(strokes.begin(), strokes.end());
    for (KeyStroke& s : legacy)
        if ((s.keysym & 0xFF000000u) == 0x01000000u)
            if (const Keysym ks = xkb_utf32_to_keysym(s.keysym & 0x00FFFFFFu);
                ks != XKB_KEY_NoSymbol)
                s.keysym = ks;
    strokes = legacy;
    if (strokes.empty()) return Outcome::ok();
    if (const std::string why = session_.call([&] { return unreachable(strokes); }); !why.empty())
        return Outcome::failed(why);
    return bus_->call([&]() -> Outcome {
        switch (state_) {
            case State::Refused:
                return Outcome::failed(
                    "typing was refused in the desktop's question: the barcode was stored but "
                    "not typed (restart Korvel to be asked again)");
            case State::Idle: {
                const std::string before = why_;
                ask();
                return Outcome::failed(
                    (before.empty() ? std::string() : before + "; ") +
                    "the desktop asks whether Korvel may type: the barcode was stored but not "
                    "typed, the next ones will be once it is allowed");
            }
            case State::Asking:
                return Outcome::failed(
                    "the desktop has not yet allowed Korvel to type (answer its question): the "
                    "barcode was stored but not typed");
            case State::Allowed:
                break;
        }
        // One key at a time, each waiting for its answer: the portal hands
        // calls on to the desktop from several threads, so keys sent without
        // waiting arrive out of order.
        for (const KeyStroke& s : strokes) {
            for (const bool down : {true, false}) {
                if ((s.kind == KeyStroke::Kind::Down && !down) ||
                    (s.kind == KeyStroke::Kind::Up && down))
                    continue;
                std::string error;
                const bool sent = bus_->callNow(
                    PortalBus::kPortalPath, kRemoteDesktop, "NotifyKeyboardKeysym",
                    [&](sd_bus_message* m) {
                        int r = sd_bus_message_append(m, "o", session_handle_.c_str());
                        if (r >= 0) r = PortalBus::appendOptions(m, {});
                        if (r >= 0)
                            r = sd_bus_message_append(m, "iu", static_cast<std::int32_t>(s.keysym),
                                                      down ? 1u : 0u);
                        return r;
                    },
                    &error);
                if (!sent) {
                    forget("the desktop stopped taking keys: " + error);
                    return Outcome::failed(why_ + ": the rest of the barcode was not typed");
                }
            }
        }
        return Outcome::ok();
    });
}

}  // namespace korvel::platform
