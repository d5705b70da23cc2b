#pragma once
// The output rules the receiver types by: rules.txt of the storage folder,
// read again whenever the file changed (by the dialog, `korvel rules` or an
// editor), so no restart is needed. A damaged file is reported once per
// change and the last good rules stay in force; at start-up with a damaged
// file there are none, so barcodes are typed as without rules.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "input/KeystrokeDelivery.h"
#include "input/OutputRules.h"

namespace korvel::receiver {

class OutputRulesSource {
public:
    explicit OutputRulesSource(std::filesystem::path storage);

    // Reads the file again if it changed since the last look. Returns the
    // reason (UTF-8) when it changed and cannot be read; empty otherwise.
    std::string refresh();

    std::shared_ptr<const input::OutputRules> rules() const { return rules_; }
    // A chooser for delivery over the rules in force now (null: none).
    input::OutputChooser chooser() const;

private:
    struct Stamp {
        std::filesystem::file_time_type written{};
        std::uintmax_t size = 0;
        bool exists = false;
        bool operator==(const Stamp&) const = default;
    };
    Stamp stampNow() const;

    std::filesystem::path file_;
    std::optional<Stamp> seen_;
    std::shared_ptr<const input::OutputRules> rules_;
};

}  // namespace korvel::receiver
