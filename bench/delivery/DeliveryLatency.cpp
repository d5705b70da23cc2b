// Latency of delivery with the X11 backend: from the hand-off of a stored
// barcode (setClipboard + deliver, as the link handler calls them) to the
// moment the X server has processed the last injected key event. Runs its
// own Xvfb + openbox with a Qt text field as the target.
//
//   bench_delivery [iterations]
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "input/KeystrokeDelivery.h"
#include "platform/x11/X11Clipboard.h"
#include "platform/x11/X11Keyboard.h"
#include "platform/x11/X11Windows.h"
#include "text/Gbk.h"
#include "x11/X11TestSupport.h"
#include "x11/XSession.h"

using namespace korvel;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Passes every call on and notes when the last one returned (the backends
// return after the server processed the events).
class TimedKeyboard : public input::Keyboard {
public:
    explicit TimedKeyboard(input::Keyboard& inner) : inner_(inner) {}
    input::Outcome sendKeys(std::span<const input::KeyEvent> events) override {
        auto r = inner_.sendKeys(events);
        last_ = Clock::now();
        return r;
    }
    input::Outcome postMessages(input::WindowId w,
                                std::span<const input::PostedMessage> m) override {
        auto r = inner_.postMessages(w, m);
        last_ = Clock::now();
        return r;
    }
    input::WindowId windowUnderPointer() override { return inner_.windowUnderPointer(); }
    input::WindowId focusedWindow() override { return inner_.focusedWindow(); }
    input::Outcome registerHotKey(std::function<void()> f) override {
        return inner_.registerHotKey(f);
    }
    void releaseHotKey() override { inner_.releaseHotKey(); }
    int scanCode(int vk) override { return inner_.scanCode(vk); }
    Clock::time_point last() const { return last_; }

private:
    input::Keyboard& inner_;
    std::atomic<Clock::time_point> last_{};
};

struct Figures {
    double median, p90, max;
};

Figures figures(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back()};
}

}  // namespace

int main(int argc, char** argv) {
    const int iterations = argc > 1 ? std::atoi(argv[1]) : 50;
    testing::XSession session;
    if (!session.ok()) {
        std::fprintf(stderr, "Xvfb/openbox did not start\n");
        return 1;
    }
    const std::string folder = testing::tempFolder();
    testing::Sink sink(session, folder + "/sink.txt", "bench target");
    testing::Sink other(session, folder + "/other.txt", "other window");
    if (!sink.window() || !testing::waitViewable(session.display(), sink.window()) ||
        !other.window() || !testing::waitViewable(session.display(), other.window())) {
        std::fprintf(stderr, "the target window did not appear\n");
        return 1;
    }
    std::string error;
    auto x11 = platform::X11Keyboard::open(session.name().c_str(), &error);
    auto clipboard = platform::X11Clipboard::open(session.name().c_str(), &error);
    if (!x11 || !clipboard) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    TimedKeyboard keyboard(*x11);
    input::KeystrokeDelivery delivery(keyboard, clipboard.get());
    delivery.onError(
        [](const std::string& e) { std::fprintf(stderr, "delivery error: %s\n", e.c_str()); });

    struct Run {
        const char* name;
        input::DeliveryOptions options;
        const char* barcodeUtf8;
        bool otherWindowFocused;  // enhanced: the picked window must be activated first
        std::chrono::milliseconds gap;
    };
    const Run runs[] = {
        {"normal, Ctrl+V only", {true, false, false, 13}, "6901234567892", false, 20ms},
        {"normal, Ctrl+V + Enter (Enter waits for the paste)",
         {true, false, true, 13},
         "6901234567892",
         false,
         20ms},
        {"enhanced, 13 digits + Enter", {true, true, true, 13}, "6901234567892", false, 20ms},
        {"enhanced, 7 chars (4 Chinese, keys bound fresh) + Enter",
         {true, true, true, 13},
         "条码试验-12",
         false,
         1100ms},
        {"enhanced, 13 digits + Enter, other window focused",
         {true, true, true, 13},
         "6901234567892",
         true,
         20ms},
    };

    platform::activate(session.display(), sink.window(), 5s);
    std::printf("%-58s %8s %8s %8s  (ms, %d runs)\n", "case", "median", "p90", "max", iterations);
    for (const Run& run : runs) {
        delivery.setOptions(run.options);
        // Pick the target as Home would, without typing the confirmation.
        std::vector<double> ms;
        for (int i = 0; i < iterations; ++i) {
            if (run.otherWindowFocused)
                platform::activate(session.display(), other.window(), 5s);
            else
                platform::activate(session.display(), sink.window(), 5s);
            std::this_thread::sleep_for(run.gap);
            const std::string gbk = text::utf8ToGbk(run.barcodeUtf8);
            const auto start = Clock::now();
            delivery.setClipboard(gbk);
            delivery.deliver(gbk);
            delivery.waitIdle(10s);
            ms.push_back(
                std::chrono::duration<double, std::milli>(keyboard.last() - start).count());
            if (std::getenv("KORVEL_BENCH_TRACE") && ms.back() > 50)
                std::fprintf(stderr, "slow: run %d took %.1f ms\n", i, ms.back());
        }
        const Figures f = figures(ms);
        std::printf("%-58s %8.2f %8.2f %8.2f\n", run.name, f.median, f.p90, f.max);
        if (&run == &runs[1]) {
            // Enhanced runs need a picked window: point at the target and pick it.
            int x = 0, y = 0;
            testing::centreOf(session.display(), sink.window(), x, y);
            XWarpPointer(session.display(), None, DefaultRootWindow(session.display()), 0, 0, 0, 0,
                         x, y);
            XSync(session.display(), False);
            delivery.captureTarget();
            delivery.waitIdle(10s);
        }
    }
    // Every run but the Ctrl+V-only one ends with Enter: the field's file must
    // hold exactly what was sent, or the figures mean nothing.
    delivery.waitIdle(10s);
    size_t expected = 0, correct = 0;
    const auto lines = sink.waitLines(static_cast<size_t>(iterations) * 3, 10);
    for (const auto& line : lines) {
        ++expected;
        correct += line.find("6901234567892") != std::string::npos ||
                   line.find("条码试验-12") != std::string::npos;
    }
    std::printf(
        "target field received %zu lines, %zu of them the sent barcodes; other window: %zu lines\n",
        lines.size(), correct, testing::readLines(folder + "/other.txt").size());
    return 0;
}
