// Attacks from a peer on the same network that knows the link key, each run on
// a new storage folder against every receiver named: its peak memory, its CPU
// time, and the slowest reply an honest phone adding once every 100 ms got
// meanwhile.
//   long add      the window (offscreen): one add of 512 KiB; then the window
//                 starts again with that record in today's view
//   flood         the window: one connection writing non-stop for 10 s
//   changes       the headless receiver: change packets that ask for huge
//                 blobs, and cross joins from 6 connections for 10 s
//   trickle       the headless receiver: a packet that never completes, sent
//                 in 1 KiB pieces for 10 s; then one honest add of 24 MiB
//   edits         the headless receiver with 1,000,000 records: a phone's
//                 edits (their reply times are what the change time limit
//                 must leave room for)
//   bench_link_hostile --korvel PATH [--korvel PATH2 ...] [scenario ...]
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ReceiverProcess.h"
#include "link/LinkCodec.h"
#include "phone/PhoneConnection.h"
#include "phone/PhonePackets.h"

namespace fs = std::filesystem;
using namespace korvel::phone;
using korvel::bench::Receiver;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kKey = "Kv7#q2Lx";

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

std::string packet(const std::string& device, const std::string& payload,
                   const std::string& command = "add", const std::string& progress = "") {
    std::optional<std::string> p;
    if (!progress.empty()) p = progress;
    return korvel::link::encodePacket(dataText({kKey, device, {}}, payload, command, p, {}), kKey);
}

// Sends one packet and waits for its reply; the milliseconds it took, or -1.
double ask(int port, const std::string& bytes, int timeoutMs, const std::string& source = {}) {
    PhoneConnection c;
    if (!c.open("127.0.0.1", port, 3000, source)) return -1;
    const auto t = Clock::now();
    if (!c.sendBytes(bytes)) return -1;
    return c.receive(timeoutMs).kind == Received::Data ? msSince(t) : -1;
}

// An honest phone adding every 100 ms; the slowest reply (a reply that never
// came counts as the wait until the end).
class HonestPhone {
public:
    explicit HonestPhone(int port) {
        thread_ = std::thread([this, port] {
            PhoneConnection c;
            if (!c.open("127.0.0.1", port, 3000, "127.0.0.9")) return;
            for (int n = 0; !stop_; ++n) {
                const auto t = Clock::now();
                if (!c.sendBytes(packet("honest", "honest-" + std::to_string(n)))) break;
                Received r;
                do r = c.receive(200);
                while (r.kind == Received::NoReply && !stop_);
                worst_ = std::max(worst_.load(), msSince(t));
                if (r.kind != Received::Data) break;
                ++answered_;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }
    ~HonestPhone() { finish(); }
    double finish() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return worst_;
    }
    int answered() const { return answered_; }

private:
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<double> worst_{0};
    std::atomic<int> answered_{0};
};

struct Folder {
    fs::path root, storage;
    Folder() {
        char pattern[] = "/tmp/korvel-hostile-XXXXXX";
        root = mkdtemp(pattern);
        storage = root / "storage";
    }
    ~Folder() { fs::remove_all(root); }
    std::uintmax_t dataBytes() const {
        std::uintmax_t n = 0;
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(storage / "data", ec))
            if (e.is_regular_file(ec)) n += e.file_size(ec);
        return n;
    }
};

using Report = std::map<std::string, std::string>;
std::string num(double v, const char* unit) {
    char b[64];
    std::snprintf(b, sizeof b, "%.1f %s", v, unit);
    return b;
}

Report longAdd(const std::string& korvel) {
    Report r;
    Folder f;
    Receiver k;
    if (!k.startWindow(korvel, f.storage)) return {{"error", "window did not start"}};
    {
        HonestPhone honest(k.port);
        r["long add reply"] =
            num(ask(k.port, packet("long", std::string(512 * 1024, 'L')), 600000), "ms");
        r["honest worst"] = num(honest.finish(), "ms");
    }
    r["peak"] = num(k.peakKb() / 1024.0, "MiB");
    k.stop();
    const auto t = Clock::now();
    if (!k.startWindow(korvel, f.storage, 600000)) return {{"error", "window did not start again"}};
    const double first = ask(k.port, packet("first", "after-restart"), 600000);
    r["restart to first add"] = num(first < 0 ? -1 : msSince(t), "ms");
    k.stop();
    return r;
}

Report flood(const std::string& korvel) {
    Report r;
    Folder f;
    Receiver k;
    if (!k.startWindow(korvel, f.storage)) return {{"error", "window did not start"}};
    const long before = k.peakKb();
    HonestPhone honest(k.port);
    PhoneConnection c;
    c.open("127.0.0.1", k.port, 3000, "127.0.0.5");
    const std::string chunk(64 * 1024, 'z');
    const auto t = Clock::now();
    std::thread writer([&] {
        while (msSince(t) < 10000 && c.sendBytes(chunk)) {
        }
    });
    writer.join();
    r["honest worst"] = num(honest.finish(), "ms");
    r["peak"] = num(before / 1024.0, "MiB") + " -> " + num(k.peakKb() / 1024.0, "MiB");
    c.close();
    k.stop();
    return r;
}

Report changes(const std::string& korvel) {
    Report r;
    Folder f;
    Receiver k;
    if (!k.start(korvel, f.storage)) return {{"error", "receiver did not start"}};
    ask(k.port, packet("seed", "seed"), 5000);
    const std::uintmax_t before = f.dataBytes();
    HonestPhone honest(k.port);
    auto change = [&](const std::string& sql) {
        return ask(k.port, packet("attacker", sql, "upload_changed", "1/1"), 120000, "127.0.0.6");
    };
    r["randomblob packet"] = num(change("UPDATE tiaoma SET beizhu=randomblob(500000000)"), "ms");
    std::string rows;
    for (int i = 0; i < 20; ++i) rows += std::string(i ? "," : "") + "(zeroblob(10000000))";
    r["zeroblob rows packet"] = num(change("INSERT INTO tiaoma(tiaoma) VALUES" + rows), "ms");
    const std::string cross =
        "SELECT count(*) FROM (VALUES(1),(2),(3),(4),(5),(6),(7),(8),(9),(10)) a, "
        "(VALUES(1),(2),(3),(4),(5),(6),(7),(8),(9),(10)) b, (VALUES(1),(2),(3),(4),(5),(6),(7),"
        "(8),(9),(10)) c, (VALUES(1),(2),(3),(4),(5),(6),(7),(8),(9),(10)) d, (VALUES(1),(2),(3),"
        "(4),(5),(6),(7),(8),(9),(10)) e, (VALUES(1),(2),(3),(4),(5),(6),(7),(8),(9),(10)) f, "
        "(VALUES(1),(2),(3),(4),(5),(6),(7),(8),(9),(10)) g, (VALUES(1),(2),(3),(4),(5),(6),(7),"
        "(8),(9),(10)) h, (VALUES(1),(2),(3),(4),(5),(6),(7),(8),(9),(10)) i";
    const auto t = Clock::now();
    std::vector<std::thread> attackers;
    for (int a = 0; a < 6; ++a)
        attackers.emplace_back([&, a] {
            const std::string source = "127.0.1." + std::to_string(a + 1);
            while (msSince(t) < 10000) {
                PhoneConnection c;
                if (!c.open("127.0.0.1", k.port, 3000, source)) return;
                if (!c.sendBytes(packet("cross", cross, "upload_changed", "1/1"))) return;
                c.receive(15000);
            }
        });
    for (std::thread& a : attackers) a.join();
    r["honest worst"] = num(honest.finish(), "ms");
    r["peak"] = num(k.peakKb() / 1024.0, "MiB");
    r["data folder growth"] = num((f.dataBytes() - before) / 1048576.0, "MiB");
    k.stop();
    return r;
}

Report trickle(const std::string& korvel) {
    Report r;
    Folder f;
    Receiver k;
    if (!k.start(korvel, f.storage)) return {{"error", "receiver did not start"}};
    const double cpu0 = k.cpuSeconds();
    {
        HonestPhone honest(k.port);
        PhoneConnection c;
        c.open("127.0.0.1", k.port, 3000, "127.0.0.5");
        // A count no payload reaches: the packet stays a beginning.
        const std::string text =
            kKey + "$#$999999999$#$trickle$#$" + std::string(8 * 1024 * 1024, 'T');
        const std::string hex = korvel::link::encodePacket(text, kKey);
        const auto t = Clock::now();
        for (size_t at = 0; at < hex.size() && msSince(t) < 10000; at += 1024) {
            if (!c.sendBytes(hex.substr(at, 1024))) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        r["trickle cpu"] = num(k.cpuSeconds() - cpu0, "s");
        r["honest worst"] = num(honest.finish(), "ms");
    }
    const double cpu1 = k.cpuSeconds();
    r["24 MiB add reply"] =
        num(ask(k.port, packet("big", std::string(24 * 1024 * 1024, 'B')), 120000), "ms");
    r["24 MiB add cpu"] = num(k.cpuSeconds() - cpu1, "s");
    r["peak"] = num(k.peakKb() / 1024.0, "MiB");
    k.stop();
    return r;
}

Report edits(const std::string& korvel) {
    Report r;
    Folder f;
    {
        fs::create_directories(f.storage / "data");
        sqlite3* db = nullptr;
        sqlite3_open((f.storage / "data" / "content.db").c_str(), &db);
        sqlite3_exec(db,
                     "Create table tiaoma(id integer PRIMARY KEY,Date text,time text,user text NOT "
                     "NULL DEFAULT '',tiaoma text NOT NULL DEFAULT '',beizhu text NOT NULL DEFAULT "
                     "'');WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c LIMIT "
                     "1000000) INSERT INTO tiaoma(Date,time,user,tiaoma) SELECT '20250101',"
                     "'08:00:00','phone','690'||x FROM c;",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    Receiver k;
    if (!k.start(korvel, f.storage)) return {{"error", "receiver did not start"}};
    ask(k.port, packet("warm", "warm"), 30000);
    auto change = [&](const std::string& sql) {
        return ask(k.port, packet("phone", sql, "upload_changed", "1/1"), 30000);
    };
    r["edit by barcode"] =
        num(change("UPDATE tiaoma SET beizhu='checked' WHERE tiaoma='690500000'"), "ms");
    r["edit by remark"] = num(change("UPDATE tiaoma SET beizhu='' WHERE beizhu='checked'"), "ms");
    r["delete by id"] = num(change("DELETE FROM tiaoma WHERE id=5"), "ms");
    r["insert"] = num(change("INSERT INTO tiaoma(Date,time,user,tiaoma,beizhu) VALUES("
                             "'20250101','08:00:00','phone','6909','')"),
                      "ms");
    r["delete by barcode and user"] =
        num(change("DELETE FROM tiaoma WHERE tiaoma='690999999' AND user='phone'"), "ms");
    k.stop();
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> receivers;
    std::vector<std::string> wanted;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--korvel" && i + 1 < argc)
            receivers.push_back(argv[++i]);
        else
            wanted.push_back(a);
    }
    if (receivers.empty()) receivers.push_back(KORVEL_BIN);
    const std::vector<std::pair<std::string, std::function<Report(const std::string&)>>> all{
        {"long add", longAdd},
        {"flood", flood},
        {"changes", changes},
        {"trickle", trickle},
        {"edits", edits}};
    for (const auto& [name, run] : all) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), name) == wanted.end())
            continue;
        for (const std::string& korvel : receivers) {
            std::printf("%s  [%s]\n", name.c_str(), korvel.c_str());
            std::fflush(stdout);
            for (const auto& [what, value] : run(korvel))
                std::printf("    %-28s %s\n", what.c_str(), value.c_str());
            std::fflush(stdout);
        }
    }
    return 0;
}
