// encodeSymbol against libqrencode's QRcode_encodeString on the same texts, level M, at
// versions 2, 9, 25 and 40. Each text fills its version to the limit of our version choice
// (data codewords - 3 bytes); libqrencode is asked for the same version.
//
//   bench_qr --benchmark_filter=.
// Compare Korvel/<kind>/<version> with Libqrencode/<kind>/<version>.
#include <benchmark/benchmark.h>
#include <qrencode.h>

#include <string>

#include "qr/SymbolEncoder.h"
#include "text/Gbk.h"

namespace {

using korvel::qr::EcLevel;

int dataCodewordsM(int version) {
    return korvel::qr::versionByNumber(version).value()->blocks(EcLevel::M).dataCodewords();
}

// kind 0: alphanumeric, like the connection payload; kind 1: byte mode with Chinese text.
// Returns the GBK text for us and its UTF-8 form for libqrencode.
std::pair<std::string, std::string> textFor(int kind, int version) {
    const int bytes = dataCodewordsM(version) - 3;
    if (kind == 0) {
        const std::string unit = "$$192.168.1.25:10115";
        int chars = 0;  // 11 bits per pair, 6 for a lone last one
        while ((11 * ((chars + 1) / 2) + 6 * ((chars + 1) % 2) + 7) / 8 <= bytes) ++chars;
        std::string text = "12";
        while (static_cast<int>(text.size()) < chars) text += unit;
        text.resize(static_cast<size_t>(chars));
        return {text, text};
    }
    const std::string unit = "扫描条码scan";  // 4 × 3 + 4 UTF-8 bytes
    std::string utf8;
    while (static_cast<int>(utf8.size() + unit.size()) <= bytes) utf8 += unit;
    while (static_cast<int>(utf8.size()) < bytes) utf8 += 'x';
    return {korvel::text::utf8ToGbk(utf8), utf8};
}

void Korvel(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const int version = static_cast<int>(state.range(1));
    const auto [gbk, utf8] = textFor(kind, version);
    auto check = korvel::qr::encodeSymbol(gbk, EcLevel::M);
    if (!check.ok() || check.value().version() != version) {
        state.SkipWithError("text does not land on the version");
        return;
    }
    for (auto _ : state) {
        auto symbol = korvel::qr::encodeSymbol(gbk, EcLevel::M);
        benchmark::DoNotOptimize(symbol);
    }
}

void Libqrencode(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const int version = static_cast<int>(state.range(1));
    const auto [gbk, utf8] = textFor(kind, version);
    QRcode* check = QRcode_encodeString(utf8.c_str(), version, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (check == nullptr || check->version != version) {
        if (check) QRcode_free(check);
        state.SkipWithError("libqrencode chose another version");
        return;
    }
    QRcode_free(check);
    for (auto _ : state) {
        QRcode* code = QRcode_encodeString(utf8.c_str(), version, QR_ECLEVEL_M, QR_MODE_8, 1);
        benchmark::DoNotOptimize(code);
        QRcode_free(code);
    }
}

void versions(benchmark::internal::Benchmark* b) {
    for (int kind : {0, 1})
        for (int version : {2, 9, 25, 40}) b->Args({kind, version});
    b->ArgNames({"kind", "version"});
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(Korvel)->Apply(versions);
BENCHMARK(Libqrencode)->Apply(versions);

}  // namespace

BENCHMARK_MAIN();
