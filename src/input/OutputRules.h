#pragma once
// The ordered list of output rules and the choice of the one that decides
// what is typed for a barcode. Expressions run on RE2, whose matching time is
// linear in the barcode's length whatever the expression: barcodes come from
// the network and expressions from the user. Text is UTF-8, so "." is one
// character, Chinese included.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/OutputSequence.h"
#include "input/OutputTemplate.h"
#include "input/RuleOptions.h"

namespace korvel::input {

// One rule as the user writes it (UTF-8).
struct OutputRule {
    std::string match;   // expression found anywhere in the barcode; empty: every barcode
    std::string device;  // the phone's id; empty: every phone
    ControlMode controls = ControlMode::Keep;
    std::string output;                 // the template
    std::vector<RuleOption> options{};  // pace=..., in the order given
    bool operator==(const OutputRule&) const = default;
};

// Why the rule cannot be used (UTF-8), empty when it can.
std::string ruleError(const OutputRule& rule);

class OutputRules {
public:
    OutputRules() = default;  // no rules

    struct Compiled;
    // The rules, all checked; on failure `error` names the rule ("rule 2: ...").
    static std::shared_ptr<const OutputRules> compile(const std::vector<OutputRule>& rules,
                                                      std::string& error);

    const std::vector<OutputRule>& rules() const { return rules_; }
    bool empty() const { return rules_.empty(); }

    struct Decision {
        int rule = 0;  // from 1
        OutputSequence sequence;
        std::optional<int> paceMs;  // the rule's own pace; none: the global one
    };
    // The first rule that matches decides; nullopt when none does.
    std::optional<Decision> decide(const ScanInput& scan) const;

private:
    std::vector<OutputRule> rules_;
    std::vector<std::shared_ptr<const Compiled>> compiled_;
};

}  // namespace korvel::input
