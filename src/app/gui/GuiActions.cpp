// Menu and click handlers: fetch all, port change, the pace, update check, help, about,
// status-bar clicks, the connection code's address, the exit broadcast.
#include <QPointer>
#include <QRandomGenerator>

#include "app/gui/AboutWindow.h"
#include "app/gui/Dialogs.h"
#include "app/gui/GuiShell.h"
#include "app/gui/MainWindow.h"
#include "app/gui/QtText.h"
#include "app/gui/StatusStrip.h"
#include "app/gui/UiTexts.h"
#include "app/gui/UpdateCheck.h"
#include "input/Pace.h"
#include "receiver/Receiver.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsState.h"

namespace korvel::app {

namespace {
QString utf8(const char* s) { return QString::fromUtf8(s); }
}  // namespace

void GuiShell::fetchAll() {
    const receiver::FetchAllResult result = receiver_->fetchAll();
    if (result.noPhones)
        dialogs_.message(utf8(ui::kNoTargetTitle), utf8(ui::kNoTarget), BoxIcon::Information);
    for (const auto& [title, text] : result.oldVersionNotices)
        dialogs_.message(fromGbk(title), fromGbk(text), BoxIcon::Information);
}

void GuiShell::changePort() {
    if (!receiver_->startFirewallTool()) {
        dialogs_.message(utf8(ui::kTitleNotice), utf8(ui::kFirewallMissing), BoxIcon::NoIcon);
        dialogs_.openUrl(serviceAddress(config_.serviceBase, "/pc/pc.zip"));
        return;
    }
    const link::DeviceRoster& roster = receiver_->roster();
    const QString port = QString::number(receiver_->state().port);
    const QString question = roster.empty()
                                 ? utf8(ui::kPortAskIdle) + port + utf8(ui::kPortAskIdleTail)
                                 : utf8(ui::kPortAskBusy) + QString::number(roster.size()) +
                                       utf8(ui::kPortAskBusyMid) + port;
    if (!dialogs_.okCancel(utf8(ui::kTitleNotice), question, BoxIcon::NoIcon)) {
        writeSetting(settings::WriteName::port);
        return;
    }
    const int start = config_.portChangeStart
                          ? config_.portChangeStart()
                          : static_cast<int>(QRandomGenerator::global()->bounded(110, 120));
    const link::PortChoice choice = receiver_->changePort(start);
    // Only a port that really listens is announced as the new one.
    if (choice.bound)
        dialogs_.message(QString(),
                         utf8(ui::kPortChanged) + QString::number(receiver_->state().port),
                         BoxIcon::NoIcon);
    else
        dialogs_.message(utf8(ui::kTitleNotice),
                         utf8(ui::kPortChangeFailed) + QString::number(choice.port) +
                             QStringLiteral("：") + QString::fromStdString(choice.failure) +
                             utf8(ui::kPortStays) + QString::number(receiver_->state().port),
                         BoxIcon::Warning);
}

void GuiShell::choosePace() {
    const auto typed = dialogs_.textInput(fromGbk(input::paceBoxTitle()),
                                          fromGbk(input::paceBoxValue(receiver_->state().paceMs)));
    if (!typed) return;
    const input::PaceEntry entry = input::enterPace(toGbk(*typed));
    if (entry.refusal) {
        dialogs_.message(fromGbk(entry.refusal->title), fromGbk(entry.refusal->text),
                         BoxIcon::Information);
        return;
    }
    receiver_->state().paceMs = *entry.paceMs;
    writeSetting(settings::WriteName::pace);
}

void GuiShell::statusPressed(int x) {
    switch (statusClickTarget(x, window_.status()->part(2))) {
        case StatusClick::DownloadPage:
            dialogs_.openUrl(serviceAddress(config_.serviceBase, "/pc/pc.zip"));
            break;
        case StatusClick::ProgramPage:
            dialogs_.openUrl(serviceAddress(config_.serviceBase, "/pc/index.html"));
            break;
        case StatusClick::DeviceNames:
            openDeviceEditor();
            break;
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
    dialogs_.message(utf8(ui::kAddressTitle), fromGbk(receiver_->codeAddressText()),
                     BoxIcon::NoIcon);
}

void GuiShell::exitBroadcast() {
    receiver_->exitBroadcast([this] {
        window_.removeTrayIcon();
        config_.exitProgram(0);
    });
}

}  // namespace korvel::app
