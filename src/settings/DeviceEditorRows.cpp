#include "settings/DeviceEditorRows.h"

#include <cstddef>

#include "text/AsciiCase.h"

namespace korvel::settings {

void resyncRows(std::vector<DeviceRow>& rows, const DeviceNameMap& map) {
    const std::vector<std::string> ids = map.deviceIds();
    for (std::size_t k = 0; k < ids.size(); ++k) {
        const std::string name = map.displayName(ids[k]);
        if (k < rows.size() && rows[k].deviceId == ids[k]) {
            rows[k].displayName = name;
        } else {
            rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(k),
                        DeviceRow{{}, ids[k], name, {}});
        }
    }
    rows.resize(ids.size());
}

void recordRegistration(std::vector<DeviceRow>& rows, const DeviceRow& registered) {
    for (DeviceRow& row : rows) {
        if (row.deviceId == registered.deviceId) {
            row.address = registered.address;
            row.connectionTime = registered.connectionTime;
            return;
        }
    }
    rows.push_back(registered);
}

void recordDeviceLeft(std::vector<DeviceRow>& rows, std::string_view address) {
    for (DeviceRow& row : rows) {
        if (row.address == address) {
            row.address.clear();
            row.connectionTime.clear();
            return;
        }
    }
}

NicknameEdit beginNicknameEdit(const DeviceNameMap& map, std::string_view rowDeviceId) {
    while (!rowDeviceId.empty() && rowDeviceId.front() == ' ') rowDeviceId.remove_prefix(1);
    NicknameEdit edit;
    edit.deviceId = text::lowerAscii(rowDeviceId);
    edit.oldNickname = text::lowerAscii(map.displayName(edit.deviceId));
    return edit;
}

void finishNicknameEdit(DeviceNameMap& map, const NicknameEdit& edit, std::string_view newText) {
    if (newText.empty()) {
        map.removeDevice(edit.deviceId, edit.oldNickname);
    } else {
        map.setNickname(edit.deviceId, edit.oldNickname, newText);
    }
}

}  // namespace korvel::settings
