#pragma once
// The output template of a rule: text with fields ({barcode}, {1}..{9},
// {device}, {date}, {time}), keys ({ENTER}, {TAB}, ...), control characters
// by code ({x1D}), pauses ({WAIT:ms}) and doubled braces for literal ones.
// Parsed once when a rule is read; expanded for every barcode it matches.
// Text is UTF-8 throughout.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/OutputSequence.h"

namespace korvel::input {

// What happens to control characters inside {barcode} and the groups.
enum class ControlMode { Keep, Drop, Name };
std::string_view controlModeWord(ControlMode mode);  // "keep", "drop", "name"
std::optional<ControlMode> controlModeOf(std::string_view word);

// "GS" for 0x1D, "DEL" for 0x7F; empty for a character that is no control character.
std::string_view controlName(unsigned char c);

inline constexpr int kMaxWaitMs = 2000;  // all pauses of one barcode together

struct TemplatePart {
    enum class Kind { Text, Key, Barcode, Group, Device, Date, Time, Wait };
    Kind kind = Kind::Text;
    std::string text;  // Text
    int value = 0;     // Key: virtual key; Group: 1..9; Wait: ms
    bool operator==(const TemplatePart&) const = default;
};

struct OutputTemplate {
    std::vector<TemplatePart> parts;
    int highestGroup = 0;  // the largest n of a {n} used, 0 if none
};

struct TemplateParse {
    OutputTemplate parsed;
    std::string error;  // UTF-8 reason; empty when the template is good
    bool ok() const { return error.empty(); }
};

TemplateParse parseTemplate(std::string_view utf8);

// The values of one scan the fields are filled with (UTF-8).
struct ScanFields {
    std::string_view barcode{};
    std::array<std::string_view, 9> groups{};  // {1}..{9}; empty when not captured
    std::string_view device{};                 // nickname, else id
    std::string_view date{};                   // yyyy-MM-dd
    std::string_view time{};                   // HH:mm:ss
};

OutputSequence expandTemplate(const OutputTemplate& parsed, const ScanFields& fields,
                              ControlMode controls);

}  // namespace korvel::input
