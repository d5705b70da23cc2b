#pragma once
// The main window's menu bar: the items in their order, each by its MenuId; the
// "程序" menu doubles as the tray's menu. Ticks are kept in the settings state
// and pushed here.
#include <windows.h>

namespace korvel::app::win32 {

struct Menus {
    HMENU bar = nullptr;
    HMENU program = nullptr;   // 程序
    HMENU settings = nullptr;  // 设置
};

// `outputRules`: the build has output rules ("输出规则…" is offered).
Menus buildMenus(bool outputRules);
void setTick(const Menus& menus, int id, bool ticked);
bool ticked(const Menus& menus, int id);
void setEnabled(const Menus& menus, int id, bool enabled);

}  // namespace korvel::app::win32
