#include "app/gui/CodeView.h"

#include <QLabel>
#include <QPixmap>

#include "app/gui/Dialogs.h"
#include "app/gui/MainWindow.h"
#include "app/gui/QtText.h"
#include "app/gui/StatusStrip.h"

namespace korvel::app {

CodeView::CodeView(MainWindow& window, Dialogs& dialogs, std::function<void(int)> endProgram)
    : window_(window), dialogs_(dialogs), endProgram_(std::move(endProgram)) {}

void CodeView::later(std::function<void()> effect) {
    // Queued even on the window's own thread: a build never waits for the screen.
    QMetaObject::invokeMethod(&window_, std::move(effect), Qt::QueuedConnection);
}

void CodeView::showMessage(const std::string& text, const std::string& title) {
    later([this, text, title] { dialogs_.message(fromGbk(title), fromGbk(text), BoxIcon::NoIcon); });
}

void CodeView::setBuildFailedVisible(bool visible) {
    later([this, visible] { window_.codeFailedLabel()->setVisible(visible); });
}

void CodeView::showPicture(const std::vector<uint8_t>& bmp, const std::string& payload) {
    QByteArray bytes(reinterpret_cast<const char*>(bmp.data()), static_cast<qsizetype>(bmp.size()));
    later([this, bytes, payload] {
        QPixmap picture;
        if (!picture.loadFromData(bytes, "BMP")) return;
        window_.codePicture()->setPixmap(picture);
        window_.codePicture()->setProperty("payload", QString::fromStdString(payload));
    });
}

void CodeView::hideBuildingLabel() {
    later([this] { window_.codePendingLabel()->hide(); });
}

void CodeView::setStatusText(const std::string& text) {
    later([this, text] { window_.status()->setPart(0, fromGbk(text)); });
}

void CodeView::qrFailed(const qr::QrError& error) {
    later([this, error] {
        dialogs_.message(fromGbk(qr::errorTitle()), fromGbk(error.report()), BoxIcon::Error);
        endProgram_(0);
    });
}

}  // namespace korvel::app
