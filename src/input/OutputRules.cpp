#include "input/OutputRules.h"

#include <re2/re2.h>

#include <algorithm>

namespace korvel::input {

struct OutputRules::Compiled {
    std::unique_ptr<RE2> expression;  // null: every barcode
    OutputTemplate parsed;
};

namespace {

std::unique_ptr<RE2> compileExpression(const std::string& match, std::string& error) {
    if (match.empty()) return nullptr;
    RE2::Options options;
    options.set_log_errors(false);
    options.set_encoding(RE2::Options::EncodingUTF8);
    auto re = std::make_unique<RE2>(match, options);
    if (!re->ok()) error = "bad expression: " + re->error();
    return re;
}

std::string lineBreakError(const OutputRule& rule) {
    auto has = [](const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; };
    if (has(rule.match)) return "the expression holds a line break (write \\n in it)";
    if (has(rule.device)) return "the phone id holds a line break";
    if (has(rule.output)) return "the output holds a line break (write {ENTER} or {x0A})";
    return {};
}

std::shared_ptr<const OutputRules::Compiled> compileRule(const OutputRule& rule,
                                                         std::string& error) {
    error = lineBreakError(rule);
    if (error.empty()) error = ruleOptionsError(rule.options);
    if (!error.empty()) return nullptr;
    auto compiled = std::make_shared<OutputRules::Compiled>();
    compiled->expression = compileExpression(rule.match, error);
    if (!error.empty()) return nullptr;
    TemplateParse parse = parseTemplate(rule.output);
    if (!parse.ok()) {
        error = "bad output: " + parse.error;
        return nullptr;
    }
    const int groups = compiled->expression ? compiled->expression->NumberOfCapturingGroups() : 0;
    if (parse.parsed.highestGroup > groups) {
        error = "bad output: {" + std::to_string(parse.parsed.highestGroup) + "} but the " +
                (groups == 0 ? std::string("rule has no expression group")
                             : "expression has only " + std::to_string(groups) + " group" +
                                   (groups == 1 ? "" : "s"));
        return nullptr;
    }
    compiled->parsed = std::move(parse.parsed);
    return compiled;
}

}  // namespace

std::string ruleError(const OutputRule& rule) {
    std::string error;
    compileRule(rule, error);
    return error;
}

std::shared_ptr<const OutputRules> OutputRules::compile(const std::vector<OutputRule>& rules,
                                                        std::string& error) {
    auto result = std::make_shared<OutputRules>();
    for (size_t i = 0; i < rules.size(); ++i) {
        auto compiled = compileRule(rules[i], error);
        if (!compiled) {
            error = "rule " + std::to_string(i + 1) + ": " + error;
            return nullptr;
        }
        result->compiled_.push_back(std::move(compiled));
    }
    result->rules_ = rules;
    error.clear();
    return result;
}

std::optional<OutputRules::Decision> OutputRules::decide(const ScanInput& scan) const {
    for (size_t i = 0; i < compiled_.size(); ++i) {
        const OutputRule& rule = rules_[i];
        if (!rule.device.empty() && rule.device != scan.deviceId) continue;
        ScanFields fields{scan.barcode, {}, scan.deviceLabel, scan.date, scan.time};
        if (const RE2* re = compiled_[i]->expression.get()) {
            const int wanted = std::min(compiled_[i]->parsed.highestGroup, 9);
            re2::StringPiece found[10];
            const re2::StringPiece text(scan.barcode.data(), scan.barcode.size());
            if (!re->Match(text, 0, text.size(), RE2::UNANCHORED, found, 1 + wanted)) continue;
            for (int g = 1; g <= wanted; ++g)
                fields.groups[static_cast<size_t>(g - 1)] =
                    std::string_view(found[g].data() ? found[g].data() : "", found[g].size());
        }
        return Decision{static_cast<int>(i) + 1,
                        expandTemplate(compiled_[i]->parsed, fields, rule.controls),
                        rulePace(rule.options)};
    }
    return std::nullopt;
}

}  // namespace korvel::input
