// Barcode to text in the field on a Wayland desktop: from the hand-off of a
// stored barcode (setClipboard + deliver, as the link handler calls them) to
// the moment the target program has the barcode in its field and took the
// trailing Return (its file grows by the line). Runs its own headless sway
// with a Qt 6 field and a GTK 4 entry, typed (picked window) and pasted.
//
//   bench_wayland_delivery [iterations]
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "input/KeystrokeDelivery.h"
#include "platform/wayland/WaylandDelivery.h"
#include "support/TempFolder.h"
#include "text/Gbk.h"
#include "wayland/SwaySession.h"
#include "x11/ChildProcess.h"

using namespace korvel;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

long long fileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

struct Target {
    const char* name;
    const char* appId;
    std::vector<std::string> argv;
};

int runCase(const Target& t, bool typed, int iterations) {
    testsupport::TempFolder temp("korvel-bench-wayland");
    const std::string folder = temp.path().string();
    korvel::testing::SwaySession sway(folder);
    if (!sway.ok()) return std::fprintf(stderr, "no sway\n"), 1;
    const std::string field = folder + "/field.txt";
    auto argv = t.argv;
    argv.push_back(field);
    argv.push_back("field");
    korvel::testing::ChildProcess target(argv, sway.env());
    if (!target.readLine(30s) || !sway.waitFocused(t.appId))
        return std::fprintf(stderr, "%s did not start\n", t.name), 1;
    for (const auto& e : sway.env()) {
        const auto eq = e.find('=');
        ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }

    std::string error;
    auto backends = platform::openWaylandBackends(&error);
    if (!backends.keyboard) return std::fprintf(stderr, "%s\n", error.c_str()), 1;
    input::KeystrokeDelivery delivery(*backends.keyboard, backends.clipboard.get());
    delivery.onError([](const std::string& why) { std::fprintf(stderr, "%s\n", why.c_str()); });
    input::DeliveryOptions options;
    options.enabled = true;
    options.trailingKeyOn = true;
    options.trailingKey = 13;
    delivery.setOptions(options);
    if (typed) {
        delivery.captureTarget();  // the active window: the field
        delivery.deliver("");      // Return after the confirmation
        delivery.waitIdle(5s);
    }
    const std::vector<std::string> codes = {"ABC-123", text::utf8ToGbk("条码试验"),
                                            "123456789012345678"};
    std::vector<double> ms;
    for (int i = 0; i < iterations; ++i) {
        const std::string& code = codes[i % codes.size()];
        const long long before = fileSize(field);
        const auto start = Clock::now();
        if (!typed) delivery.setClipboard(code);
        delivery.deliver(code);
        while (fileSize(field) == before && Clock::now() - start < 5s)
            std::this_thread::sleep_for(200us);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        delivery.waitIdle(5s);
        std::this_thread::sleep_for(20ms);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-4s %-6s n=%d median %.1f ms  worst %.1f ms\n", t.name,
                typed ? "typed" : "pasted", iterations, ms[ms.size() / 2], ms.back());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int iterations = argc > 1 ? std::atoi(argv[1]) : 20;
    const Target qt{"qt", "korvel_x11_sink", {KORVEL_QT_FIELD_PATH}};
    const Target gtk{"gtk", "korvel_gtk_entry", {KORVEL_GTK_ENTRY_PATH}};
    int failed = 0;
    for (const Target* t : {&qt, &gtk})
        for (bool typed : {true, false}) failed += runCase(*t, typed, iterations);
    return failed;
}
