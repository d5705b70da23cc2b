#include "input/RuleOptions.h"

#include "input/Pace.h"

namespace korvel::input {
namespace {

std::optional<std::string> canonicalPace(std::string_view value) {
    if (auto ms = paceFromText(value)) return std::to_string(*ms);
    return std::nullopt;
}

constexpr RuleOptionKind kRuleOptions[] = {
    {"pace", "0", "a wait in ms between typed characters and keys, 0 to 200", canonicalPace},
};

std::string knownKeys() {
    std::string out = "match, device, controls, output";
    for (const RuleOptionKind& kind : kRuleOptions) out += ", " + std::string(kind.key);
    return out;
}

}  // namespace

std::span<const RuleOptionKind> ruleOptionKinds() { return kRuleOptions; }

const RuleOptionKind* ruleOptionKind(std::string_view key) {
    for (const RuleOptionKind& kind : kRuleOptions)
        if (kind.key == key) return &kind;
    return nullptr;
}

RuleOptionParse parseRuleOption(std::string_view key, std::string_view value) {
    const RuleOptionKind* kind = ruleOptionKind(key);
    if (!kind)
        return {std::nullopt, "unknown key '" + std::string(key) + "' (" + knownKeys() + ")"};
    auto canonical = kind->canonical(value);
    if (!canonical) return {std::nullopt, std::string(key) + "= wants " + std::string(kind->wants)};
    return {RuleOption{std::string(key), std::move(*canonical)}, {}};
}

std::string ruleOptionsError(const std::vector<RuleOption>& options) {
    for (size_t i = 0; i < options.size(); ++i) {
        const RuleOptionParse parse = parseRuleOption(options[i].key, options[i].value);
        if (!parse.option) return parse.error;
        if (parse.option->value != options[i].value)
            return options[i].key + "= '" + options[i].value + "' is not in its stored form";
        for (size_t j = 0; j < i; ++j)
            if (options[j].key == options[i].key) return options[i].key + "= given twice";
    }
    return {};
}

std::string ruleOption(const std::vector<RuleOption>& options, std::string_view key) {
    for (const RuleOption& option : options)
        if (option.key == key) return option.value;
    const RuleOptionKind* kind = ruleOptionKind(key);
    return kind ? std::string(kind->defaultValue) : std::string();
}

std::vector<RuleOption> changedRuleOptions(const std::vector<RuleOption>& options) {
    std::vector<RuleOption> out;
    for (const RuleOption& option : options) {
        const RuleOptionKind* kind = ruleOptionKind(option.key);
        if (!kind || option.value != kind->defaultValue) out.push_back(option);
    }
    return out;
}

std::optional<int> rulePace(const std::vector<RuleOption>& options) {
    const auto ms = paceFromText(ruleOption(options, "pace"));
    if (!ms || *ms == 0) return std::nullopt;
    return ms;
}

}  // namespace korvel::input
