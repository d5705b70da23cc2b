#include "receiver/OutputPreview.h"

#include <cstdio>

#include "text/Gbk.h"

namespace korvel::receiver {

OutputPreview previewOutput(const std::vector<input::OutputRule>& rules,
                            std::string_view barcodeUtf8, std::string_view deviceId,
                            const settings::SettingsState& state, const link::LocalTime& at) {
    OutputPreview preview;
    const auto compiled = input::OutputRules::compile(rules, preview.error);
    if (!compiled) return preview;
    // The barcode goes through GBK as a received one does.
    const std::string barcode = text::gbkToUtf8(text::utf8ToGbk(barcodeUtf8));
    const std::string label =
        text::gbkToUtf8(state.deviceNames.displayName(text::utf8ToGbk(deviceId)));
    char date[16], time[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", at.year, at.month, at.day);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", at.hour, at.minute, at.second);
    input::OutputSequence sequence;
    if (auto decision = compiled->decide({barcode, deviceId, label, date, time})) {
        preview.rule = decision->rule;
        sequence = std::move(decision->sequence);
    } else {
        const input::DeliveryOptions& d = state.delivery;
        sequence = input::plainSequence(
            barcode, d.trailingKeyOn ? std::optional<int>(d.trailingKey) : std::nullopt);
    }
    preview.shown = input::renderSequence(sequence);
    return preview;
}

}  // namespace korvel::receiver
