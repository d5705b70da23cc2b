// The main window's life: show, hide to the tray, the tray icon and its menu, the
// close confirmation and the exit question.
#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWindow>

#include "app/gui/AppIcon.h"
#include "app/gui/Dialogs.h"
#include "app/gui/MainWindow.h"
#include "app/gui/UiTexts.h"

namespace korvel::app {

bool MainWindow::trayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void MainWindow::showWindow() {
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
    hiddenInTray_ = false;
}

void MainWindow::hideToTray() {
    if (!trayAvailable()) {
        // Without a tray there is no way back to a hidden window: minimise only.
        showMinimized();
        return;
    }
    showMinimized();
    hide();
    hiddenInTray_ = true;
}

void MainWindow::bringForwardFromOtherStart() {
    if (hiddenInTray_) return;
    showWindow();
}

void MainWindow::toggleFromTray() {
    if (hiddenInTray_)
        showWindow();
    else
        hideToTray();
}

void MainWindow::ensureTrayIcon() {
    // A screenless run (tests, benchmarks) has no tray to put an icon in.
    if (tray_ || QGuiApplication::platformName() == QStringLiteral("offscreen")) return;
    tray_ = new QSystemTrayIcon(appIcon(), this);
    tray_->setObjectName(QStringLiteral("trayIcon"));
    tray_->setToolTip(QString::fromUtf8(ui::kCaption));
    tray_->setContextMenu(programMenu_);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::DoubleClick) toggleFromTray();
    });
    tray_->show();
}

void MainWindow::removeTrayIcon() {
    if (tray_) tray_->hide();
}

bool MainWindow::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show) ensureTrayIcon();
    return QMainWindow::event(e);
}

void MainWindow::changeEvent(QEvent* e) {
    if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) &&
        !hiddenInTray_) {
        QAction* tick = actions_.minimizeToTray;
        if (tick && tick->isChecked() && trayAvailable()) {
            // Hiding inside the state change confuses some window managers: do it next.
            QMetaObject::invokeMethod(
                this, [this] { hideToTray(); }, Qt::QueuedConnection);
        }
    }
    QMainWindow::changeEvent(e);
}

void MainWindow::closeEvent(QCloseEvent* e) {
    if (closing_) {
        e->accept();
        return;
    }
    if (dialogs_.confirmClose()) {
        closing_ = true;
        e->accept();
        emit closeConfirmed();
        return;
    }
    e->ignore();
    hideToTray();
    if (tray_ && trayAvailable())
        tray_->showMessage(QString::fromUtf8(ui::kCaption), QString::fromUtf8(ui::kTrayBalloon),
                           QSystemTrayIcon::Warning);
}

void MainWindow::askExit() {
    if (!dialogs_.yesNo(QString::fromUtf8(ui::kExitTitle), QString::fromUtf8(ui::kExitQuestion),
                        BoxIcon::Question))
        return;
    closing_ = true;
    emit exitConfirmed();
}

}  // namespace korvel::app
