#pragma once
// The delivery panel `分组框1` on the Win32 controls: its check boxes, the key
// list and the usage switch read as the shared panel state, and the shared
// click rules applied back. The settings writes and the message each rule asks
// for go to the caller.
#include <windows.h>

#include "app/win32/Form.h"
#include "input/DeliveryPanelRules.h"

namespace korvel::app::win32 {

class DeliveryPanel {
public:
    explicit DeliveryPanel(const Form& form) : form_(form) {}

    input::DeliveryPanelState state() const;
    void apply(const input::DeliveryPanelState& panel);
    int trailingKey() const { return trailingKey_; }
    void setTrailingKey(int virtualKey) { trailingKey_ = virtualKey; }
    // Home picked a window: both boxes show it (not stored).
    void showOptions(const input::DeliveryOptions& options);

    // A WM_COMMAND from one of the panel's controls: the rule's change, or
    // none when the command is not a click of the panel.
    std::optional<input::PanelChange> command(int id, int code) const;

    void showUsageText(const std::wstring& text);
    void setUsageVisible(bool visible);
    void setKeyListVisible(bool visible);

private:
    const Form& form_;
    int trailingKey_ = input::kDefaultTrailingKey;
};

}  // namespace korvel::app::win32
