#pragma once
// What would be typed for a barcode with typing on, shown in the template's
// own syntax (keys in braces, literal braces doubled, a kept control
// character as "{x1D}"): the rules' test line and `korvel rules show`.
#include <string>
#include <string_view>
#include <vector>

#include "input/OutputRules.h"
#include "link/LinkPorts.h"
#include "settings/SettingsState.h"

namespace korvel::receiver {

struct OutputPreview {
    std::string shown;  // UTF-8
    int rule = 0;       // the rule that decided, from 1; 0: none (typed as without rules)
    std::string error;  // a rule cannot be used: nothing is shown
};

// `state` gives the phone's nickname and, when no rule matches, the trailing
// key; `at` the scan's date and time.
OutputPreview previewOutput(const std::vector<input::OutputRule>& rules,
                            std::string_view barcodeUtf8, std::string_view deviceId,
                            const settings::SettingsState& state, const link::LocalTime& at);

}  // namespace korvel::receiver
