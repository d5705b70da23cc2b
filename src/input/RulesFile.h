#pragma once
// rules.txt in the storage folder: the output rules in a UTF-8 text a person
// can read and edit. Each rule starts with a line "[rule]"; its values follow
// as "key=value" lines (match, device, controls, output, then the rule's
// options of RuleOptions.h in the order given), every value running
// from just after "=" to the end of the line, exactly as written. Lines
// starting with "#" and empty lines are ignored.
//
// A file that cannot be read whole (a line that is none of these, an unknown
// key, a bad expression or template) is damaged: it is reported with the line
// and left as it is for the user to mend; nothing is taken from it.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "input/OutputRules.h"

namespace korvel::input {

std::filesystem::path rulesFilePath(const std::filesystem::path& storage);

struct RulesRead {
    std::vector<OutputRule> rules;
    std::string error;  // UTF-8 reason, with the line; empty when read
    bool ok() const { return error.empty(); }
};

RulesRead parseRulesText(std::string_view utf8);
std::string rulesText(const std::vector<OutputRule>& rules);

// A missing file holds no rules.
RulesRead readRulesFile(const std::filesystem::path& file);

// Writes the whole file under a temporary name, flushes it to the disk and
// renames it over the old one, so neither a reader nor a power cut ever finds
// half a file. The reason when it fails.
std::string writeRulesFile(const std::filesystem::path& file, const std::vector<OutputRule>& rules);

}  // namespace korvel::input
