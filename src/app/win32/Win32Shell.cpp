#include "app/win32/Win32Shell.h"

#include <shellapi.h>

#include <cstdio>
#include <cstring>

#include "app/cli/AutostartCommand.h"
#include "app/win32/ChineseButtons.h"
#include "app/win32/CodePicture.h"
#include "app/win32/ControlText.h"
#include "app/win32/Dpi.h"
#include "app/win32/StatusBar.h"
#include "app/win32/WindowIds.h"
#include "platform/delivery/DesktopDelivery.h"
#include "platform/net/NetLoop.h"
#include "qr/QrError.h"
#include "receiver/Receiver.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsState.h"

namespace korvel::app::win32 {

namespace {

UINT boxIcon(receiver::Icon icon) {
    switch (icon) {
        case receiver::Icon::Information:
            return MB_ICONINFORMATION;
        case receiver::Icon::Question:
            return MB_ICONQUESTION;
        case receiver::Icon::Warning:
            return MB_ICONWARNING;
        case receiver::Icon::Error:
            return MB_ICONERROR;
        case receiver::Icon::NoIcon:
            break;
    }
    return 0;
}

}  // namespace

Win32Shell::Win32Shell(ShellConfig config, MainWindow& window, receiver::Executor& executor)
    : config_(std::move(config)), window_(window), delivery_(window.form()) {
    // The network loop runs on a thread of its own; every server event is
    // handed to the window's thread, where the handler runs.
    net_ = std::make_unique<platform::NetLoop>();
    net_->startThread();
    receiver::ReceiverConfig rc;
    rc.storage = config_.storage;
    rc.port = config_.port;
    rc.fetch = config_.fetch;
    if (config_.fetch) rc.updateUrl = config_.serviceBase + "/pc/newver.txt";
    rc.addressEndpoints = config_.addressEndpoints;
    const int side = scaled(110, window_.dpi());
    rc.pictureSize = {side, side};
    rc.firewallTool = config_.programFolder / L"端口放行.exe";
    rc.startProgram = [](const std::filesystem::path& program) {
        ShellExecuteW(nullptr, L"open", program.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    };
    rc.openDelivery = [storage = config_.storage] {
        return platform::openDesktopDelivery(storage);
    };
    receiver_ = std::make_unique<receiver::Receiver>(std::move(rc), *this, executor, *net_);
    history_ = std::make_unique<HistoryPanel>(window_.form(), *receiver_);
    window_.setEvents(this);
}

Win32Shell::~Win32Shell() {
    window_.setEvents(nullptr);
    history_.reset();
    receiver_.reset();
    net_->stop();
}

void Win32Shell::start() {
    window_.setCodePending(true);
    const Menus& menus = window_.menus();
    // "开机启动" is offered where the system has a place for it.
    setEnabled(menus, kAutostart, autostartOffered());
    setTick(menus, kAutostart, autostartIsOn());
    receiver_->start();
}

bool Win32Shell::startupThreadsDone() const { return receiver_->startupThreadsDone(); }
void Win32Shell::release() { receiver_->release(); }
void Win32Shell::shutDownDelivery() { receiver_->shutDownDelivery(); }
void Win32Shell::endProgram(int code) { PostQuitMessage(code); }

void Win32Shell::exitBroadcast() {
    if (exiting_) return;
    exiting_ = true;
    receiver_->exitBroadcast([this] {
        window_.removeTrayIcon();
        endProgram(0);
    });
}

void Win32Shell::status(int part, const std::wstring& text) {
    setStatusText(window_.form().status, part, text);
}

// ---- settings ---------------------------------------------------------------------

void Win32Shell::writeSetting(settings::WriteName name) {
    syncStateFromControls();
    receiver_->writeSetting(name);
    delivery_.setTrailingKey(receiver_->state().delivery.trailingKey);
}

void Win32Shell::syncStateFromControls() {
    // The settings write from the state; the state follows the controls.
    settings::SettingsState& state = receiver_->state();
    const input::DeliveryPanelState panel = delivery_.state();
    state.delivery.enabled = panel.options.enabled;
    state.delivery.enhanced = panel.options.enhanced;
    state.delivery.trailingKeyOn = panel.options.trailingKeyOn;
    state.keyListIndex = panel.keyListIndex;
    state.showUsage = panel.showUsage;
    const Menus& m = window_.menus();
    state.minimizeToTray = ticked(m, kMinimizeToTray);
    state.recordPanel = ticked(m, kRecordPanel);
    state.liveSearch = ticked(m, kLiveSearchTick);
    state.showSourceDevice = ticked(m, kShowSource);
    state.knownDevicesOnly = ticked(m, kKnownOnly);
}

void Win32Shell::syncControlsFromState() {
    const settings::SettingsState& state = receiver_->state();
    const Menus& m = window_.menus();
    setTick(m, kMinimizeToTray, state.minimizeToTray);
    setTick(m, kLiveSearchTick, state.liveSearch);
    setTick(m, kShowSource, state.showSourceDevice);
    setTick(m, kKnownOnly, state.knownDevicesOnly);
}

void Win32Shell::settingsRead() {
    const settings::SettingsState& state = receiver_->state();
    input::DeliveryPanelState p = delivery_.state();
    p.options.enabled = state.delivery.enabled;
    p.options.trailingKeyOn = state.delivery.trailingKeyOn;
    p.options.trailingKey = state.delivery.trailingKey;
    p.keyListIndex = state.keyListIndex;
    p.keyListVisible = state.keyListVisible;
    p.showUsage = state.showUsage;
    delivery_.apply(p);
    syncControlsFromState();
}

void Win32Shell::trailingKeyChoiceOffered(bool offered) { delivery_.setKeyListVisible(offered); }
void Win32Shell::usageGuide(const std::string& text) { delivery_.showUsageText(fromGbk(text)); }
void Win32Shell::usageGuideWanted(bool wanted) { delivery_.setUsageVisible(wanted); }
void Win32Shell::historyWanted(bool wanted) { window_.layOutRecordPanel(wanted); }

void Win32Shell::carryOut(const input::PanelChange& change) {
    delivery_.apply(change.panel);
    for (const std::string& name : change.writes)
        if (auto known = settings::writeNameFromText(name)) writeSetting(*known);
    if (change.message)
        messageBox(window_.handle(), fromGbk(change.message->title), fromGbk(change.message->text),
                   MB_ICONINFORMATION);
}

// ---- what the user does -----------------------------------------------------------

void Win32Shell::menu(int id) {
    switch (id) {
        case kMinimizeToTray:
            writeSetting(settings::WriteName::minimizeToTray);
            break;
        case kRecordPanel:
            writeSetting(settings::WriteName::recordPanel);
            break;
        case kLiveSearchTick:
            setTick(window_.menus(), id, !ticked(window_.menus(), id));
            writeSetting(settings::WriteName::liveSearch);
            break;
        case kShowSource:
            setTick(window_.menus(), id, !ticked(window_.menus(), id));
            writeSetting(settings::WriteName::showSourceDevice);
            askReload();
            break;
        case kKnownOnly:
            setTick(window_.menus(), id, !ticked(window_.menus(), id));
            writeSetting(settings::WriteName::knownDevicesOnly);
            break;
        case kViewHistory:
            history_->showDay();
            break;
        case kFetchAll:
            fetchAll();
            break;
        case kChangePort:
            changePort();
            break;
        case kPace:
            choosePace();
            break;
        case kAbout:
            showAbout();
            break;
        case kHelp:
            showHelp();
            break;
        case kAutostart:
            toggleAutostart();
            break;
        case kDeviceNames:
            if (later.deviceNames) later.deviceNames();
            break;
        case kOutputRules:
            if (later.outputRules) later.outputRules();
            break;
        case kCheckTool:
            if (later.checkTool) later.checkTool();
            break;
        case kExportDay:
        case kExportAll:
            if (later.exportRecords) later.exportRecords(id == kExportAll);
            break;
        default:
            break;
    }
}

bool Win32Shell::control(int id, int code) {
    if (auto change = delivery_.command(id, code)) {
        carryOut(*change);
        return true;
    }
    return history_->command(id, code, ticked(window_.menus(), kLiveSearchTick));
}

void Win32Shell::calendarPicked() { history_->showDay(); }

HBRUSH Win32Shell::editColour(HWND control, HDC dc) { return history_->colour(control, dc); }

void Win32Shell::exitConfirmed() {
    release();
    exitBroadcast();
}

void Win32Shell::closeConfirmed() {
    release();
    endProgram(0);
}

void Win32Shell::askReload() {
    if (yesNoBox(window_.handle(), L"提示",
                 L"更新右侧显示结果？\r\n\r\n【格式】序号, 日期, 时间, "
                 L"[来源设备ID（或代号）, ]条码内容",
                 MB_ICONQUESTION))
        history_->showDay();
}

void Win32Shell::toggleAutostart() {
    const bool on = !autostartIsOn();
    const std::string error = setAutostart(on, config_.autostart);
    if (!error.empty()) messageBox(window_.handle(), L"开机启动", wide(error), MB_ICONERROR);
    setTick(window_.menus(), kAutostart, autostartIsOn());
}

// ---- what the receiver reports ----------------------------------------------------

void Win32Shell::historyLine(const std::string& line) { history_->appendLine(line); }
void Win32Shell::connectionSummary(const std::string& text) { status(0, fromGbk(text)); }
void Win32Shell::uploadProgress(const std::string& text) { status(1, fromGbk(text)); }
void Win32Shell::notice(const std::string& text) { status(1, fromGbk(text)); }

void Win32Shell::rosterChanged() {
    HWND list = window_.form().phones;
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (const link::RosterEntry& e : receiver_->roster().entries())
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(e.address).c_str()));
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

void Win32Shell::reloadDay() { history_->showDay(); }

void Win32Shell::clientConnected(const std::string&) {
    if (later.clientConnected) later.clientConnected();
}

void Win32Shell::deviceRegistered(const link::DeviceConnection& c) {
    if (later.deviceRegistered)
        later.deviceRegistered({c.address, c.deviceId, c.displayName, c.connectionTime});
}

void Win32Shell::deviceLeft(const std::string& address) {
    if (later.deviceLeft) later.deviceLeft(address);
}

void Win32Shell::checkRowsChanged() {
    if (later.checkRowsChanged) later.checkRowsChanged();
}

void Win32Shell::checkInstruction(const std::string& text) {
    if (later.checkInstruction) later.checkInstruction(text);
}

void Win32Shell::openCheckTool() {
    if (later.openCheckTool) later.openCheckTool();
}

void Win32Shell::clipboardText(const std::string& text) {
    const std::wstring shown = fromGbk(text);
    if (!OpenClipboard(window_.handle())) return;
    EmptyClipboard();
    const size_t bytes = (shown.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* p = GlobalLock(memory)) {
            std::memcpy(p, shown.c_str(), bytes);
            GlobalUnlock(memory);
            if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
        } else {
            GlobalFree(memory);
        }
    }
    CloseClipboard();
}

void Win32Shell::message(const std::string& title, const std::string& text, receiver::Icon icon) {
    messageBox(window_.handle(), fromGbk(title), fromGbk(text), boxIcon(icon));
}

void Win32Shell::listening(const link::PortChoice& choice) {
    if (choice.bound) return;
    // A port that cannot be bound must not pass unnoticed: the phones could not connect.
    status(1, L"端口" + std::to_wstring(choice.port) + L"无法监听：" + wide(choice.failure));
}

void Win32Shell::databaseOpened(bool ok) {
    if (ok) return;
    messageBox(window_.handle(), L"提示",
               L"数据库连接失败，请重新运行，问题依旧请联系作者。QQ：Vastrel", 0);
    exitBroadcast();
}

void Win32Shell::updateFound(const receiver::UpdateNotice& notice) {
    const std::wstring version = statusText(window_.form().status, 2);
    if (version.find(L"有新版") != std::wstring::npos) return;
    status(2, version + L"(有新版)");
    messageBox(window_.handle(), L"更新提示", fromGbk(notice.message), 0);
    openUrl("/pc/pc.zip");
}

void Win32Shell::codeBuildFailed(bool visible) { window_.setCodeFailed(visible); }

void Win32Shell::codePicture(const std::vector<uint8_t>& bmp, const std::string&) {
    showBmp(window_.form().picture, bmp);
}

void Win32Shell::codeBuildEnded() { window_.setCodePending(false); }

void Win32Shell::qrFailed(const qr::QrError& error) {
    messageBox(window_.handle(), fromGbk(qr::errorTitle()), fromGbk(error.report()), MB_ICONERROR);
    endProgram(0);
}

void Win32Shell::deliveryRoute(const std::string& how) { status(1, wide(how)); }

void Win32Shell::deliveryFailed(const std::string& why) {
    // A barcode that could not be typed is still stored and shown; the user learns why.
    status(1, L"键盘输出失败：" + wide(why));
}

void Win32Shell::ask(const receiver::Question& question, std::function<void(bool)> answer) {
    answer(yesNoBox(window_.handle(), fromGbk(question.title), fromGbk(question.text),
                    MB_ICONQUESTION));
}

void Win32Shell::deliveryOptionsChanged(const input::DeliveryOptions& options) {
    delivery_.showOptions(options);
}

std::optional<input::DeliveryOptions> Win32Shell::currentDeliveryOptions() {
    return delivery_.state().options;
}

}  // namespace korvel::app::win32
