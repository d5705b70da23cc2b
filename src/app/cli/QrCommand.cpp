#include "app/cli/QrCommand.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "announce/CurrentCode.h"
#include "announce/ServiceAddress.h"
#include "app/cli/PortProbe.h"
#include "link/PortChoice.h"
#include "platform/folders/StorageFolder.h"
#include "qr/QrPicture.h"
#include "qr/TerminalRender.h"
#include "settings/IniFile.h"
#include "text/ConsoleWrite.h"
#include "text/Gbk.h"
#include "text/HalfWidth.h"

namespace korvel::app {
namespace {

constexpr int kMaxSide = 4000;  // pixels; keeps a typo from asking for gigabytes

struct QrArgs {
    std::optional<std::string> level;
    int width = 0;  // 0: the picture's default
    int height = 0;
    std::string out;
    bool terminal = false;
    bool ansi = false;
    std::optional<std::string> text;  // UTF-8
};

bool parseSide(std::string_view s, int& value) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size() && value >= 1 && value <= kMaxSide;
}

// "WxH" with both sides 1..kMaxSide.
bool parseSize(const std::string& s, int& width, int& height) {
    const size_t x = s.find_first_of("xX");
    if (x == std::string::npos) return false;
    return parseSide(std::string_view(s).substr(0, x), width) &&
           parseSide(std::string_view(s).substr(x + 1), height);
}

// Fills `a`; returns an error text for a usage error.
std::string parseArgs(const std::vector<std::string>& args, QrArgs& a) {
    bool onlyText = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& w = args[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        std::string v;
        if (!onlyText && w == "--") {
            onlyText = true;
        } else if (!onlyText && w == "--level") {
            if (!value(v)) return "--level needs L, M, Q or H";
            a.level = v;
        } else if (!onlyText && w == "--size") {
            if (!value(v) || !parseSize(v, a.width, a.height))
                return "--size needs WxH, each from 1 to " + std::to_string(kMaxSide);
        } else if (!onlyText && w == "--out") {
            if (!value(a.out) || a.out.empty()) return "--out needs a file name";
        } else if (!onlyText && w == "--terminal") {
            a.terminal = true;
        } else if (!onlyText && w == "--ansi") {
            a.ansi = true;
        } else if (!onlyText && w.size() > 1 && w[0] == '-' && w != "-") {
            return "unknown option '" + w + "'";
        } else if (a.text) {
            return "only one TEXT is taken; put it in quotes";
        } else {
            a.text = w;
        }
    }
    if (a.terminal == !a.out.empty()) return "give either --out FILE.bmp or --terminal";
    if (a.ansi && !a.terminal) return "--ansi goes with --terminal";
    return {};
}

int fail(const std::string& utf8) {
    std::fprintf(stderr, "korvel qr: %s\n", utf8.c_str());
    return 1;
}

// The message box's title and text, on stderr with plain line ends.
int reportQrError(const qr::QrError& e) {
    std::string report = text::gbkToUtf8(e.report());
    for (size_t at; (at = report.find("\r\n")) != std::string::npos;) report.erase(at, 1);
    return fail(text::gbkToUtf8(qr::errorTitle()) + "\n" + report);
}

}  // namespace

// The port the receiver listens on for a wanted port, found the way the receiver
// finds it (one-digit → 111, no privilege → +10000, taken → next). A port that is
// taken by the running receiver itself is the answer, so "in use" counts as found.
int listeningPortFor(int wanted) {
    const link::PortChoice choice = link::choosePort(wanted, probeBind);
    return choice.bound ? choice.port : wanted;
}

std::optional<std::string> connectionPayloadForQr(const Options& options) {
    // What the receiver announces: its local addresses, the public address the service
    // reports, and the port given by --port or else the stored one.
    const auto service = announce::serviceBase(options.serviceUrl);
    if (!service) return std::nullopt;
    int port = options.port.value_or(0);
    if (!port) {
        const auto file = platform::storageFolder(options.storage) / "config.ini";
        const int64_t stored = text::readInt(settings::readIniString(
            file, text::utf8ToGbk("设置"), text::utf8ToGbk("监听端口"), "115"));
        port = stored >= 0 && stored <= 65535 ? static_cast<int>(stored) : 115;
    }
    port = listeningPortFor(port);
    std::string payload =
        announce::currentConnectionPayload(port, announce::addressEndpoints(*service));
    if (payload == "0") return std::nullopt;  // no address: the receiver draws no code either
    return payload;
}

int runQrCommand(const std::vector<std::string>& args, const Options& options) {
    QrArgs a;
    if (std::string error = parseArgs(args, a); !error.empty()) {
        std::fprintf(stderr, "korvel qr: %s\n\n%s", error.c_str(), usageText().c_str());
        return 2;
    }

    std::string gbk;
    if (a.text) {
        gbk = text::utf8ToGbk(*a.text);
        if (text::gbkToUtf8(gbk) != *a.text)
            return fail("TEXT has characters that GBK cannot hold (or is not valid UTF-8)");
    } else {
        std::optional<std::string> payload = connectionPayloadForQr(options);
        if (!payload) return fail("no TEXT given and the connection payload is not available");
        gbk = *payload;
    }
    std::optional<std::string_view> level;
    if (a.level) level = *a.level;

    if (a.terminal) {
        auto symbol = qr::createQrSymbol(gbk, level);
        if (!symbol) return reportQrError(symbol.error());
        // The blocks are UTF-8: a Windows console gets them as UTF-16.
        text::writeUtf8(stdout, qr::renderTerminal(symbol.value(), a.ansi));
        return std::ferror(stdout) ? 1 : 0;
    }

    auto picture = qr::createQrPicture(gbk, level, a.width, a.height, 0xFFFFFF, 0x000000);
    if (!picture) return reportQrError(picture.error());
    std::ofstream file(std::filesystem::path(std::u8string(a.out.begin(), a.out.end())),
                       std::ios::binary | std::ios::trunc);
    if (file)
        file.write(reinterpret_cast<const char*>(picture.value().data()),
                   static_cast<std::streamsize>(picture.value().size()));
    file.close();
    if (!file) return fail("cannot write " + a.out + ": " + std::strerror(errno));
    return 0;
}

}  // namespace korvel::app
