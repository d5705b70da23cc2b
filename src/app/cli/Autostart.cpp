#include "app/cli/Autostart.h"

#include <cstdio>
#include <fstream>
#include <system_error>

namespace korvel::app {

namespace {

// Well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xbf;  // range of the second byte
        if (c < 0x80)
            length = 1;
        else if (c >= 0xc2 && c <= 0xdf)
            length = 2;
        else if (c >= 0xe0 && c <= 0xef) {
            length = 3;
            if (c == 0xe0) low = 0xa0;
            if (c == 0xed) high = 0x9f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            length = 4;
            if (c == 0xf0) low = 0x90;
            if (c == 0xf4) high = 0x8f;
        } else
            return false;
        if (n - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xbf;
            if (p[i + k] < lo || p[i + k] > hi) return false;
        }
        i += length;
    }
    return true;
}

std::string reason(const std::string& what, const std::filesystem::path& path,
                   const std::error_code& ec) {
    return what + " " + path.string() + ": " + ec.message();
}

}  // namespace

std::filesystem::path autostartFilePath(const char* xdgConfigHome, const char* home) {
    std::filesystem::path config;
    if (xdgConfigHome && *xdgConfigHome && std::filesystem::path(xdgConfigHome).is_absolute())
        config = xdgConfigHome;
    else if (home && *home && std::filesystem::path(home).is_absolute())
        config = std::filesystem::path(home) / ".config";
    else
        return {};
    return config / "autostart" / "korvel.desktop";
}

std::string desktopExecArgument(std::string_view argument) {
    // Reserved characters of an Exec argument; any of them needs the quotes.
    constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    const bool quoted = argument.empty() || argument.find_first_of(kReserved) != argument.npos;
    std::string out;
    if (quoted) out += '"';
    for (char c : argument) {
        if (c == '%') {
            out += "%%";
        } else if (c == '\n') {
            out += "\\n";  // the value's own escape; a line break would end the key
        } else if (c == '\\') {
            out += "\\\\\\\\";  // escaped inside the quotes, then as a string value
        } else if (c == '"' || c == '`' || c == '$') {
            out += "\\\\";
            out += c;
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += c;
        }
    }
    if (quoted) out += '"';
    return out;
}

std::string autostartEntryText(const AutostartLaunch& launch) {
    if (!isUtf8(launch.storage)) return {};
    std::string exec = "korvel --tray";
    if (!launch.storage.empty()) exec += " --storage " + desktopExecArgument(launch.storage);
    if (launch.port) exec += " --port " + std::to_string(*launch.port);
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Korvel\n"
           "Name[zh_CN]=Korvel电脑端\n"
           "Comment=Receive barcodes scanned with a phone\n"
           "Comment[zh_CN]=接收手机扫描的条码\n"
           "Icon=korvel\n"
           "TryExec=korvel\n"
           "Exec=" +
           exec +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

std::string writeAutostartEntry(const std::filesystem::path& file, const AutostartLaunch& launch) {
    const std::string text = autostartEntryText(launch);
    if (text.empty()) return "the storage folder's name is not UTF-8: " + launch.storage;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return reason("cannot create", file.parent_path(), ec);
    std::filesystem::path temporary = file;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            std::filesystem::remove(temporary, ec);
            return "cannot write " + temporary.string();
        }
    }
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return reason("cannot replace", file, ec);
    }
    return {};
}

std::string removeAutostartEntry(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    if (ec) return reason("cannot remove", file, ec);
    return {};
}

bool autostartEntryExists(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::exists(file, ec);
}

}  // namespace korvel::app
