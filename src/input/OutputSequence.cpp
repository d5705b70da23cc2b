#include "input/OutputSequence.h"

#include <cstdio>

namespace korvel::input {

std::optional<std::string_view> outputKeyName(int virtualKey) {
    for (const OutputKey& key : kOutputKeys)
        if (key.virtualKey == virtualKey) return key.name;
    return std::nullopt;
}

void appendText(OutputSequence& sequence, std::string_view utf8) {
    if (utf8.empty()) return;
    if (!sequence.empty() && sequence.back().kind == OutputStep::Kind::Text)
        sequence.back().text += utf8;
    else
        sequence.push_back(OutputStep::textStep(std::string(utf8)));
}

std::string renderSequence(const OutputSequence& sequence) {
    std::string out;
    for (const OutputStep& step : sequence) {
        switch (step.kind) {
            case OutputStep::Kind::Text:
                for (char c : step.text) {
                    const auto u = static_cast<unsigned char>(c);
                    if (c == '{' || c == '}') {
                        out += c;
                        out += c;
                    } else if (u < 0x20 || u == 0x7F) {
                        char code[8];
                        std::snprintf(code, sizeof code, "{x%02X}", u);
                        out += code;
                    } else {
                        out += c;
                    }
                }
                break;
            case OutputStep::Kind::Key:
                out += '{';
                out += outputKeyName(step.virtualKey).value_or("?");
                out += '}';
                break;
            case OutputStep::Kind::Wait:
                out += "{WAIT:" + std::to_string(step.waitMs) + "}";
                break;
        }
    }
    return out;
}

OutputSequence plainSequence(std::string_view barcodeUtf8, std::optional<int> trailingKey) {
    OutputSequence sequence;
    appendText(sequence, barcodeUtf8);
    if (trailingKey) sequence.push_back(OutputStep::keyStep(*trailingKey));
    return sequence;
}

}  // namespace korvel::input
