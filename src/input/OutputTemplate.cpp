#include "input/OutputTemplate.h"

#include <cctype>

#include "text/Gbk.h"

namespace korvel::input {
namespace {

constexpr std::string_view kControlNames[32] = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
    "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Position for messages: characters, not bytes, counted from 1.
int characterPosition(std::string_view s, size_t byteOffset) {
    int n = 1;
    for (size_t i = 0; i < byteOffset && i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++n;
    return n;
}

bool validUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || (len == 2 && c < 0xC2) || i + len > s.size()) return false;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

// Typing goes through GBK (the clipboard and posted characters): text it
// cannot hold would arrive as "?".
std::string untypable(std::string_view utf8) {
    if (text::gbkToUtf8(text::utf8ToGbk(utf8)) == utf8) return {};
    size_t i = 0;
    while (i < utf8.size()) {
        size_t len = 1;
        while (i + len < utf8.size() && (static_cast<unsigned char>(utf8[i + len]) & 0xC0) == 0x80)
            ++len;
        const std::string_view one = utf8.substr(i, len);
        if (text::gbkToUtf8(text::utf8ToGbk(one)) != one) return std::string(one);
        i += len;
    }
    return std::string(utf8);
}

// Reads the name between braces; fills `part` or returns a reason.
std::string readField(std::string_view name, TemplatePart& part, int& waitTotal) {
    using K = TemplatePart::Kind;
    const std::string up = upper(name);
    if (up == "BARCODE") return part = {K::Barcode, {}, 0}, std::string{};
    if (up == "DEVICE") return part = {K::Device, {}, 0}, std::string{};
    if (up == "DATE") return part = {K::Date, {}, 0}, std::string{};
    if (up == "TIME") return part = {K::Time, {}, 0}, std::string{};
    if (name.size() == 1 && name[0] >= '1' && name[0] <= '9')
        return part = {K::Group, {}, name[0] - '0'}, std::string{};
    for (const OutputKey& key : kOutputKeys)
        if (up == key.name) return part = {K::Key, {}, key.virtualKey}, std::string{};
    if (up.size() == 3 && up[0] == 'X' && hexValue(up[1]) >= 0 && hexValue(up[2]) >= 0) {
        const int code = hexValue(up[1]) * 16 + hexValue(up[2]);
        if (!isControl(static_cast<unsigned char>(code)))
            return "{" + std::string(name) +
                   "} is not a control character (00-1F or 7F): write the character itself";
        part = {K::Text, std::string(1, static_cast<char>(code)), 0};
        return {};
    }
    if (up.rfind("WAIT:", 0) == 0) {
        const std::string_view digits = name.substr(5);
        int ms = 0;
        bool good = !digits.empty() && digits.size() <= 4;
        for (char c : digits) {
            if (c < '0' || c > '9') good = false;
            ms = ms * 10 + (c - '0');
        }
        if (!good) return "{" + std::string(name) + "} needs a number of milliseconds";
        waitTotal += ms;
        if (waitTotal > kMaxWaitMs)
            return "the pauses add up to " + std::to_string(waitTotal) + " ms, more than " +
                   std::to_string(kMaxWaitMs);
        part = {K::Wait, {}, ms};
        return {};
    }
    return "unknown field {" + std::string(name) + "}";
}

void appendControls(OutputSequence& out, std::string_view value, ControlMode mode) {
    if (mode == ControlMode::Keep) return appendText(out, value);
    std::string text;
    for (char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (!isControl(u)) {
            text += c;
        } else if (mode == ControlMode::Name) {
            text += '{';
            text += controlName(u);
            text += '}';
        }
    }
    appendText(out, text);
}

}  // namespace

std::string_view controlModeWord(ControlMode mode) {
    switch (mode) {
        case ControlMode::Drop:
            return "drop";
        case ControlMode::Name:
            return "name";
        case ControlMode::Keep:
            break;
    }
    return "keep";
}

std::optional<ControlMode> controlModeOf(std::string_view word) {
    for (ControlMode m : {ControlMode::Keep, ControlMode::Drop, ControlMode::Name})
        if (controlModeWord(m) == word) return m;
    return std::nullopt;
}

std::string_view controlName(unsigned char c) {
    if (c < 0x20) return kControlNames[c];
    if (c == 0x7F) return "DEL";
    return {};
}

TemplateParse parseTemplate(std::string_view s) {
    TemplateParse result;
    if (!validUtf8(s)) {
        result.error = "the output is not valid UTF-8 text";
        return result;
    }
    auto& parts = result.parsed.parts;
    std::string text;
    auto flushText = [&] {
        if (text.empty()) return;
        if (!parts.empty() && parts.back().kind == TemplatePart::Kind::Text)
            parts.back().text += text;
        else
            parts.push_back({TemplatePart::Kind::Text, text, 0});
        text.clear();
    };
    int waitTotal = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '}') {
            if (i + 1 < s.size() && s[i + 1] == '}') {
                text += '}';
                ++i;
                continue;
            }
            result.error = "a } without its { at character " +
                           std::to_string(characterPosition(s, i)) + " (write }} for a brace)";
            return result;
        }
        if (c != '{') {
            text += c;
            continue;
        }
        if (i + 1 < s.size() && s[i + 1] == '{') {
            text += '{';
            ++i;
            continue;
        }
        const size_t close = s.find_first_of("{}", i + 1);
        if (close == std::string_view::npos || s[close] != '}') {
            result.error = "a { without its } at character " +
                           std::to_string(characterPosition(s, i)) + " (write {{ for a brace)";
            return result;
        }
        TemplatePart part;
        result.error = readField(s.substr(i + 1, close - i - 1), part, waitTotal);
        if (!result.error.empty()) return result;
        if (part.kind == TemplatePart::Kind::Text) {
            text += part.text;
        } else {
            flushText();
            if (part.kind == TemplatePart::Kind::Group)
                result.parsed.highestGroup = std::max(result.parsed.highestGroup, part.value);
            parts.push_back(std::move(part));
        }
        i = close;
    }
    flushText();
    for (const TemplatePart& part : parts) {
        if (part.kind != TemplatePart::Kind::Text) continue;
        if (const std::string bad = untypable(part.text); !bad.empty()) {
            result.error = "\"" + bad + "\" cannot be typed (it has no GBK code)";
            return result;
        }
    }
    return result;
}

OutputSequence expandTemplate(const OutputTemplate& parsed, const ScanFields& fields,
                              ControlMode controls) {
    OutputSequence out;
    for (const TemplatePart& part : parsed.parts) {
        switch (part.kind) {
            case TemplatePart::Kind::Text:
                appendText(out, part.text);
                break;
            case TemplatePart::Kind::Key:
                out.push_back(OutputStep::keyStep(part.value));
                break;
            case TemplatePart::Kind::Wait:
                out.push_back(OutputStep::waitStep(part.value));
                break;
            case TemplatePart::Kind::Barcode:
                appendControls(out, fields.barcode, controls);
                break;
            case TemplatePart::Kind::Group:
                appendControls(out, fields.groups[static_cast<size_t>(part.value - 1)], controls);
                break;
            case TemplatePart::Kind::Device:
                appendText(out, fields.device);
                break;
            case TemplatePart::Kind::Date:
                appendText(out, fields.date);
                break;
            case TemplatePart::Kind::Time:
                appendText(out, fields.time);
                break;
        }
    }
    return out;
}

}  // namespace korvel::input
