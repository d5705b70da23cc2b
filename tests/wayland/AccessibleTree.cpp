#include "wayland/AccessibleTree.h"

#include <memory>

namespace korvel::testing {

namespace {

constexpr uint64_t kCallLimit = 5'000'000;  // microseconds
constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
// Deeper than any dialog; a tree that loops stops here.
constexpr int kMaxDepth = 40;

struct Unref {
    void operator()(sd_bus_message* m) const { sd_bus_message_unref(m); }
};
using Message = std::unique_ptr<sd_bus_message, Unref>;

// `member` of `to` called with the arguments `append` adds; its reply, or null on any error.
template <typename Append>
Message call(sd_bus* bus, const Accessible& to, const char* interface, const char* member,
             uint64_t limit, Append append) {
    sd_bus_message* m = nullptr;
    if (sd_bus_message_new_method_call(bus, &m, to.name.c_str(), to.path.c_str(), interface,
                                       member) < 0)
        return nullptr;
    Message request(m);
    if (append(m) < 0) return nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int r = sd_bus_call(bus, m, limit, &error, &reply);
    sd_bus_error_free(&error);
    return Message(r < 0 ? nullptr : reply);
}

Message call(sd_bus* bus, const Accessible& to, const char* interface, const char* member) {
    return call(bus, to, interface, member, kCallLimit, [](sd_bus_message*) { return 0; });
}

}  // namespace

sd_bus* connectToBus(const std::string& address) {
    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) < 0) return nullptr;
    if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 ||
        sd_bus_start(bus) < 0) {
        sd_bus_unref(bus);
        return nullptr;
    }
    return bus;
}

AccessibleTree::AccessibleTree(const std::string& sessionBus) {
    sd_bus* session = connectToBus(sessionBus);
    if (!session) return;
    // Starting the accessibility bus may take a while on a loaded machine.
    const Message reply = call(session, {"org.a11y.Bus", "/org/a11y/bus"}, "org.a11y.Bus",
                               "GetAddress", 20'000'000, [](sd_bus_message*) { return 0; });
    const char* address = nullptr;
    if (reply && sd_bus_message_read(reply.get(), "s", &address) >= 0) bus_ = connectToBus(address);
    sd_bus_flush_close_unref(session);
}

AccessibleTree::~AccessibleTree() {
    if (bus_) sd_bus_flush_close_unref(bus_);
}

std::vector<Accessible> AccessibleTree::children(const Accessible& a) {
    std::vector<Accessible> out;
    const Message reply = call(bus_, a, kAccessible, "GetChildren");
    if (!reply || sd_bus_message_enter_container(reply.get(), 'a', "(so)") < 0) return out;
    const char* name = nullptr;
    const char* path = nullptr;
    while (sd_bus_message_read(reply.get(), "(so)", &name, &path) > 0) out.push_back({name, path});
    return out;
}

std::string AccessibleTree::text(const Accessible& a, const char* member, bool property) {
    const char* value = nullptr;
    if (!property) {
        const Message reply = call(bus_, a, kAccessible, member);
        if (reply && sd_bus_message_read(reply.get(), "s", &value) >= 0) return value;
        return {};
    }
    const Message reply = call(bus_, a, "org.freedesktop.DBus.Properties", "Get", kCallLimit,
                               [member](sd_bus_message* m) {
                                   return sd_bus_message_append(m, "ss", kAccessible, member);
                               });
    if (reply && sd_bus_message_read(reply.get(), "v", "s", &value) >= 0) return value;
    return {};
}

std::optional<Accessible> AccessibleTree::search(const Accessible& a, const std::string& role,
                                                 const std::string& name, int depth) {
    const std::string own = text(a, "Name", true);
    if (text(a, "GetRoleName", false) == role && own.size() >= name.size() &&
        own.compare(own.size() - name.size(), name.size(), name) == 0)
        return a;
    if (depth >= kMaxDepth) return std::nullopt;
    for (const auto& child : children(a))
        if (auto found = search(child, role, name, depth + 1)) return found;
    return std::nullopt;
}

std::optional<Accessible> AccessibleTree::find(const std::string& program, const std::string& role,
                                               const std::string& name) {
    if (!bus_) return std::nullopt;
    for (const auto& app : children({"org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"}))
        if (text(app, "Name", true) == program)
            if (auto found = search(app, role, name, 0)) return found;
    return std::nullopt;
}

std::optional<uint64_t> AccessibleTree::state(const Accessible& a) {
    const Message reply = call(bus_, a, kAccessible, "GetState");
    const void* words = nullptr;
    size_t size = 0;
    if (!reply || sd_bus_message_read_array(reply.get(), 'u', &words, &size) < 0 ||
        size < 2 * sizeof(uint32_t))
        return std::nullopt;
    const auto* w = static_cast<const uint32_t*>(words);
    return uint64_t{w[0]} | uint64_t{w[1]} << 32;
}

bool AccessibleTree::act(const Accessible& a) {
    const Message reply = call(bus_, a, "org.a11y.atspi.Action", "DoAction", kCallLimit,
                               [](sd_bus_message* m) { return sd_bus_message_append(m, "i", 0); });
    int done = 0;
    return reply && sd_bus_message_read(reply.get(), "b", &done) >= 0 && done;
}

}  // namespace korvel::testing
