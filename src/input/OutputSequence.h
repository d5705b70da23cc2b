#pragma once
// What is typed for one barcode: text pieces, key presses and pauses, played
// in order by delivery. Plain data, no matching and no platform.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::input {

struct OutputStep {
    enum class Kind { Text, Key, Wait };
    Kind kind = Kind::Text;
    std::string text;    // Text: UTF-8, never empty
    int virtualKey = 0;  // Key: a virtual-key code of kOutputKeys
    int waitMs = 0;      // Wait: 0..2000
    bool operator==(const OutputStep&) const = default;

    static OutputStep textStep(std::string utf8) { return {Kind::Text, std::move(utf8), 0, 0}; }
    static OutputStep keyStep(int vk) { return {Kind::Key, {}, vk, 0}; }
    static OutputStep waitStep(int ms) { return {Kind::Wait, {}, 0, ms}; }
};
using OutputSequence = std::vector<OutputStep>;

// One scan as the rules see it (UTF-8).
struct ScanInput {
    std::string_view barcode;
    std::string_view deviceId;
    std::string_view deviceLabel;  // nickname, else the id
    std::string_view date;         // yyyy-MM-dd
    std::string_view time;         // HH:mm:ss
};

// The keys a template may press, by their name in braces.
struct OutputKey {
    std::string_view name;
    int virtualKey;
};
inline constexpr OutputKey kOutputKeys[] = {
    {"ENTER", 13}, {"TAB", 9},       {"UP", 38},     {"DOWN", 40}, {"LEFT", 37}, {"RIGHT", 39},
    {"ESC", 27},   {"BACKSPACE", 8}, {"DELETE", 46}, {"HOME", 36}, {"END", 35},
};
inline constexpr int kVirtualKeyHome = 36;

std::optional<std::string_view> outputKeyName(int virtualKey);

// Appends text to the sequence, joining it to a text step just before it.
void appendText(OutputSequence& sequence, std::string_view utf8);

// The sequence in the template's own syntax: keys in braces ("{ENTER}"), a
// pause as "{WAIT:ms}", literal braces doubled, a control character as "{x1D}".
std::string renderSequence(const OutputSequence& sequence);

// What is typed with no rule: the barcode, then the trailing key if any.
OutputSequence plainSequence(std::string_view barcodeUtf8, std::optional<int> trailingKey);

}  // namespace korvel::input
