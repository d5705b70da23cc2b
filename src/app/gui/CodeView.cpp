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

void CodeView::showMessage(const std::string& text, const std::string& title) {
    dialogs_.message(fromGbk(title), fromGbk(text), BoxIcon::NoIcon);
}

void CodeView::setBuildFailedVisible(bool visible) { window_.setCodeFailed(visible); }

void CodeView::showPicture(const std::vector<uint8_t>& bmp, const std::string& payload) {
    QPixmap picture;
    if (!picture.loadFromData(bmp.data(), static_cast<uint>(bmp.size()), "BMP")) return;
    window_.codePicture()->setPixmap(picture);
    window_.codePicture()->setProperty("payload", QString::fromStdString(payload));
}

void CodeView::hideBuildingLabel() { window_.setCodePending(false); }

void CodeView::setStatusText(const std::string& text) {
    window_.status()->setPart(0, fromGbk(text));
}

void CodeView::qrFailed(const qr::QrError& error) {
    dialogs_.message(fromGbk(qr::errorTitle()), fromGbk(error.report()), BoxIcon::Error);
    endProgram_(0);
}

}  // namespace korvel::app
