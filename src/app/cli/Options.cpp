#include "app/cli/Options.h"

#include <charconv>

namespace korvel::app {

Options parseOptions(const std::vector<std::string>& args) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* name) -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                o.error = std::string(name) + " needs a value";
                return std::nullopt;
            }
            return args[++i];
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--pick") {
            o.pick = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--tray") {
            o.tray = true;
        } else if (a == "--autostart") {
            if (auto v = value("--autostart")) o.autostart = *v;
        } else if (a == "--storage") {
            if (auto v = value("--storage")) o.storage = *v;
        } else if (a == "--service-url") {
            if (auto v = value("--service-url")) o.serviceUrl = *v;
        } else if (a == "--port") {
            if (auto v = value("--port")) {
                int p = 0;
                auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), p);
                if (ec != std::errc() || end != v->data() + v->size() || p < 1 || p > 65535)
                    o.error = "--port needs a number from 1 to 65535";
                else
                    o.port = p;
            }
        } else {
            o.rest.push_back(a);
        }
        if (!o.error.empty()) break;
    }
    return o;
}

}  // namespace korvel::app
