#include "receiver/OutputRulesSource.h"

#include "input/RulesFile.h"

namespace korvel::receiver {

OutputRulesSource::OutputRulesSource(std::filesystem::path storage)
    : file_(input::rulesFilePath(storage)) {}

OutputRulesSource::Stamp OutputRulesSource::stampNow() const {
    Stamp stamp;
    std::error_code ec;
    stamp.exists = std::filesystem::is_regular_file(file_, ec);
    if (!stamp.exists) return stamp;
    stamp.written = std::filesystem::last_write_time(file_, ec);
    stamp.size = std::filesystem::file_size(file_, ec);
    return stamp;
}

std::string OutputRulesSource::refresh() {
    const Stamp now = stampNow();
    if (seen_ && *seen_ == now) return {};
    seen_ = now;
    const input::RulesRead read = input::readRulesFile(file_);
    if (!read.ok()) return read.error;  // the last good rules stay
    std::string error;
    auto compiled = input::OutputRules::compile(read.rules, error);
    if (!compiled) return error;
    rules_ = compiled->empty() ? nullptr : std::move(compiled);
    return {};
}

input::OutputChooser OutputRulesSource::chooser() const {
    if (!rules_) return nullptr;
    return [rules = rules_](const input::ScanInput& scan) -> std::optional<input::OutputSequence> {
        auto decision = rules->decide(scan);
        if (!decision) return std::nullopt;
        return std::move(decision->sequence);
    };
}

}  // namespace korvel::receiver
