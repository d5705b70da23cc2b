// Time to decide which output rule types a 1 MiB barcode, for expressions that
// take a backtracking engine exponential or quadratic time. Each case is one
// rule whose template uses every group the expression has (so the groups are
// found too, not only the yes/no), against a barcode made to defeat it.
#include <benchmark/benchmark.h>

#include <string>

#include "input/OutputRules.h"

namespace {

using korvel::input::ControlMode;
using korvel::input::OutputRules;

struct Case {
    const char* expression;
    const char* output;
    std::string barcode;
};

const std::string kMiB(1 << 20, 'a');

Case caseOf(int index) {
    switch (index) {
        case 0:  // nested quantifier, no match at the end
            return {"^(a+)+$", "{1}", kMiB + "!"};
        case 1:  // alternation of overlapping branches
            return {"^(a|aa)*$", "{1}", kMiB + "!"};
        case 2:  // nine greedy groups that must split the barcode
            return {"^(.*)(.*)(.*)(.*)(.*)(.*)(.*)(.*)(.*)!$", "{1}{5}{9}", kMiB + "!"};
        case 3:  // unanchored search restarting at every position
            return {"(a*)*b", "{1}", kMiB};
        case 4:  // Chinese text, "." per character
            return {"^(..)(.*)(中)$", "{1}{2}{3}", [] {
                        std::string s;
                        while (s.size() < (1u << 20)) s += "条码";
                        return s + "中";
                    }()};
        case 5:  // counted repetition blown up inside the automaton
            return {"(a{1,30}){1,30}b", "{1}", kMiB};
        case 6:  // the nested quantifier matching: its group must be found over the whole barcode
            return {"^(a+)+$", "{1}", kMiB};
        default:  // the figure: 100,000 "a" and a "!"
            return {"^(a+)+$", "{1}", std::string(100000, 'a') + "!"};
    }
}

void BM_DecideOneMiB(benchmark::State& state) {
    const Case c = caseOf(static_cast<int>(state.range(0)));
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
BENCHMARK(BM_DecideOneMiB)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
