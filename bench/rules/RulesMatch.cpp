// Time to decide which output rule types a 1 MiB barcode, for expressions that
// take a backtracking engine exponential or quadratic time. Each case is one
// rule whose template uses every group the expression has (so the groups are
// found too, not only the yes/no), against a barcode made to defeat it. The
// same cases at the longest barcode delivery still matches (kLongestTypedBarcode
// characters) show what one barcode can cost the delivery thread at most.
#include <benchmark/benchmark.h>

#include <string>

#include "input/KeystrokeDelivery.h"
#include "input/OutputRules.h"

namespace {

using korvel::input::ControlMode;
using korvel::input::OutputRules;

struct Case {
    const char* expression;
    const char* output;
    std::string barcode;
};

// `chars`: the barcode's length in characters, its tail included.
Case caseOf(int index, size_t chars) {
    const std::string as(chars - 1, 'a');
    switch (index) {
        case 0:  // nested quantifier, no match at the end
            return {"^(a+)+$", "{1}", as + "!"};
        case 1:  // alternation of overlapping branches
            return {"^(a|aa)*$", "{1}", as + "!"};
        case 2:  // nine greedy groups that must split the barcode
            return {"^(.*)(.*)(.*)(.*)(.*)(.*)(.*)(.*)(.*)!$", "{1}{5}{9}", as + "!"};
        case 3:  // unanchored search restarting at every position
            return {"(a*)*b", "{1}", as + "a"};
        case 4:  // Chinese text, "." per character
            return {"^(..)(.*)(中)$", "{1}{2}{3}", [chars] {
                        std::string s;  // at most 1 MiB of UTF-8
                        for (size_t n = 1; n + 2 <= chars && s.size() < (1u << 20); n += 2)
                            s += "条码";
                        return s + "中";
                    }()};
        case 5:  // counted repetition blown up inside the automaton
            return {"(a{1,30}){1,30}b", "{1}", as + "a"};
        case 6:  // the nested quantifier matching: its group must be found over the whole barcode
            return {"^(a+)+$", "{1}", as + "a"};
        default:  // the figure: 100,000 "a" and a "!"
            return {"^(a+)+$", "{1}", std::string(100000, 'a') + "!"};
    }
}

void decide(benchmark::State& state, size_t chars) {
    const Case c = caseOf(static_cast<int>(state.range(0)), chars);
    std::string error;
    auto rules = OutputRules::compile({{c.expression, "", ControlMode::Keep, c.output}}, error);
    if (!rules) {
        state.SkipWithError(error.c_str());
        return;
    }
    state.SetLabel(c.expression);
    for (auto _ : state) {
        auto decision = rules->decide({c.barcode, "phone", "phone", "", ""});
        benchmark::DoNotOptimize(decision);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(c.barcode.size()));
}
void BM_DecideOneMiB(benchmark::State& state) { decide(state, size_t{1} << 20); }
BENCHMARK(BM_DecideOneMiB)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

void BM_DecideLongestTyped(benchmark::State& state) {
    decide(state, static_cast<size_t>(korvel::input::kLongestTypedBarcode));
}
BENCHMARK(BM_DecideLongestTyped)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
