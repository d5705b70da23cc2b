#pragma once
// The list logic of the device-name editor, kept apart from its window: the rows
// follow the map's device ids in order, and a nickname edit goes through the map.
#include <string>
#include <string_view>
#include <vector>

#include "settings/DeviceNameMap.h"

namespace korvel::settings {

// One row of the editor's list (GBK).
struct DeviceRow {
    std::string address;   // sender address of the last registration; "" after it left
    std::string deviceId;  // lower-case
    std::string displayName;
    std::string connectionTime;  // "" after it left

    bool operator==(const DeviceRow&) const = default;
};

// Row k becomes the k-th device id of the map with its display name. A row that
// already shows that id at that position keeps its address and time; otherwise a
// fresh row is inserted there. Rows beyond the map's devices are removed.
void resyncRows(std::vector<DeviceRow>& rows, const DeviceNameMap& map);

// A phone registered: the row of its id gets the address and time; without
// one, a row with all four columns is appended (the caller adds the device to
// the map as well, so row order still follows it).
void recordRegistration(std::vector<DeviceRow>& rows, const DeviceRow& registered);

// The phone at `address` left: that row's address and time are emptied.
void recordDeviceLeft(std::vector<DeviceRow>& rows, std::string_view address);

// What a click on a row edits: the row's id (lower-cased, leading spaces removed)
// and its current display name lower-cased, which is also the input box's text.
struct NicknameEdit {
    std::string deviceId;
    std::string oldNickname;
};
NicknameEdit beginNicknameEdit(const DeviceNameMap& map, std::string_view rowDeviceId);

// Applies the text typed (as typed): a non-empty one renames the entry, an empty
// one removes the device's entry. The caller then stores the map and re-syncs.
void finishNicknameEdit(DeviceNameMap& map, const NicknameEdit& edit, std::string_view newText);

}  // namespace korvel::settings
