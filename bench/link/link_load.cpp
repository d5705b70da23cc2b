// Load run of the receiver: starts `korvel --headless` on a temporary storage
// folder and drives it with phones over loopback TCP.
//   bench_link_load [--korvel PATH] [--adds1 N] [--phones P] [--adds M]
// Prints the store's insert alone, then per placement of the two ends the echo
// floor, one line per run with its row check, and the receiver's peak memory.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ReceiverProcess.h"
#include "phone/PhoneLoad.h"
#include "store/HistoryStore.h"
#include "store/SqliteDatabase.h"
#include "support/FreePort.h"

namespace fs = std::filesystem;
using namespace korvel::phone;
using korvel::bench::Receiver;
using korvel::bench::rowsOf;
using korvel::bench::slurp;

namespace {

const std::string kKey = "Kv7#q2Lx";

// The insert alone, as the receiver does it for one add: HistoryStore on an
// existing file (write-ahead log, synchronous NORMAL), one record per call.
double insertP50Us(const fs::path& storage, int count) {
    {
        korvel::store::SqliteDatabase db;
        korvel::store::HistoryStore create(db);
        if (!create.openOrCreate(storage)) return -1;
    }
    korvel::store::SqliteDatabase db;
    korvel::store::HistoryStore store(db);
    if (!store.openOrCreate(storage)) return -1;
    std::vector<double> us;
    for (int i = 0; i < count; ++i) {
        std::string barcode = "insert-" + std::to_string(i);
        const auto t0 = std::chrono::steady_clock::now();
        store.insertRecord("20260101", "12:00:00", "bench", barcode, "");
        us.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    std::sort(us.begin(), us.end());
    return us[us.size() / 2];
}

bool run(Receiver& k, const fs::path& db, const std::string& label, int phones, int adds,
         const std::string& tag) {
    LoadOptions o;
    o.port = k.port;
    o.key = kKey;
    o.phones = phones;
    o.adds = adds;
    o.tag = tag;
    LoadResult r = runLoad(o);
    auto [rows, distinct] = rowsOf(db, tag);
    const bool exact = r.ok && r.successes == r.sent && rows == r.successes && distinct == rows;
    std::printf("%-28s %s rows=%lld distinct=%lld %s\n", label.c_str(), describe(o, r).c_str(),
                rows, distinct, exact ? "CHECK-OK" : "CHECK-FAILED");
    return exact;
}

void pinTo(int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (cpu < 0) {
        for (int c = 0; c < CPU_SETSIZE; ++c) CPU_SET(c, &set);
    } else {
        CPU_SET(cpu, &set);
    }
    sched_setaffinity(0, sizeof set, &set);
}

// One placement: the receiver on `receiverCpu`, the phones (and the echo
// client) on `phoneCpu`; -1 leaves the choice to the scheduler.
bool placement(const std::string& korvel, const fs::path& storage, const fs::path& db,
               const std::string& name, int receiverCpu, int phoneCpu, int adds1, int phones,
               int adds) {
    std::printf("-- %s\n", name.c_str());
    pinTo(phoneCpu);
    EchoResult echo = measureEchoFloor(20000, 64, receiverCpu);
    std::printf("%-28s p50_us=%.1f p99_us=%.1f\n", "echo floor (64 B)", echo.p50Us, echo.p99Us);
    pinTo(receiverCpu);
    Receiver k;
    if (!k.start(korvel, storage)) return false;
    pinTo(phoneCpu);
    const std::string tag = "p" + std::to_string(receiverCpu + 1) + std::to_string(phoneCpu + 1);
    bool ok = run(k, db, "existing file, 1 phone", 1, adds1, tag + "single");
    ok &= run(k, db, "existing file, " + std::to_string(phones) + " phones", phones, adds,
              tag + "multi");
    const long peak = k.peakKb();
    std::printf("receiver VmHWM_kB=%ld (%.1f MB)\n", peak, static_cast<double>(peak) / 1024.0);
    ok &= k.stop() == 0;
    pinTo(-1);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::string korvel = KORVEL_BIN;
    int adds1 = 10000, phones = 20, adds = 1000;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--korvel")
            korvel = argv[i + 1];
        else if (a == "--adds1")
            adds1 = std::atoi(argv[i + 1]);
        else if (a == "--phones")
            phones = std::atoi(argv[i + 1]);
        else if (a == "--adds")
            adds = std::atoi(argv[i + 1]);
    }
    char pattern[] = "/tmp/korvel-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const fs::path root = pattern;
    const fs::path storage = root / "storage";
    const fs::path db = storage / "data" / "content.db";
    bool ok = true;

    const double insertUs = insertP50Us(root / "insert-only", 5000);
    std::printf("%-28s p50_us=%.1f\n", "HistoryStore insert alone", insertUs);

    // The first run on a new storage folder: the file is made during the run.
    {
        Receiver k;
        if (!k.start(korvel, storage)) {
            std::fprintf(stderr, "receiver did not start: %s\n", slurp(k.err).c_str());
            return 1;
        }
        ok &= run(k, db, "new file, 1 phone", 1, adds1, "fresh");
        ok &= k.stop() == 0;
    }
    // Later runs on the existing file. Where the two ends run
    // matters on a virtual machine: waking an idle second CPU costs more than
    // the whole add, so each placement is measured with its own echo floor.
    const int cpus = static_cast<int>(std::thread::hardware_concurrency());
    ok &= placement(korvel, storage, db, "scheduler's choice", -1, -1, adds1, phones, adds);
    ok &= placement(korvel, storage, db, "receiver and phones on CPU 0", 0, 0, adds1, phones, adds);
    if (cpus > 1)
        ok &= placement(korvel, storage, db, "receiver on CPU 0, phones on CPU 1", 0, 1, adds1,
                        phones, adds);
    std::error_code ec;
    fs::remove_all(root, ec);
    std::printf("%s\n", ok ? "ALL CHECKS OK" : "SOME CHECKS FAILED");
    return ok ? 0 : 1;
}
