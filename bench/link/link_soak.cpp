// Soak runs of the receiver over loopback, each on a new storage folder, for
// `korvel --headless` and for the window (offscreen):
//   1. 50 phones x 1,000 adds at once: every "success" stored exactly once,
//      nothing else stored;
//   2. 10 phones each uploading 100,000 records in chunks while 10 others
//      add: every add answered (the slowest reply is printed), every upload
//      complete;
//   3. a peer that connects and never sends, one that sends 64 MiB of hex
//      without a break, and 1,000 idle connections, while 5 phones add: they
//      are served, and the receiver's peak memory stays under 200 MB.
//   bench_link_soak [--korvel PATH] [--front headless|window|both]   (default both)
// The last line compares the slowest add reply of run 2 between the two.
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ReceiverProcess.h"
#include "link/LinkCodec.h"
#include "phone/PhoneConnection.h"
#include "phone/PhoneLoad.h"
#include "phone/PhonePackets.h"
#include "support/FreePort.h"

namespace fs = std::filesystem;
using namespace korvel::phone;
using korvel::bench::FrontEnd;
using korvel::bench::frontEndName;
using korvel::bench::Receiver;
using korvel::bench::rowsOf;
using korvel::bench::slurp;

namespace {

const std::string kKey = "Kv7#q2Lx";

long long allRows(const fs::path& db) { return rowsOf(db, "").first; }

LoadResult adds(const Receiver& k, int phones, int each, const std::string& tag) {
    LoadOptions o;
    o.port = k.port;
    o.key = kKey;
    o.phones = phones;
    o.adds = each;
    o.tag = tag;
    o.timeoutMs = 30000;
    return runLoad(o);
}

struct Run {
    fs::path root;
    fs::path storage;
    fs::path db;
    Receiver k;
    Run(const std::string& korvel, FrontEnd front) {
        char pattern[] = "/tmp/korvel-soak-XXXXXX";
        if (!mkdtemp(pattern)) return;
        root = pattern;
        storage = root / "storage";
        db = storage / "data" / "content.db";
        std::printf("[%s] ", frontEndName(front));
        if (!k.start(korvel, storage, front))
            std::fprintf(stderr, "receiver did not start: %s\n", slurp(k.err).c_str());
    }
    ~Run() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

bool fiftyPhones(const std::string& korvel, FrontEnd front) {
    Run run(korvel, front);
    const LoadResult r = adds(run.k, 50, 1000, "fifty");
    const long peak = run.k.peakKb();
    const bool stopped = run.k.stop() == 0;
    auto [rows, distinct] = rowsOf(run.db, "fifty");
    const bool ok = r.ok && r.successes == r.sent && rows == r.successes && distinct == rows &&
                    allRows(run.db) == rows && stopped;
    std::printf(
        "50 phones x 1000 adds: sent=%lld success=%lld rows=%lld distinct=%lld all_rows=%lld "
        "adds_per_s=%.0f p99_us=%.0f max_us=%.0f peak_MB=%.1f %s\n",
        r.sent, r.successes, rows, distinct, allRows(run.db), r.addsPerSecond, r.p99Us, r.maxUs,
        static_cast<double>(peak) / 1024.0, ok ? "CHECK-OK" : "CHECK-FAILED");
    if (!r.error.empty()) std::printf("  error: %s\n", r.error.c_str());
    return ok;
}

// One phone's upload of `records` records in chunks of `perChunk`; true when
// every chunk was taken and the last one stored.
bool upload(int port, int phone, int records, int perChunk) {
    PhoneConnection c;
    if (!c.open("127.0.0.1", port, 5000, "127.0.1." + std::to_string(10 + phone))) return false;
    const PhoneIdentity who{kKey, "uploader" + std::to_string(phone), ""};
    const int chunks = (records + perChunk - 1) / perChunk;
    for (int ch = 0; ch < chunks; ++ch) {
        std::string payload;
        for (int i = ch * perChunk; i < std::min(records, (ch + 1) * perChunk); ++i)
            payload += std::string(i ? "," : "") + "('20260101','08:00:00','uploader" +
                       std::to_string(phone) + "','U" + std::to_string(phone) + "-" +
                       std::to_string(i) + "','')";
        const bool last = ch == chunks - 1;
        const std::string progress =
            last ? "ov3r" : std::to_string(ch + 1) + "/" + std::to_string(chunks);
        if (!c.sendBytes(korvel::link::encodePacket(
                dataText(who, payload, "upload_alldata", progress, std::nullopt), kKey)))
            return false;
        const Received got = c.receive(60000);
        const std::string want = last ? "success_upload_alldata" : "upload_alldata_continue";
        if (got.kind != Received::Data || got.bytes != want) return false;
    }
    return true;
}

// The slowest add reply in ms, or -1 when the run failed.
double uploadsWhileAdding(const std::string& korvel, FrontEnd front) {
    Run run(korvel, front);
    constexpr int kUploaders = 10, kRecords = 100'000, kPerChunk = 500;
    std::atomic<int> complete{0};
    std::vector<std::thread> uploaders;
    for (int p = 0; p < kUploaders; ++p)
        uploaders.emplace_back([&, p] { complete += upload(run.k.port, p, kRecords, kPerChunk); });
    const LoadResult r = adds(run.k, 10, 2000, "adder");
    for (auto& t : uploaders) t.join();
    const long peak = run.k.peakKb();
    const bool stopped = run.k.stop() == 0;
    auto [uploaded, distinctUploaded] = rowsOf(run.db, "uploader");
    auto [added, distinctAdded] = rowsOf(run.db, "adder");
    const bool ok = r.ok && r.successes == r.sent && added == r.successes &&
                    complete == kUploaders &&
                    uploaded == static_cast<long long>(kUploaders) * kRecords &&
                    distinctUploaded == uploaded && stopped;
    std::printf(
        "10 uploads x 100000 + 10 phones x 2000 adds: uploads_complete=%d uploaded_rows=%lld "
        "adds_sent=%lld answered=%lld add_rows=%lld worst_reply_ms=%.1f p99_ms=%.1f peak_MB=%.1f "
        "%s\n",
        complete.load(), uploaded, r.sent, r.successes, added, r.maxUs / 1000.0, r.p99Us / 1000.0,
        static_cast<double>(peak) / 1024.0, ok ? "CHECK-OK" : "CHECK-FAILED");
    if (!r.error.empty()) std::printf("  error: %s\n", r.error.c_str());
    return ok ? r.maxUs / 1000.0 : -1;
}

bool hostilePeers(const std::string& korvel, FrontEnd front) {
    Run run(korvel, front);
    const int silent = korvel::testsupport::connectLoopback(run.k.port);
    std::vector<int> idle;
    for (int i = 0; i < 1000; ++i) {
        const int fd = korvel::testsupport::connectLoopback(run.k.port);
        if (fd >= 0) idle.push_back(fd);
    }
    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        const int fd = korvel::testsupport::connectLoopback(run.k.port);
        const std::string block(1 << 20, 'A');
        for (int mb = 0; mb < 64 && fd >= 0; ++mb)
            if (::send(fd, block.data(), block.size(), MSG_NOSIGNAL) !=
                static_cast<ssize_t>(block.size()))
                break;
        flooding = false;
        if (fd >= 0) ::close(fd);
    });
    const LoadResult r = adds(run.k, 5, 1000, "served");
    flood.join();
    const long peak = run.k.peakKb();
    const bool stopped = run.k.stop() == 0;
    auto [rows, distinct] = rowsOf(run.db, "served");
    const bool ok =
        r.ok && r.successes == r.sent && rows == r.successes && peak < 200 * 1024 && stopped;
    std::printf(
        "silent peer + 64 MiB hex flood + %zu idle connections, 5 phones x 1000 adds: "
        "answered=%lld/%lld "
        "rows=%lld max_us=%.0f peak_MB=%.1f %s\n",
        idle.size(), r.successes, r.sent, rows, r.maxUs, static_cast<double>(peak) / 1024.0,
        ok ? "CHECK-OK" : "CHECK-FAILED");
    if (!r.error.empty()) std::printf("  error: %s\n", r.error.c_str());
    for (int fd : idle) ::close(fd);
    if (silent >= 0) ::close(silent);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::string korvel = KORVEL_BIN;
    std::vector<FrontEnd> fronts = {FrontEnd::Headless, FrontEnd::Window};
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i], value = argv[i + 1];
        if (option == "--korvel") korvel = value;
        if (option == "--front" && value != "both")
            fronts = {value == "window" ? FrontEnd::Window : FrontEnd::Headless};
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bool ok = true;
    std::vector<std::pair<FrontEnd, double>> worstAdd;
    for (FrontEnd front : fronts) {
        ok &= fiftyPhones(korvel, front);
        const double worst = uploadsWhileAdding(korvel, front);
        ok &= worst >= 0;
        worstAdd.emplace_back(front, worst);
        ok &= hostilePeers(korvel, front);
    }
    std::printf("worst add reply while 10 phones upload 100000 records each:");
    for (const auto& [front, ms] : worstAdd) std::printf(" %s=%.1f ms", frontEndName(front), ms);
    if (worstAdd.size() == 2 && worstAdd[1].second > 0)
        std::printf(" (headless/window = %.2f)", worstAdd[0].second / worstAdd[1].second);
    std::printf("\n%s\n", ok ? "ALL CHECKS OK" : "SOME CHECKS FAILED");
    return ok ? 0 : 1;
}
