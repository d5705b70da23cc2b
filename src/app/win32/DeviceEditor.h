#pragma once
// "来源信息设置": every device of the device-name map with the address and
// connection time of those that connected in this run. A click on a row asks
// for its nickname in a box ("更改来源设备代号"); the text renames the device
// or, when empty, removes it, and the map is stored through the receiver. The window is not
// modal, belongs to the main window, and closing it only hides it: its list
// keeps gathering registrations while hidden.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/win32/ListGrid.h"
#include "app/win32/SideWindow.h"
#include "settings/DeviceEditorRows.h"

namespace korvel::receiver {
class Receiver;
}

namespace korvel::app::win32 {

class DeviceEditor final : public SideWindow {
public:
    // `showDay` reloads the main window's history box (a refresh does that first).
    DeviceEditor(HWND owner, receiver::Receiver& receiver, std::function<void()> showDay);
    ~DeviceEditor() override;

    void show();
    // The list follows the map's devices in order.
    void resync();
    void deviceRegistered(const settings::DeviceRow& row);
    void deviceLeft(const std::string& address);

private:
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void showRows();
    void beginEdit(int row);
    void refresh();

    receiver::Receiver& receiver_;
    std::function<void()> showDay_;
    std::vector<settings::DeviceRow> rows_;  // GBK, what the list shows
    HWND list_ = nullptr;
};

}  // namespace korvel::app::win32
