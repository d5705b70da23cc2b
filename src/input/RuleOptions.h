#pragma once
// The options a rule may carry beside its match, device, controls and output:
// "key=value" lines of its [rule] block in rules.txt, "--key VALUE" of
// `korvel rules add`. A rule keeps the options it was given, in their order;
// an option it does not carry has its default. New options are added to
// kRuleOptions and read with ruleOption().
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::input {

struct RuleOption {
    std::string key;
    std::string value;  // in its canonical form (see RuleOptionKind::canonical)
    bool operator==(const RuleOption&) const = default;
};

struct RuleOptionKind {
    std::string_view key;
    std::string_view defaultValue;
    std::string_view wants;  // what a good value is, for the reason of a refusal
    // The value as stored, nullopt when it is not one.
    std::optional<std::string> (*canonical)(std::string_view value);
};

// Every option a rule may carry.
std::span<const RuleOptionKind> ruleOptionKinds();
const RuleOptionKind* ruleOptionKind(std::string_view key);

// Checks one option as given: the option in its canonical form, or the reason
// it cannot be one ("unknown key 'x' (...)", "pace= wants ...").
struct RuleOptionParse {
    std::optional<RuleOption> option;
    std::string error;
};
RuleOptionParse parseRuleOption(std::string_view key, std::string_view value);

// Why the options cannot be a rule's (unknown, bad or given twice), empty when they can.
std::string ruleOptionsError(const std::vector<RuleOption>& options);

// The value of `key` the rule carries, else its default.
std::string ruleOption(const std::vector<RuleOption>& options, std::string_view key);

// The options that differ from their default, in order.
std::vector<RuleOption> changedRuleOptions(const std::vector<RuleOption>& options);

// The rule's own pace in ms; nullopt when it has none (pace=0, the default):
// the global pace then applies. A rule cannot be paced slower by a value that
// `korvel rules list` would not show.
std::optional<int> rulePace(const std::vector<RuleOption>& options);

}  // namespace korvel::input
