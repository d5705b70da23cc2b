// Typing received barcodes into other programs: the X11 keyboard and clipboard
// behind KeystrokeDelivery, the Home hot key, and the delivery panel's options.
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <cstdio>

#include "app/gui/DeliveryPanel.h"
#include "app/gui/GuiShell.h"
#include "app/gui/MainWindow.h"
#include "app/gui/QtText.h"
#include "app/gui/StatusStrip.h"
#include "input/KeystrokeDelivery.h"
#include "platform/x11/X11Clipboard.h"
#include "platform/x11/X11Keyboard.h"
#include "store/SqliteDatabase.h"

namespace korvel::app {

void GuiShell::openDelivery() {
    // Delivery needs the X server the window is on; without one barcodes are only
    // stored, shown and put on the clipboard.
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) return;
    std::string error;
    keyboard_ = platform::X11Keyboard::open(nullptr, &error);
    if (!keyboard_) {
        std::fprintf(stderr, "korvel: no keystroke delivery: %s\n", error.c_str());
        return;
    }
    clipboard_ = platform::X11Clipboard::open(nullptr, &error);
    if (!clipboard_) std::fprintf(stderr, "korvel: clipboard: %s\n", error.c_str());
    delivery_ = std::make_unique<input::KeystrokeDelivery>(*keyboard_, clipboard_.get());
    // A barcode that could not be typed is still stored and shown; the user
    // learns why in the status bar (this runs on the delivery thread).
    delivery_->onError([this](const std::string& message) {
        std::fprintf(stderr, "korvel: delivery: %s\n", message.c_str());
        const QString text = QStringLiteral("键盘输出失败：") + QString::fromStdString(message);
        QMetaObject::invokeMethod(
            this, [this, text] { window_.status()->setPart(1, text); }, Qt::QueuedConnection);
    });
    // Home picked a window: both boxes show it (not stored).
    delivery_->onOptionsChanged([this](const input::DeliveryOptions& options) {
        ++capturesInFlight_;
        QMetaObject::invokeMethod(
            this,
            [this, options] {
                DeliveryPanel* panel = window_.deliveryPanel();
                panel->enhancedBox()->setChecked(options.enhanced);
                panel->enableBox()->setChecked(options.enabled);
                --capturesInFlight_;
            },
            Qt::QueuedConnection);
    });
    // A Home key held by another program is not reported.
    delivery_->installHotKey();
}

void GuiShell::syncDeliveryOptions() {
    if (!delivery_) return;
    input::DeliveryOptions o = window_.deliveryPanel()->state().options;
    delivery_->setOptions(o);
}

void GuiShell::setClipboard(const std::string& text) {
    if (delivery_ && clipboard_) {
        // Delivery's own clipboard owner: the paste that follows waits for it.
        delivery_->setClipboard(text);
        return;
    }
    QGuiApplication::clipboard()->setText(fromGbk(text));
}

void GuiShell::deliver(const std::string& barcode) {
    if (!delivery_) return;
    // A barcode right after a Home press goes to the picked window, not by paste.
    if (capturesInFlight_ == 0) syncDeliveryOptions();
    delivery_->deliver(barcode);
}

void GuiShell::shutDownDelivery() {
    delivery_.reset();
    clipboard_.reset();
    keyboard_.reset();
}

void GuiShell::release() {
    db_->close();
    if (delivery_) delivery_->removeHotKey();
}

}  // namespace korvel::app
