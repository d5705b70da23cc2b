// Menu and click handlers of the Windows window: fetch all, port change, the pace, help,
// about, the connection code's address, status-bar clicks, web addresses.
#include "app/win32/Win32Shell.h"
// After windows.h, which it needs.
#include <shellapi.h>

#include <random>

#include "app/win32/AboutWindow.h"
#include "app/win32/ChineseButtons.h"
#include "app/win32/ControlText.h"
#include "app/win32/InputBox.h"
#include "app/win32/StatusBar.h"
#include "input/Pace.h"
#include "receiver/Receiver.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsState.h"

namespace korvel::app::win32 {

void Win32Shell::fetchAll() {
    const receiver::FetchAllResult result = receiver_->fetchAll();
    if (result.noPhones)
        messageBox(
            window_.handle(), L"无目标",
            L"当前无已连接设备。\r\n\r\n功能使用说明：\r\n①手机打开[KorvelAPP(V5.1.3及以上版本)]"
            L"→无线扫码枪→连接电脑、停留在无线扫码界面。\r\n②电脑端即可正常使用此功能，"
            L"获取目标设备上所有历史扫码记录。",
            MB_ICONINFORMATION);
    for (const auto& [title, text] : result.oldVersionNotices)
        messageBox(window_.handle(), fromGbk(title), fromGbk(text), MB_ICONINFORMATION);
}

void Win32Shell::changePort() {
    if (!receiver_->startFirewallTool()) {
        messageBox(window_.handle(), L"提示",
                   L"缺少文件[端口放行.exe]，请重新下载并保存到本软件同一目录下", 0);
        openUrl("/pc/pc.zip");
        return;
    }
    const size_t phones = receiver_->roster().size();
    const std::wstring port = std::to_wstring(receiver_->state().port);
    const std::wstring question = phones == 0
                                      ? L"当前端口：" + port + L"\r\n继续更换？"
                                      : L"当前已连接" + std::to_wstring(phones) +
                                            L"台设备，继续操作将断开连接\r\n当前端口：" + port;
    if (!okCancelBox(window_.handle(), L"提示", question, 0)) {
        writeSetting(settings::WriteName::port);
        return;
    }
    std::random_device seed;
    const int start = 110 + static_cast<int>(seed() % 10);
    const link::PortChoice choice = receiver_->changePort(start);
    const std::wstring now = std::to_wstring(receiver_->state().port);
    // Only a port that really listens is announced as the new one.
    if (choice.bound)
        messageBox(window_.handle(), L"", L"端口已更换为" + now, 0);
    else
        messageBox(window_.handle(), L"提示",
                   L"端口更换失败，无法监听端口" + std::to_wstring(choice.port) + L"：" +
                       wide(choice.failure) + L"\r\n仍在使用端口" + now,
                   MB_ICONWARNING);
}

void Win32Shell::choosePace() {
    const auto typed = inputBox(window_.handle(), fromGbk(input::paceBoxTitle()),
                                fromGbk(input::paceBoxValue(receiver_->state().paceMs)));
    if (!typed) return;
    const input::PaceEntry entry = input::enterPace(toGbk(*typed));
    if (entry.refusal) {
        messageBox(window_.handle(), fromGbk(entry.refusal->title), fromGbk(entry.refusal->text),
                   MB_ICONINFORMATION);
        return;
    }
    receiver_->state().paceMs = *entry.paceMs;
    writeSetting(settings::WriteName::pace);
}

void Win32Shell::showHelp() {
    std::wstring folder = config_.storage.wstring();
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    messageBox(
        window_.handle(), L"暂无帮助文件",
        L"1.【存储目录】" + folder +
            L"\r\n\r\n2.【连接方法】查看手机端提示与电脑端左下角说明。\r\n\r\n3.【其他说明】\r\n"
            L"①本软件未限制外网访问，若电脑有公网IP，则可连接公网IP使用，不再受局域网距离限制！\r\n"
            L"②查看指定日期记录：[查看]→查看历史记录→点选日期。\r\n"
            L"③导出指定日期记录：[查看]→查看历史记录→点选日期→[查看]→导出当日记录。\r\n"
            L"④获取设备上所有记录：设备扫码连接电脑→[查看]→取设备所有记录。\r\n"
            L"⑤更换电脑说明：备份存储目录下所有文件，粘贴至新电脑的存储目录下即可（该操作为覆盖操作"
            L"，"
            L"新电脑已有扫码数据会丢失）。\r\n\r\n作者邮箱：support@korvel.example",
        MB_ICONINFORMATION);
}

void Win32Shell::showAbout() {
    openAboutWindow(window_.handle(), wide(config_.serviceBase) + L"/");
}

void Win32Shell::codeClicked() {
    messageBox(window_.handle(), L"IP：Port", fromGbk(receiver_->codeAddressText()), 0);
}

void Win32Shell::statusClicked(int x) {
    switch (statusClickTarget(x, statusText(window_.form().status, 2))) {
        case StatusClick::DownloadPage:
            openUrl("/pc/pc.zip");
            break;
        case StatusClick::ProgramPage:
            openUrl("/pc/index.html");
            break;
        case StatusClick::DeviceNames:
            if (later.deviceNames) later.deviceNames();
            break;
        case StatusClick::Nothing:
            break;
    }
}

void Win32Shell::openUrl(const std::string& path) {
    const std::wstring address = wide(config_.serviceBase + path);
    ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace korvel::app::win32
