#pragma once
// The main window's class, control and menu identifiers and its private
// messages: one list, read by the window and by the tests that drive it.
#include <windows.h>

namespace korvel::app::win32 {

// The window class; a test's instance name (KORVEL_INSTANCE_NAME) follows it,
// so a second start finds only its own first start.
inline constexpr wchar_t kWindowClass[] = L"KorvelMainWindow";

// Private messages of the main window.
inline constexpr UINT kTrayMessage = WM_APP + 1;  // the tray icon's events (lParam)
inline constexpr UINT kHideToTray = WM_APP + 2;   // after a minimise, when wanted
inline constexpr UINT kOtherStart = WM_APP + 3;   // another start asks for the window
inline constexpr UINT kTrayIconId = 1;

// Controls.
enum ControlId : int {
    kCodePicture = 100,  // 图片框1
    kCalendar,           // 月历1
    kCodePending,        // 标签_初始化二维码
    kCodeFailed,         // 标签_生成二维码失败
    kLine,               // 分组框3
    kDeliveryGroup,      // 分组框1
    kEnable,             // 选择框_同步条码
    kEnhanced,           // 选择框_同步条码Plus
    kTrailing,           // 选择框_模拟回车
    kKeyList,            // 组合框1
    kShowUsage,          // 选择框_显示说明
    kUsage,              // 编辑框_说明
    kPhones,             // 列表框1
    kRecordGroup,        // 分组框2
    kAddSearch,          // 编辑框_添加搜索
    kClear,              // 按钮_清空
    kSearch,             // 按钮_搜索
    kAdd,                // 按钮_添加
    kHistory,            // 编辑框_历史
    kLiveSearch,         // 编辑框_实时搜索
    kStatus,             // 状态条1
};

// Menu items.
enum MenuId : int {
    kShowWindow = 1000,  // 显示界面
    kMinimizeToTray,     // 最小化至托盘 (tick)
    kAbout,              // 关于
    kQuit,               // 退出
    kRecordPanel,        // 显示右侧记录框 (tick)
    kViewHistory,        // 查看历史记录
    kExportDay,          // 导出当日记录
    kExportAll,          // 导出全部记录
    kFetchAll,           // 取设备所有记录
    kShowCode,           // 显示二维码连接
    kChangePort,         // 更换端口
    kLiveSearchTick,     // 实时搜索 (tick)
    kShowSource,         // 显示来源设备 (tick)
    kKnownOnly,          // 只接受已知设备 (tick)
    kDeviceNames,        // 定义来源代号
    kAutostart,          // 开机启动 (tick)
    kOutputRules,        // 输出规则… (only with the output rules)
    kHelp,               // 帮助
    kCheckTool,          // 检测所给条码是否扫描
    kPace,               // 输入间隔…
};

}  // namespace korvel::app::win32
