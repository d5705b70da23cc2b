#include "phone/PhoneLoad.h"

#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "link/LinkCodec.h"
#include "phone/PhoneConnection.h"
#include "phone/PhonePackets.h"
#include "phone/Socket.h"

namespace korvel::phone {
namespace {

using Clock = std::chrono::steady_clock;

double percentile(std::vector<double>& v, double q) {
    if (v.empty()) return 0;
    size_t k = static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

// Releases every phone at once after all have connected and registered.
class StartGate {
public:
    explicit StartGate(int count) : waiting_(count) {}
    void arriveAndWait() {
        std::unique_lock<std::mutex> lock(m_);
        if (--waiting_ <= 0) {
            start_ = Clock::now();
            cv_.notify_all();
        } else {
            cv_.wait(lock, [this] { return waiting_ <= 0; });
        }
    }
    Clock::time_point start() const { return start_; }

private:
    std::mutex m_;
    std::condition_variable cv_;
    int waiting_;
    Clock::time_point start_;
};

struct PhoneRun {
    std::vector<double> rttUs;
    long long sent = 0;
    long long successes = 0;
    std::string error;
};

void runPhone(const LoadOptions& o, int index, StartGate& gate, PhoneRun& out) {
    PhoneConnection c;
    PhoneIdentity who{o.key, o.tag + std::to_string(index), {}};
    std::string source;
    if (o.ownSourceAddress && o.host.rfind("127.", 0) == 0 && index < 250)
        source = "127.0.0." + std::to_string(2 + index);
    bool ready = c.open(o.host, o.port, o.timeoutMs, source) &&
                 c.sendBytes(link::encodePacket(registrationText(who.device, 62), o.key));
    if (ready) ready = c.receive(o.timeoutMs, 7).bytes == "loginin";
    if (!ready) out.error = "phone " + std::to_string(index) + " could not register: " + c.error();
    gate.arriveAndWait();
    if (!ready) return;
    out.rttUs.reserve(static_cast<size_t>(o.adds));
    char barcode[64];
    for (int i = 0; i < o.adds; ++i) {
        std::snprintf(barcode, sizeof barcode, "%s-%d-%06d", o.tag.c_str(), index, i);
        const std::string packet =
            link::encodePacket(dataText(who, barcode, "add", std::nullopt, std::nullopt), o.key);
        const auto t0 = Clock::now();
        if (!c.sendBytes(packet)) {
            out.error = "send failed: " + c.error();
            return;
        }
        ++out.sent;
        Received r = c.receive(o.timeoutMs, 7);
        const auto t1 = Clock::now();
        out.rttUs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        if (r.bytes == "success") {
            ++out.successes;
        } else if (r.kind != Received::Data) {
            out.error = "no reply to add " + std::to_string(i);
            return;
        }
    }
}

}  // namespace

LoadResult runLoad(const LoadOptions& o) {
    LoadResult result;
    std::vector<PhoneRun> runs(static_cast<size_t>(o.phones));
    StartGate gate(o.phones);
    std::vector<std::thread> threads;
    for (int p = 0; p < o.phones; ++p)
        threads.emplace_back([&, p] { runPhone(o, p, gate, runs[static_cast<size_t>(p)]); });
    for (auto& t : threads) t.join();
    const auto end = Clock::now();
    result.seconds = std::chrono::duration<double>(end - gate.start()).count();
    std::vector<double> all;
    result.ok = true;
    for (PhoneRun& r : runs) {
        result.sent += r.sent;
        result.successes += r.successes;
        all.insert(all.end(), r.rttUs.begin(), r.rttUs.end());
        if (!r.error.empty()) {
            result.ok = false;
            if (result.error.empty()) result.error = r.error;
        }
    }
    result.addsPerSecond =
        result.seconds > 0 ? static_cast<double>(result.successes) / result.seconds : 0;
    result.p50Us = percentile(all, 0.50);
    result.p99Us = percentile(all, 0.99);
    if (!all.empty()) result.maxUs = *std::max_element(all.begin(), all.end());
    return result;
}

EchoResult measureEchoFloor(int rounds, size_t bytes, int serverCpu) {
    EchoResult result;
    const sock::Handle listener = sock::openTcp(false);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listener == sock::kNoSocket ||
        ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        sock::closeSocket(listener);
        return result;
    }
    std::thread server([listener, serverCpu] {
#ifdef __linux__
        if (serverCpu >= 0) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(serverCpu, &set);
            sched_setaffinity(0, sizeof set, &set);
        }
#else
        (void)serverCpu;
#endif
        // INVALID_SOCKET and -1 both become kNoSocket.
        const auto fd = static_cast<sock::Handle>(::accept(listener, nullptr, nullptr));
        if (fd == sock::kNoSocket) return;
        sock::setNoDelay(fd);
        char buf[65536];
        for (;;) {
            const long n = sock::recvSome(fd, buf, sizeof buf);
            if (n <= 0) break;
            if (sock::sendSome(fd, buf, static_cast<size_t>(n)) != n) break;
        }
        sock::closeSocket(fd);
    });
    {
        PhoneConnection c;
        if (c.open("127.0.0.1", ntohs(addr.sin_port), 2000)) {
            const std::string message(bytes, 'e');
            std::vector<double> rtt;
            result.ok = true;
            for (int i = 0; i < rounds; ++i) {
                const auto t0 = Clock::now();
                if (!c.sendBytes(message)) {
                    result.ok = false;
                    break;
                }
                Received r = c.receive(2000, bytes);
                const auto t1 = Clock::now();
                if (r.bytes.size() != bytes) {
                    result.ok = false;
                    break;
                }
                rtt.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            }
            result.p50Us = percentile(rtt, 0.50);
            result.p99Us = percentile(rtt, 0.99);
        }
    }
    sock::shutdownBoth(listener);
    sock::closeSocket(listener);
    server.join();
    return result;
}

std::string describe(const LoadOptions& o, const LoadResult& r) {
    char line[512];
    std::snprintf(line, sizeof line,
                  "phones=%d adds=%d sent=%lld success=%lld seconds=%.3f adds_per_s=%.0f "
                  "p50_us=%.1f p99_us=%.1f%s%s",
                  o.phones, o.adds, r.sent, r.successes, r.seconds, r.addsPerSecond, r.p50Us,
                  r.p99Us, r.ok ? "" : " error=", r.ok ? "" : r.error.c_str());
    return line;
}

}  // namespace korvel::phone
