// korvel-phone: speaks the phone link as the phone app does. Each command sends
// one packet and prints the reply (UTF-8) on its own line, "(no reply)" when
// none came within the timeout, "(closed)" when the receiver closed the link.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "link/LinkCodec.h"
#include "phone/PhoneConnection.h"
#include "phone/PhoneLoad.h"
#include "phone/PhonePackets.h"
#include "settings/LinkKey.h"
#include "text/Gbk.h"

using namespace korvel;
using namespace korvel::phone;

namespace {

const char* kUsage =
    "Usage: korvel-phone [options] COMMAND [ARGS]\n"
    "Options:\n"
    "  --host H        receiver address (default 127.0.0.1)\n"
    "  --port N        receiver port (default 115)\n"
    "  --key K         link key (default the built-in key)\n"
    "  --device ID     device id of data packets (default korvelphone)\n"
    "  --pass P        field 1 of data packets (default the key)\n"
    "  --source IP     local address to connect from (e.g. 127.0.0.9)\n"
    "  --count N       declared character count of the next data packet\n"
    "  --timeout MS    wait for each reply (default 2000)\n"
    "Commands (one packet each, one output line each):\n"
    "  probe                       check_connect\n"
    "  register [ID] [VERSION]     registration (ID defaults to --device)\n"
    "  add BARCODE | del BARCODE\n"
    "  upload [--chunks N] RECORD...   RECORD is date|time|user|barcode|remark;\n"
    "                              chunks with progress i/N, the last with ov3r\n"
    "  upload-raw PAYLOAD PROGRESS one upload_alldata packet\n"
    "  changed SQL [PROGRESS]      upload_changed (progress default 1/1)\n"
    "  data FIELD...               the fields joined by $#$, enciphered\n"
    "  text TEXT                   any text, enciphered\n"
    "  raw-text TEXT               TEXT sent as it is (not enciphered)\n"
    "  raw-bytes HEX               the bytes HEX stands for, sent as they are\n"
    "  random N [SEED]             N random bytes\n"
    "  repeat N TEXT               TEXT repeated to N bytes, sent as it is\n"
    "  wait-close [MS]             prints (closed) or (open)\n"
    "  receive [MS]                prints what the receiver sends unasked (loginout, ...)\n"
    "  sleep MS | timeout MS | reconnect\n"
    "  script FILE                 commands from FILE (- for standard input), one a line,\n"
    "                              words split at blanks, \"double quotes\" group words\n"
    "  load --phones N --adds M [--tag T]   load run: prints adds/s and round trips\n"
    "  echo-floor [ROUNDS]         round trip of a bare loopback echo server\n";

struct Session {
    std::string host = "127.0.0.1";
    int port = 115;
    std::string key = std::string(settings::kDefaultLinkKey);
    std::string device = "korvelphone";
    std::string pass;
    std::string source;
    std::optional<long> count;
    int timeoutMs = 2000;
    PhoneConnection conn;
    bool failed = false;

    bool ensureOpen() {
        if (conn.isOpen()) return true;
        if (conn.open(host, port, timeoutMs, source)) return true;
        std::fprintf(stderr, "korvel-phone: %s\n", conn.error().c_str());
        failed = true;
        return false;
    }
};

void printLine(const std::string& utf8) {
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void printReply(const Received& r) {
    if (r.kind == Received::Closed) return printLine("(closed)");
    if (r.kind == Received::NoReply) return printLine("(no reply)");
    printLine(text::gbkToUtf8(r.bytes));
}

// Sends bytes and prints the reply.
void exchange(Session& s, const std::string& bytes) {
    if (!s.ensureOpen()) return;
    if (!s.conn.sendBytes(bytes)) {
        printLine("(closed)");
        s.conn.close();
        return;
    }
    printReply(s.conn.receive(s.timeoutMs));
}

void sendText(Session& s, const std::string& gbkText) {
    exchange(s, link::encodePacket(gbkText, s.key));
}

std::optional<long> takeCount(Session& s) {
    std::optional<long> c = s.count;
    s.count.reset();
    return c;
}

long toLong(const std::string& t) { return std::strtol(t.c_str(), nullptr, 10); }

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::string cur;
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (any) words.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    if (any) words.push_back(cur);
    return words;
}

int runCommand(Session& s, std::vector<std::string> a);

int runScript(Session& s, const std::string& file) {
    std::ifstream in;
    std::istream* src = &std::cin;
    if (file != "-") {
        in.open(file);
        if (!in) {
            std::fprintf(stderr, "korvel-phone: cannot read %s\n", file.c_str());
            return 2;
        }
        src = &in;
    }
    std::string line;
    while (std::getline(*src, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> words = splitWords(line);
        if (words.empty() || words[0][0] == '#') continue;
        int rc = runCommand(s, words);
        if (rc != 0) return rc;
    }
    return s.failed ? 1 : 0;
}

int runLoadCommand(Session& s, const std::vector<std::string>& a) {
    LoadOptions o;
    o.host = s.host;
    o.port = s.port;
    o.key = s.key;
    o.timeoutMs = s.timeoutMs;
    for (size_t i = 1; i + 1 < a.size(); i += 2) {
        if (a[i] == "--phones")
            o.phones = static_cast<int>(toLong(a[i + 1]));
        else if (a[i] == "--adds")
            o.adds = static_cast<int>(toLong(a[i + 1]));
        else if (a[i] == "--tag")
            o.tag = a[i + 1];
    }
    if (o.phones < 1 || o.adds < 0) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    LoadResult r = runLoad(o);
    printLine(describe(o, r));
    return r.ok && r.successes == r.sent ? 0 : 1;
}

int runCommand(Session& s, std::vector<std::string> a) {
    const std::string cmd = a[0];
    auto arg = [&](size_t i) -> std::string { return i < a.size() ? a[i] : std::string(); };
    auto need = [&](size_t n) {
        if (a.size() >= n + 1) return true;
        std::fprintf(stderr, "korvel-phone: %s needs %zu argument(s)\n", cmd.c_str(), n);
        return false;
    };
    const PhoneIdentity who{s.key, s.device, s.pass};
    if (cmd == "probe") {
        sendText(s, probeText());
    } else if (cmd == "register") {
        std::optional<long> version;
        if (a.size() >= 3) version = toLong(a[2]);
        sendText(s, registrationText(a.size() >= 2 ? a[1] : s.device, version));
    } else if (cmd == "add" || cmd == "del") {
        if (!need(1)) return 2;
        sendText(s, dataText(who, a[1], cmd, std::nullopt, takeCount(s)));
    } else if (cmd == "upload") {
        size_t chunks = 1, first = 1;
        if (arg(1) == "--chunks") {
            chunks = static_cast<size_t>(toLong(arg(2)));
            first = 3;
        }
        std::vector<std::string> lists;
        for (size_t i = first; i < a.size(); ++i) {
            auto v = recordValueList(a[i]);
            if (!v) {
                std::fprintf(stderr, "korvel-phone: a record is date|time|user|barcode|remark\n");
                return 2;
            }
            lists.push_back(*v);
        }
        std::vector<std::string> pieces = uploadChunks(lists, chunks);
        for (size_t i = 0; i < pieces.size(); ++i) {
            const std::string progress = i + 1 == pieces.size() ? std::string("ov3r")
                                                                : std::to_string(i + 1) + "/" +
                                                                      std::to_string(pieces.size());
            sendText(s, dataText(who, pieces[i], "upload_alldata", progress, std::nullopt));
        }
    } else if (cmd == "upload-raw") {
        if (!need(2)) return 2;
        sendText(s, dataText(who, a[1], "upload_alldata", a[2], takeCount(s)));
    } else if (cmd == "changed") {
        if (!need(1)) return 2;
        sendText(s,
                 dataText(who, a[1], "upload_changed", a.size() >= 3 ? a[2] : "1/1", takeCount(s)));
    } else if (cmd == "data") {
        std::string t;
        for (size_t i = 1; i < a.size(); ++i) t += (i > 1 ? "$#$" : "") + text::utf8ToGbk(a[i]);
        sendText(s, t);
    } else if (cmd == "text") {
        sendText(s, text::utf8ToGbk(arg(1)));
    } else if (cmd == "raw-text") {
        exchange(s, text::utf8ToGbk(arg(1)));
    } else if (cmd == "raw-bytes") {
        exchange(s, link::hexToBytes(arg(1)));
    } else if (cmd == "random") {
        if (!need(1)) return 2;
        std::mt19937 gen(a.size() >= 3 ? static_cast<unsigned>(toLong(a[2])) : 1u);
        std::string bytes(static_cast<size_t>(toLong(a[1])), '\0');
        for (char& c : bytes) c = static_cast<char>(gen() & 0xFF);
        exchange(s, bytes);
    } else if (cmd == "repeat") {
        if (!need(2) || a[2].empty()) return 2;
        std::string bytes;
        const size_t n = static_cast<size_t>(toLong(a[1]));
        while (bytes.size() < n) bytes += a[2];
        bytes.resize(n);
        exchange(s, bytes);
    } else if (cmd == "wait-close") {
        if (!s.conn.isOpen()) {
            printLine("(closed)");
            return 0;
        }
        printLine(s.conn.waitClosed(a.size() >= 2 ? static_cast<int>(toLong(a[1])) : s.timeoutMs)
                      ? "(closed)"
                      : "(open)");
    } else if (cmd == "receive") {
        if (!s.ensureOpen()) return 1;
        printReply(s.conn.receive(a.size() >= 2 ? static_cast<int>(toLong(a[1])) : s.timeoutMs));
    } else if (cmd == "sleep") {
        std::this_thread::sleep_for(std::chrono::milliseconds(toLong(arg(1))));
    } else if (cmd == "timeout") {
        s.timeoutMs = static_cast<int>(toLong(arg(1)));
    } else if (cmd == "count") {
        s.count = toLong(arg(1));
    } else if (cmd == "device") {
        s.device = arg(1);
    } else if (cmd == "reconnect") {
        s.conn.close();
        if (!s.ensureOpen()) return 1;
    } else if (cmd == "script") {
        return runScript(s, a.size() >= 2 ? a[1] : "-");
    } else if (cmd == "load") {
        return runLoadCommand(s, a);
    } else if (cmd == "echo-floor") {
        EchoResult e = measureEchoFloor(a.size() >= 2 ? static_cast<int>(toLong(a[1])) : 10000, 64);
        char line[128];
        std::snprintf(line, sizeof line, "echo p50_us=%.1f p99_us=%.1f", e.p50Us, e.p99Us);
        printLine(line);
        return e.ok ? 0 : 1;
    } else {
        std::fprintf(stderr, "korvel-phone: unknown command '%s'\n\n%s", cmd.c_str(), kUsage);
        return 2;
    }
    return s.failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    Session s;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (!rest.empty()) {
            rest.push_back(a);
        } else if (a == "--host") {
            s.host = value();
        } else if (a == "--port") {
            s.port = static_cast<int>(toLong(value()));
        } else if (a == "--key") {
            s.key = value();
        } else if (a == "--source") {
            s.source = value();
        } else if (a == "--pass") {
            s.pass = value();
        } else if (a == "--device") {
            s.device = value();
        } else if (a == "--count") {
            s.count = toLong(value());
        } else if (a == "--timeout") {
            s.timeoutMs = static_cast<int>(toLong(value()));
        } else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            rest.push_back(a);
        }
    }
    if (rest.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    return runCommand(s, rest);
}
