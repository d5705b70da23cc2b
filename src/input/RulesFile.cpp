#include "input/RulesFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "files/ReplacedFile.h"

namespace korvel::input {
namespace {

constexpr std::string_view kHeader =
    "# Korvel output rules (UTF-8). The first rule that matches a barcode decides\n"
    "# what is typed for it; a barcode no rule matches is typed as before.\n"
    "# Each rule starts with [rule]; a value runs from just after \"=\" to the end\n"
    "# of its line, exactly as written.\n"
    "#   match=     expression (RE2) found anywhere in the barcode; ^...$ for all of\n"
    "#              it; empty: every barcode\n"
    "#   device=    the phone's id; empty: every phone\n"
    "#   controls=  control characters in {barcode} and the groups: keep, drop, or\n"
    "#              name (typed as {GS}, {RS}, ...)\n"
    "#   output=    text with {barcode} {1}..{9} {device} {date} {time}, keys\n"
    "#              {ENTER} {TAB} {UP} {DOWN} {LEFT} {RIGHT} {ESC} {BACKSPACE}\n"
    "#              {DELETE} {HOME} {END}, {x1D} for a control character,\n"
    "#              {WAIT:ms} (2000 in all at most), {{ and }} for braces;\n"
    "#              empty: nothing is typed (the barcode is still stored)\n"
    "# Options, each only when wanted, after the values above:\n"
    "#   pace=      ms to wait between typed characters and keys, and between a\n"
    "#              paste and the key after it (0 to 200); 0: the program's own\n"
    "#              setting \"输入间隔\"\n";

std::string pathText(const std::filesystem::path& p) {
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

std::string lineError(int line, const std::string& why) {
    return "rules.txt line " + std::to_string(line) + ": " + why;
}

}  // namespace

std::filesystem::path rulesFilePath(const std::filesystem::path& storage) {
    return storage / "rules.txt";
}

RulesRead parseRulesText(std::string_view s) {
    RulesRead result;
    if (s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
    struct Seen {
        bool match = false, device = false, controls = false, output = false;
    } seen;
    int ruleLine = 0;
    auto finishRule = [&]() -> bool {
        if (ruleLine == 0) return true;
        if (!seen.output) {
            result.error = lineError(ruleLine, "the rule has no output= line");
            return false;
        }
        if (const std::string why = ruleError(result.rules.back()); !why.empty()) {
            result.error = lineError(ruleLine, why);
            return false;
        }
        return true;
    };
    int lineNo = 0;
    size_t pos = 0;
    while (pos < s.size()) {
        size_t end = s.find('\n', pos);
        if (end == std::string_view::npos) end = s.size();
        std::string_view line = s.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#') continue;
        const size_t last = line.find_last_not_of(" \t");
        if (line.substr(first, last - first + 1) == "[rule]") {
            if (!finishRule()) return result;
            result.rules.emplace_back();
            seen = {};
            ruleLine = lineNo;
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            result.error = lineError(lineNo, "neither [rule] nor key=value");
            return result;
        }
        std::string_view key = line.substr(0, eq);
        while (!key.empty() && (key.front() == ' ' || key.front() == '\t')) key.remove_prefix(1);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.remove_suffix(1);
        const std::string value(line.substr(eq + 1));
        if (ruleLine == 0) {
            result.error = lineError(lineNo, "a value before the first [rule]");
            return result;
        }
        OutputRule& rule = result.rules.back();
        bool* flag = key == "match"      ? &seen.match
                     : key == "device"   ? &seen.device
                     : key == "controls" ? &seen.controls
                     : key == "output"   ? &seen.output
                                         : nullptr;
        if (!flag) {
            RuleOptionParse option = parseRuleOption(key, value);
            if (!option.option) {
                result.error = lineError(lineNo, option.error);
                return result;
            }
            for (const RuleOption& had : rule.options)
                if (had.key == key) {
                    result.error =
                        lineError(lineNo, std::string(key) + "= given twice in one rule");
                    return result;
                }
            rule.options.push_back(std::move(*option.option));
            continue;
        }
        if (*flag) {
            result.error = lineError(lineNo, std::string(key) + "= given twice in one rule");
            return result;
        }
        *flag = true;
        if (key == "match") {
            rule.match = value;
        } else if (key == "device") {
            rule.device = value;
        } else if (key == "output") {
            rule.output = value;
        } else if (auto mode = controlModeOf(value)) {
            rule.controls = *mode;
        } else {
            result.error = lineError(lineNo, "controls= wants keep, drop or name");
            return result;
        }
    }
    if (!finishRule()) return result;
    return result;
}

std::string rulesText(const std::vector<OutputRule>& rules) {
    std::string out(kHeader);
    for (const OutputRule& rule : rules) {
        out += "\n[rule]\n";
        out += "match=" + rule.match + "\n";
        out += "device=" + rule.device + "\n";
        out += "controls=" + std::string(controlModeWord(rule.controls)) + "\n";
        out += "output=" + rule.output + "\n";
        for (const RuleOption& option : rule.options) out += option.key + "=" + option.value + "\n";
    }
    return out;
}

RulesRead readRulesFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec) && !ec) return {};
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        RulesRead failed;
        failed.error = "cannot read " + pathText(file) + ": " + std::strerror(errno);
        return failed;
    }
    const std::string text(std::istreambuf_iterator<char>(in), {});
    return parseRulesText(text);
}

std::string writeRulesFile(const std::filesystem::path& file,
                           const std::vector<OutputRule>& rules) {
    for (size_t i = 0; i < rules.size(); ++i)
        if (const std::string why = ruleError(rules[i]); !why.empty())
            return "rule " + std::to_string(i + 1) + ": " + why;
    const auto failure = files::replaceFile(file, rulesText(rules));
    if (!failure) return {};
    const char* what =
        failure->step == files::ReplaceStep::Rename ? "cannot replace " : "cannot write ";
    return what + pathText(file) + ": " + failure->reason;
}

}  // namespace korvel::input
