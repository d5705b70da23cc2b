#include "receiver/OutputRulesSource.h"

#include <fstream>
#include <iterator>

#include "input/RulesFile.h"

namespace korvel::receiver {

OutputRulesSource::OutputRulesSource(std::filesystem::path storage)
    : file_(input::rulesFilePath(storage)) {}

std::string OutputRulesSource::refresh() {
    std::string text(1, '\0');
    std::error_code ec;
    if (std::filesystem::exists(file_, ec)) {
        std::ifstream in(file_, std::ios::binary);
        if (!in) return {};  // unreadable for a moment (being replaced): look again next time
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    if (seen_ == text) return {};
    seen_ = text;
    if (text == std::string(1, '\0')) {
        rules_ = nullptr;
        return {};
    }
    const input::RulesRead read = input::parseRulesText(text);
    if (!read.ok()) return read.error;  // the last good rules stay
    std::string error;
    auto compiled = input::OutputRules::compile(read.rules, error);
    if (!compiled) return error;
    rules_ = compiled->empty() ? nullptr : std::move(compiled);
    return {};
}

input::OutputChooser OutputRulesSource::chooser() const {
    if (!rules_) return nullptr;
    return [rules = rules_](const input::ScanInput& scan) -> std::optional<input::ChosenOutput> {
        auto decision = rules->decide(scan);
        if (!decision) return std::nullopt;
        return input::ChosenOutput{std::move(decision->sequence), decision->paceMs};
    };
}

}  // namespace korvel::receiver
