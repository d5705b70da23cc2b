#include "app/win32/DeliveryPanel.h"

#include "app/win32/ControlText.h"
#include "app/win32/WindowIds.h"

namespace korvel::app::win32 {

namespace {
bool checked(HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }
void check(HWND box, bool on) {
    SendMessageW(box, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}
}  // namespace

input::DeliveryPanelState DeliveryPanel::state() const {
    input::DeliveryPanelState p;
    p.options.enabled = checked(form_.enable);
    p.options.enhanced = checked(form_.enhanced);
    p.options.trailingKeyOn = checked(form_.trailing);
    p.options.trailingKey = trailingKey_;
    p.trailingKeyBoxEnabled = IsWindowEnabled(form_.trailing) != FALSE;
    p.keyListVisible = (GetWindowLongW(form_.keyList, GWL_STYLE) & WS_VISIBLE) != 0;
    p.keyListIndex = static_cast<int>(SendMessageW(form_.keyList, CB_GETCURSEL, 0, 0));
    p.showUsage = checked(form_.showUsage);
    return p;
}

void DeliveryPanel::apply(const input::DeliveryPanelState& p) {
    check(form_.enable, p.options.enabled);
    check(form_.enhanced, p.options.enhanced);
    check(form_.trailing, p.options.trailingKeyOn);
    EnableWindow(form_.trailing, p.trailingKeyBoxEnabled);
    trailingKey_ = p.options.trailingKey;
    setKeyListVisible(p.keyListVisible);
    SendMessageW(form_.keyList, CB_SETCURSEL, static_cast<WPARAM>(p.keyListIndex), 0);
    check(form_.showUsage, p.showUsage);
    setUsageVisible(p.showUsage);
}

void DeliveryPanel::showOptions(const input::DeliveryOptions& options) {
    check(form_.enhanced, options.enhanced);
    check(form_.enable, options.enabled);
}

std::optional<input::PanelChange> DeliveryPanel::command(int id, int code) const {
    const input::DeliveryPanelState now = state();
    if (code == BN_CLICKED) {
        switch (id) {
            case kEnable:
                return input::clickEnabled(now, now.options.enabled);
            case kTrailing:
                return input::clickTrailingKeyOn(now, now.options.trailingKeyOn);
            case kEnhanced:
                return input::clickEnhanced(now, now.options.enhanced);
            case kShowUsage:
                return input::clickShowUsage(now, now.showUsage);
            default:
                return std::nullopt;
        }
    }
    if (id == kKeyList && code == CBN_SELCHANGE) return input::chooseKey(now, now.keyListIndex);
    return std::nullopt;
}

void DeliveryPanel::showUsageText(const std::wstring& text) {
    setText(form_.usage, withCrLf(text));
}

void DeliveryPanel::setUsageVisible(bool visible) {
    // The usage text covers the phone list; a list edge peeking out would only confuse.
    ShowWindow(form_.usage, visible ? SW_SHOWNA : SW_HIDE);
    ShowWindow(form_.phones, visible ? SW_HIDE : SW_SHOWNA);
}

void DeliveryPanel::setKeyListVisible(bool visible) {
    ShowWindow(form_.keyList, visible ? SW_SHOWNA : SW_HIDE);
}

}  // namespace korvel::app::win32
