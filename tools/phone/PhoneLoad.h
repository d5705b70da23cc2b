#pragma once
// Load runs against a receiver: N phones, each sending M adds one after the
// other (every add waits for its reply), all phones at once. And the floor:
// the round trip of a bare TCP echo server on loopback, measured the same way.
#include <cstdint>
#include <string>

namespace korvel::phone {

struct LoadOptions {
    std::string host = "127.0.0.1";
    int port = 115;
    std::string key;
    int phones = 1;
    int adds = 1000;
    int timeoutMs = 5000;
    std::string tag = "load";  // device ids are tag + phone number; barcodes tag-phone-add
    // Phone p connects from 127.0.0.(2+p) when the receiver is on loopback, so
    // that every phone has its own roster entry as on a real network.
    bool ownSourceAddress = true;
};

struct LoadResult {
    bool ok = false;  // every phone connected, registered and was answered
    std::string error;
    long long sent = 0;
    long long successes = 0;  // replies that were exactly "success"
    double seconds = 0;
    double addsPerSecond = 0;
    double p50Us = 0;
    double p99Us = 0;
    double maxUs = 0;  // the slowest reply
};

LoadResult runLoad(const LoadOptions& options);

struct EchoResult {
    bool ok = false;
    double p50Us = 0;
    double p99Us = 0;
};
// Round trips of `rounds` messages of `bytes` bytes through an echo server on
// 127.0.0.1 run in this process; the server thread runs on CPU `serverCpu`
// when it is 0 or more.
EchoResult measureEchoFloor(int rounds, size_t bytes, int serverCpu = -1);

// One line: "phones=N adds=M sent=S success=K seconds=T adds_per_s=X p50_us=A p99_us=B".
std::string describe(const LoadOptions& o, const LoadResult& r);

}  // namespace korvel::phone
