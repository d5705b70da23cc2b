#pragma once
// The output rules the receiver types by: rules.txt of the storage folder,
// looked at again for every barcode and compiled again whenever its text
// changed (by the dialog, `korvel rules` or an editor), so no restart is
// needed. The text itself is compared: a file replaced twice within one tick
// of the file system's clock, at the same size, is still seen. A damaged file is reported once per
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
    std::filesystem::path file_;
    std::optional<std::string> seen_;  // the text last looked at; "\0" for no file
    std::shared_ptr<const input::OutputRules> rules_;
};

}  // namespace korvel::receiver
