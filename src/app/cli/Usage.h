#pragma once
// The command line's one description: `korvel --help` and the manual page are both
// written from these tables, so neither can list an option the other lacks.
#include <span>
#include <string>
#include <string_view>

namespace korvel::app {

struct UsageEntry {
    std::string_view name;  // a way to start the program, an option, a variable or a file
    std::string_view text;  // what it does, one paragraph
};

struct UsageTables {
    std::string_view summary;  // one line: what the program is
    std::span<const UsageEntry> forms;
    std::span<const UsageEntry> options;
    std::span<const UsageEntry> environment;
    std::span<const UsageEntry> files;
    std::string_view licence;  // one line: the licence, last in --help
};

const UsageTables& usageTables();

// The manual page korvel(1) in man(7) markup, for `version`.
std::string manPage(std::string_view version);

// `text` as man(7) text: backslashes and minus signs escaped, a leading '.' or '\''
// kept from reading as a request.
std::string roffEscape(std::string_view text);

// `text` broken at spaces into lines of at most `width` columns after an indent of
// `first` columns on the first line and `rest` on the others (a longer word stands alone).
std::string wrapText(std::string_view text, std::size_t first, std::size_t rest, std::size_t width);

}  // namespace korvel::app
