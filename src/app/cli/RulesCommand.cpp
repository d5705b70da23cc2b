#include "app/cli/RulesCommand.h"

#include <charconv>
#include <cstdio>
#include <optional>

#include "input/OutputRules.h"
#include "input/RulesFile.h"
#include "link/LinkPorts.h"
#include "platform/folders/StorageFolder.h"
#include "receiver/OutputPreview.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsState.h"

namespace korvel::app {
namespace {

constexpr const char* kUsage =
    "usage: korvel rules list\n"
    "       korvel rules add [--match REGEX] [--device ID] [--controls keep|drop|name] "
    "--output TEMPLATE [--pace MS]\n"
    "       korvel rules remove N\n"
    "       korvel rules move N M\n"
    "       korvel rules show BARCODE [--device ID]\n"
    "       (all with [--storage DIR])\n";

struct Failure {
    int code = 0;
    std::string why;
};

int fail(const Failure& f) {
    std::fprintf(stderr, "korvel rules: %s\n%s", f.why.c_str(), f.code == 2 ? kUsage : "");
    return f.code;
}

// "N" from 1; nullopt when it is not a positive number.
std::optional<size_t> position(const std::string& word) {
    size_t n = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), n);
    if (ec != std::errc() || end != word.data() + word.size() || n == 0) return std::nullopt;
    return n;
}

// The values of "--name VALUE" options; an error for anything else.
std::string readOptions(const std::vector<std::string>& args, size_t from,
                        const std::vector<std::string>& allowed,
                        std::vector<std::pair<std::string, std::string>>& out) {
    for (size_t i = from; i < args.size(); ++i) {
        bool known = false;
        for (const auto& name : allowed) known = known || args[i] == name;
        if (!known) return "unknown argument '" + args[i] + "'";
        if (i + 1 >= args.size()) return args[i] + " needs a value";
        for (const auto& [name, value] : out)
            if (name == args[i]) return args[i] + " is given more than once";
        out.emplace_back(args[i], args[i + 1]);
        ++i;
    }
    return {};
}

settings::SettingsState storedSettings(const std::filesystem::path& storage) {
    settings::SettingsState state;
    state.deviceNames.setText(settings::defaultMapText());
    const std::filesystem::path file = storage / "config.ini";
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) {
        settings::SettingsPanels noPanels;
        settings::SettingsFile(file, state, noPanels).readAll();
    }
    return state;
}

class RulesCommand {
public:
    RulesCommand(const std::vector<std::string>& args, const Options& options)
        : args_(args),
          storage_(platform::storageFolder(options.storage)),
          file_(input::rulesFilePath(storage_)) {}

    int run() {
        if (args_.empty()) return fail({2, "give list, add, remove, move or show"});
        const std::string& what = args_[0];
        if (what == "list") return list();
        if (what == "add") return add();
        if (what == "remove") return remove();
        if (what == "move") return move();
        if (what == "show") return show();
        return fail({2, "unknown rules command '" + what + "'"});
    }

private:
    // The rules as stored; a Failure (1) when the file is damaged.
    std::optional<std::vector<input::OutputRule>> stored(Failure& failure) {
        input::RulesRead read = input::readRulesFile(file_);
        if (!read.ok()) {
            failure = {1, read.error};
            return std::nullopt;
        }
        return std::move(read.rules);
    }

    int save(const std::vector<input::OutputRule>& rules) {
        if (const std::string why = input::writeRulesFile(file_, rules); !why.empty())
            return fail({1, why});
        return 0;
    }

    int list() {
        if (args_.size() > 1) return fail({2, "unknown argument '" + args_[1] + "'"});
        Failure failure;
        const auto rules = stored(failure);
        if (!rules) return fail(failure);
        for (size_t i = 0; i < rules->size(); ++i) {
            const input::OutputRule& r = (*rules)[i];
            std::string line =
                std::to_string(i + 1) + "\t" + listField(r.match) + "\t" + listField(r.device) +
                "\t" + std::string(input::controlModeWord(r.controls)) + "\t" + listField(r.output);
            for (const input::RuleOption& option : input::changedRuleOptions(r.options))
                line += "\t" + option.key + "=" + listField(option.value);
            line += "\n";
            std::fputs(line.c_str(), stdout);
        }
        return 0;
    }

    int add() {
        std::vector<std::string> allowed = {"--match", "--device", "--controls", "--output"};
        for (const input::RuleOptionKind& kind : input::ruleOptionKinds())
            allowed.push_back("--" + std::string(kind.key));
        std::vector<std::pair<std::string, std::string>> given;
        if (auto why = readOptions(args_, 1, allowed, given); !why.empty()) return fail({2, why});
        input::OutputRule rule;
        bool hasOutput = false;
        for (const auto& [name, value] : given) {
            if (name == "--match") rule.match = value;
            if (name == "--device") rule.device = value;
            if (name == "--output") rule.output = value, hasOutput = true;
            if (name == "--controls") {
                const auto mode = input::controlModeOf(value);
                if (!mode) return fail({2, "--controls wants keep, drop or name"});
                rule.controls = *mode;
            }
            if (const auto* kind = input::ruleOptionKind(std::string_view(name).substr(2))) {
                input::RuleOptionParse option = input::parseRuleOption(kind->key, value);
                if (!option.option) return fail({2, name + " wants " + std::string(kind->wants)});
                rule.options.push_back(std::move(*option.option));
            }
        }
        if (!hasOutput) return fail({2, "--output TEMPLATE is needed (it may be empty)"});
        if (const std::string why = input::ruleError(rule); !why.empty()) return fail({2, why});
        Failure failure;
        auto rules = stored(failure);
        if (!rules) return fail(failure);
        rules->push_back(rule);
        return save(*rules);
    }

    int remove() {
        if (args_.size() != 2) return fail({2, "remove wants one rule number"});
        const auto n = position(args_[1]);
        if (!n) return fail({2, "'" + args_[1] + "' is not a rule number"});
        Failure failure;
        auto rules = stored(failure);
        if (!rules) return fail(failure);
        if (*n > rules->size()) return fail({2, noRule(*n, rules->size())});
        rules->erase(rules->begin() + static_cast<long>(*n - 1));
        return save(*rules);
    }

    int move() {
        if (args_.size() != 3) return fail({2, "move wants two rule numbers: N M"});
        const auto from = position(args_[1]);
        const auto to = position(args_[2]);
        if (!from || !to) return fail({2, "'" + args_[from ? 2 : 1] + "' is not a rule number"});
        Failure failure;
        auto rules = stored(failure);
        if (!rules) return fail(failure);
        for (size_t n : {*from, *to})
            if (n > rules->size()) return fail({2, noRule(n, rules->size())});
        input::OutputRule moving = (*rules)[*from - 1];
        rules->erase(rules->begin() + static_cast<long>(*from - 1));
        rules->insert(rules->begin() + static_cast<long>(*to - 1), std::move(moving));
        return save(*rules);
    }

    int show() {
        if (args_.size() < 2) return fail({2, "show wants a barcode"});
        std::vector<std::pair<std::string, std::string>> given;
        if (auto why = readOptions(args_, 2, {"--device"}, given); !why.empty())
            return fail({2, why});
        const std::string device = given.empty() ? std::string() : given[0].second;
        Failure failure;
        const auto rules = stored(failure);
        if (!rules) return fail(failure);
        const receiver::OutputPreview preview = receiver::previewOutput(
            *rules, args_[1], device, storedSettings(storage_), link::SystemClock().now());
        if (!preview.error.empty()) return fail({1, preview.error});  // the file read, so unlikely
        std::fputs((preview.shown + "\n").c_str(), stdout);
        return 0;
    }

    static std::string noRule(size_t n, size_t count) {
        return "there is no rule " + std::to_string(n) + " (there " +
               (count == 1 ? "is 1 rule" : "are " + std::to_string(count) + " rules") + ")";
    }

    const std::vector<std::string>& args_;
    std::filesystem::path storage_;
    std::filesystem::path file_;
};

}  // namespace

std::string listField(const std::string& utf8) {
    std::string out;
    for (char c : utf8) {
        switch (c) {
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                out += c;
        }
    }
    return out;
}

int runRulesCommand(const std::vector<std::string>& args, const Options& options) {
    return RulesCommand(args, options).run();
}

}  // namespace korvel::app
