#pragma once
// The window's own texts (UTF-8), exactly as the users know them.
#include "about/Version.h"

namespace korvel::app::ui {

inline constexpr char kCaption[] = "Korvel电脑端 " KORVEL_DISPLAY_VERSION;
inline constexpr char kVersionPart[] = "版本：" KORVEL_DISPLAY_VERSION;
inline constexpr char kNewReleaseMarker[] = "(有新版)";
inline constexpr char kNewReleaseWord[] = "有新版";

inline constexpr char kUntitledBox[] = "信息：";
inline constexpr char kTitleNotice[] = "提示";

// Close and exit.
inline constexpr char kCloseQuestion[] = "关闭后无法收到手机端条码结果，是否继续？";
inline constexpr char kCloseQuit[] = "确认退出";
inline constexpr char kCloseMinimise[] = "最小化";
inline constexpr char kTrayBalloon[] = "双击显示界面";
inline constexpr char kExitTitle[] = "确认退出";
inline constexpr char kExitQuestion[] = "您确定要退出吗？ 如果退出，你将不能收到条码数据！";
inline constexpr char kDatabaseFailed[] =
    "数据库连接失败，请重新运行，问题依旧请联系作者。QQ：Vastrel";

// Connection code.
inline constexpr char kQrPending[] = "正在生成二维码";
inline constexpr char kQrFailed[] = "生成二维码失败";
inline constexpr char kAddressTitle[] = "IP：Port";

// Roster.
inline constexpr char kNoTargetTitle[] = "无目标";
inline constexpr char kNoTarget[] =
    "当前无已连接设备。\r\n\r\n功能使用说明：\r\n①手机打开[KorvelAPP(V5.1.3及以上版本)]→无线扫码枪→"
    "连接电脑、停留在无线扫码界面。\r\n②电脑端即可正常使用此功能，获取目标设备上所有历史扫码记录。";
inline constexpr char kFetchFailedTitle[] = "获取失败";
inline constexpr char kOldClient[] = "目标客户端版本低：";
inline constexpr char kOldClientTail[] = "\r\n使用该功能需升级至V5.1.3及以上版本";
inline constexpr char kConnectedPrefix[] = "已连接";
inline constexpr char kConnectedSuffix[] = "台设备";
inline constexpr char kFirewallMissing[] =
    "缺少文件[端口放行.exe]，请重新下载并保存到本软件同一目录下";
inline constexpr char kFirewallTool[] = "端口放行";
inline constexpr char kPortAskIdle[] = "当前端口：";
inline constexpr char kPortAskIdleTail[] = "\r\n继续更换？";
inline constexpr char kPortAskBusy[] = "当前已连接";
inline constexpr char kPortAskBusyMid[] = "台设备，继续操作将断开连接\r\n当前端口：";
inline constexpr char kPortChanged[] = "端口已更换为";
inline constexpr char kPortChangeFailed[] = "端口更换失败，无法监听端口";
inline constexpr char kPortStays[] = "\r\n仍在使用端口";

// Update, help, about.
inline constexpr char kUpdateTitle[] = "更新提示";
inline constexpr char kHelpTitle[] = "暂无帮助文件";
inline constexpr char kHelpHead[] = "1.【存储目录】";
inline constexpr char kHelpBody[] =
    "\r\n\r\n2.【连接方法】查看手机端提示与电脑端左下角说明。\r\n\r\n3.【其他说明】\r\n"
    "①本软件未限制外网访问，若电脑有公网IP，则可连接公网IP使用，不再受局域网距离限制！\r\n"
    "②查看指定日期记录：[查看]→查看历史记录→点选日期。\r\n"
    "③导出指定日期记录：[查看]→查看历史记录→点选日期→[查看]→导出当日记录。\r\n"
    "④获取设备上所有记录：设备扫码连接电脑→[查看]→取设备所有记录。\r\n"
    "⑤更换电脑说明：备份存储目录下所有文件，粘贴至新电脑的存储目录下即可（该操作为覆盖操作，"
    "新电脑已有扫码数据会丢失）。\r\n\r\n作者邮箱：";
inline constexpr char kContactMail[] = "support@korvel.example";
inline constexpr char kAboutCaption[] = "关于Korvel";
inline constexpr char kAboutLines[] =
    "作者：Vastrel\r\nQQ：Vastrel\r\n邮箱：support@korvel.example";
inline constexpr char kAboutLinkHead[] = "访问APP网站(";
inline constexpr char kLicenceLink[] = "许可证…";
inline constexpr char kLicenceCaption[] = "许可证";

// Errors of the QR module.
inline constexpr char kQrErrorTitle[] = "程序运行异常提示";

}  // namespace korvel::app::ui
