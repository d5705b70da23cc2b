// Menu and click handlers: fetch all, port change, update check, help, about,
// status-bar clicks, the connection code's address, the exit broadcast.
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>

#include "app/gui/AboutWindow.h"
#include "app/gui/Dialogs.h"
#include "app/gui/GuiShell.h"
#include "app/gui/MainWindow.h"
#include "platform/net/TcpServer.h"
#include "app/gui/QtText.h"
#include "app/gui/StatusStrip.h"
#include "app/gui/UiTexts.h"
#include "app/gui/UpdateCheck.h"
#include "link/LinkTexts.h"
#include "settings/SettingsFile.h"

namespace korvel::app {

namespace {
QString utf8(const char* s) { return QString::fromUtf8(s); }
}  // namespace

void GuiShell::fetchAll() {
    if (roster_.empty()) {
        dialogs_.message(utf8(ui::kNoTargetTitle), utf8(ui::kNoTarget), BoxIcon::Information);
        return;
    }
    for (const link::FetchAllStep& step : link::planFetchAll(roster_)) {
        if (step.send) {
            const link::Reply& r = link::reply::requestUploadAll();
            server_->send(step.address, r.text, r.waitSeconds);
        } else {
            dialogs_.message(fromGbk(link::fetchAllOldVersionTitle()), fromGbk(step.messageText),
                             BoxIcon::Information);
        }
    }
}

void GuiShell::changePort() {
    const auto tool = config_.programFolder / ui::kFirewallTool;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(tool, ec)) {
        dialogs_.message(utf8(ui::kTitleNotice), utf8(ui::kFirewallMissing), BoxIcon::NoIcon);
        dialogs_.openUrl(serviceAddress(config_.serviceBase, "/pc/pc.zip"));
        return;
    }
    QProcess::startDetached(QString::fromStdString(tool.string()), {});
    const QString port = QString::number(state_.port);
    const QString question =
        roster_.empty()
            ? utf8(ui::kPortAskIdle) + port + utf8(ui::kPortAskIdleTail)
            : utf8(ui::kPortAskBusy) + QString::number(roster_.size()) + utf8(ui::kPortAskBusyMid) +
                  port;
    if (dialogs_.okCancel(utf8(ui::kTitleNotice), question, BoxIcon::NoIcon)) {
        listenOn(static_cast<int>(QRandomGenerator::global()->bounded(110, 120)));
        rebuildCode();
        dialogs_.message(QString(), utf8(ui::kPortChanged) + QString::number(state_.port),
                         BoxIcon::NoIcon);
    }
    settings_->writeOne(settings::WriteName::port);
}

void GuiShell::checkForUpdate() {
    if (!config_.fetch) return;
    const std::string text =
        config_.fetch(serviceAddress(config_.serviceBase, "/pc/newver.txt").toStdString());
    const std::optional<UpdateNotice> notice = parseUpdateText(text);
    if (!notice || !isNewerRelease(*notice)) return;
    onUiThread([this, &notice] {
        StatusStrip* status = window_.status();
        if (status->part(2).contains(utf8(ui::kNewReleaseWord))) return;
        status->setPart(2, status->part(2) + utf8(ui::kNewReleaseMarker));
        dialogs_.message(utf8(ui::kUpdateTitle), fromGbk(notice->message), BoxIcon::NoIcon);
        dialogs_.openUrl(serviceAddress(config_.serviceBase, "/pc/pc.zip"));
    });
}

void GuiShell::statusPressed(int x) {
    switch (statusClickTarget(x, window_.status()->part(2))) {
        case StatusClick::DownloadPage:
            dialogs_.openUrl(serviceAddress(config_.serviceBase, "/pc/pc.zip"));
            break;
        case StatusClick::ProgramPage:
            dialogs_.openUrl(serviceAddress(config_.serviceBase, "/pc/index.html"));
            break;
        case StatusClick::DeviceNames:  // the device-name window is not built yet
        case StatusClick::Nothing:
            break;
    }
}

void GuiShell::showHelp() {
    QString folder = QString::fromStdString(config_.storage.string());
    if (!folder.endsWith('/')) folder += '/';
    dialogs_.message(utf8(ui::kHelpTitle),
                     utf8(ui::kHelpHead) + folder + utf8(ui::kHelpBody) + utf8(ui::kContactMail),
                     BoxIcon::Information);
}

void GuiShell::showAbout() {
    static QPointer<AboutWindow> open;
    if (!open) {
        open = new AboutWindow(serviceAddress(config_.serviceBase, "/"), dialogs_, &window_);
        open->setAttribute(Qt::WA_DeleteOnClose);
    }
    open->show();
    open->raise();
    open->activateWindow();
}

void GuiShell::codeClicked() {
    dialogs_.message(utf8(ui::kAddressTitle), fromGbk(code_->addressText()), BoxIcon::NoIcon);
}

void GuiShell::exitBroadcast() {
    onUiThread([this] {
        roster_.broadcastLoginOut(*server_);
        // The phones get their "loginout" before the end, never waiting long for it.
        server_->shutdown(1000, [this] {
            window_.removeTrayIcon();
            config_.exitProgram(0);
        });
    });
}

}  // namespace korvel::app
