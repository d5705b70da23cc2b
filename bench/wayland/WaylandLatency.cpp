// Barcode to text in the field on a Wayland desktop: from the hand-off of a
// stored barcode (setClipboard + deliver, as the link handler calls them) to
// the moment the target program has the barcode in its field and took the
// trailing Return (its file grows by the line). Runs its own headless sway
// with a Qt 6 field and a GTK 4 entry, and a virtual KWin with the Qt 6 field,
// typed (picked window) and pasted, and a headless GNOME (mutter and the
// desktop portal) with both fields, pasted (the portal types the text; the
// bench answers the portal's question first). KWin serves its fake input only
// to clients of its own user: run as root, the measuring code runs as "nobody".
//
//   bench_wayland_delivery [iterations]
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "input/KeystrokeDelivery.h"
#include "platform/wayland/WaylandDelivery.h"
#include "support/TempFolder.h"
#include "text/Gbk.h"
#include "wayland/KwinSession.h"
#include "wayland/MutterSession.h"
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
    std::vector<std::string> argv;
};

bool becomeNobody() {
    const passwd* nobody = ::getpwnam("nobody");
    // Dumpable again: KWin reads our /proc entry to decide what to offer us.
    return nobody && ::setgroups(0, nullptr) == 0 && ::setgid(nobody->pw_gid) == 0 &&
           ::setuid(nobody->pw_uid) == 0 && ::prctl(PR_SET_DUMPABLE, 1) == 0;
}

int measure(const char* desktop, const Target& t, bool typed, int iterations,
            const std::string& field);

int runCase(const char* desktop, const Target& t, bool typed, int iterations) {
    testsupport::TempFolder temp("korvel-bench-wayland");
    const std::string folder = temp.path().string();
    std::unique_ptr<korvel::testing::Compositor> compositor;
    korvel::testing::MutterSession* gnome = nullptr;
    if (std::string(desktop) == "kwin") {
        compositor = std::make_unique<korvel::testing::KwinSession>(folder);
    } else if (std::string(desktop) == "gnome") {
        auto mutter = std::make_unique<korvel::testing::MutterSession>(folder);
        gnome = mutter.get();
        compositor = std::move(mutter);
    } else
        compositor = std::make_unique<korvel::testing::SwaySession>(folder);
    if (!compositor->ok()) return std::fprintf(stderr, "no %s\n", desktop), 1;
    const std::string field = folder + "/field.txt";
    auto argv = t.argv;
    argv.push_back(field);
    argv.push_back("field");
    korvel::testing::ChildProcess target(argv, compositor->env());
    auto line = target.readLine(30s);
    while (line && *line != "active") line = target.readLine(30s);
    if (!line) return std::fprintf(stderr, "%s did not start\n", t.name), 1;
    for (const auto& e : compositor->env()) {
        const auto eq = e.find('=');
        ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    if (compositor->asUser().empty() && !gnome)
        return measure(desktop, t, typed, iterations, field);
    const pid_t child = ::fork();
    if (child == 0) {
        std::fflush(stdout);
        const bool asUser = !compositor->asUser().empty();
        ::_exit(!asUser || becomeNobody() ? measure(desktop, t, typed, iterations, field) : 1);
    }
    // The first barcode brings the portal's question: answered as the user would.
    if (gnome && !gnome->acceptRemoteDesktopDialog(60))
        std::fprintf(stderr, "the portal's question did not come\n");
    int status = 1;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

int measure(const char* desktop, const Target& t, bool typed, int iterations,
            const std::string& field) {
    std::string error;
    auto backends = platform::openWaylandBackends(std::filesystem::temp_directory_path(), &error);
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
    const bool portal = std::string(desktop) == "gnome";
    if (portal) {
        // Typing works once the desktop allowed it: a barcode reaches the field.
        const long long before = fileSize(field);
        for (int i = 0; i < 100 && fileSize(field) == before; ++i) {
            delivery.setClipboard("probe");
            delivery.deliver("probe");
            delivery.waitIdle(5s);
            std::this_thread::sleep_for(100ms);
        }
    }
    // The portal types only what the layout has: no Chinese there.
    std::vector<std::string> codes = {"ABC-123", text::utf8ToGbk("条码试验"), "123456789012345678"};
    if (portal) codes[1] = "Zz-_ !@#:/";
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
    std::printf("%-5s %-4s %-6s n=%d median %.1f ms  worst %.1f ms\n", desktop, t.name,
                typed ? "typed" : "pasted", iterations, ms[ms.size() / 2], ms.back());
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int iterations = argc > 1 ? std::atoi(argv[1]) : 20;
    const Target qt{"qt", {KORVEL_QT_FIELD_PATH}};
    const Target gtk{"gtk", {KORVEL_GTK_ENTRY_PATH}};
    int failed = 0;
    for (const Target* t : {&qt, &gtk})
        for (bool typed : {true, false}) failed += runCase("sway", *t, typed, iterations);
    for (bool typed : {true, false}) failed += runCase("kwin", qt, typed, iterations);
    for (const Target* t : {&qt, &gtk}) failed += runCase("gnome", *t, false, iterations);
    return failed;
}
