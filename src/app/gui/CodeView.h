#pragma once
// The connection code's effects on the main window: picture box, labels, status
// part 0, the "no network" box and the QR module's fatal report. Called on the
// window's thread: the receiver hands every effect of a build over, in order.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "qr/QrError.h"

class QObject;

namespace korvel::app {

class Dialogs;
class MainWindow;

class CodeView {
public:
    // `endProgram` ends the run with an exit code (after a QR module error).
    CodeView(MainWindow& window, Dialogs& dialogs, std::function<void(int)> endProgram);

    void showMessage(const std::string& text, const std::string& title);
    void setBuildFailedVisible(bool visible);
    void showPicture(const std::vector<uint8_t>& bmp, const std::string& payload);
    void hideBuildingLabel();
    void setStatusText(const std::string& text);
    void qrFailed(const qr::QrError& error);

private:
    MainWindow& window_;
    Dialogs& dialogs_;
    std::function<void(int)> endProgram_;
};

}  // namespace korvel::app
