// The handler's own share of an add: decode, checks, texts, with seams that
// do nothing (the store and the sockets are measured by bench_link_load).
#include <benchmark/benchmark.h>

#include "link/LinkCodec.h"
#include "link/LinkHandler.h"

using namespace korvel::link;

namespace {
const std::string kKey = "Kv7#q2Lx";

struct NullTransport : LinkTransport {
    size_t bytes = 0;
    void send(const std::string&, const std::string& b, int) override { bytes += b.size(); }
    void disconnect(const std::string&) override {}
};
struct NullHost : LinkHost {
    size_t lines = 0;
    void historyLine(const std::string& l) override { lines += l.size(); }
    void connectionsChanged(const std::string&) override {}
    void uploadStatus(const std::string&) override {}
    void setClipboard(const std::string&) override {}
    void deliver(const std::string&, const std::string&) override {}
    std::string displayName(const std::string& id) override { return id; }
    void deviceRegistered(const DeviceConnection&) override {}
    void deviceLeft(const std::string&) override {}
    void historyChanged() override {}
};
struct NullStore : LinkStore {
    bool insertRecord(const std::string&, const std::string&, const std::string&, std::string&,
                      const std::string&) override {
        return true;
    }
    bool deleteNewestMatching(const std::string&, const std::string&) override { return true; }
    bool insertUploadBatch(const std::string&, const std::string&) override { return true; }
    bool executeChangeStatements(const std::string&) override { return true; }
};
}  // namespace

static void BM_DecodeAddPacket(benchmark::State& state) {
    const std::string wire = encodePacket(kKey + "$#$13$#$Phone1$#$6901234567890$#$add", kKey);
    for (auto _ : state) benchmark::DoNotOptimize(decodePacket(wire, kKey));
}
BENCHMARK(BM_DecodeAddPacket);

static void BM_HandleAdd(benchmark::State& state) {
    NullTransport t;
    NullHost h;
    NullStore s;
    SystemClock c;
    DeviceRoster r;
    LinkHandler handler({kKey, true}, t, h, s, c, r);
    const std::string wire = encodePacket(kKey + "$#$13$#$Phone1$#$6901234567890$#$add", kKey);
    for (auto _ : state) handler.onDataArrived("127.0.0.1:50000", wire);
    benchmark::DoNotOptimize(t.bytes);
}
BENCHMARK(BM_HandleAdd);

BENCHMARK_MAIN();
