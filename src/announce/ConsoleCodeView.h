#pragma once
// The connection code on a text console (the headless receiver): every effect
// is one UTF-8 report on the given stream, the code itself drawn with block
// characters. Lines:
//   消息[TITLE]: TEXT     a message box
//   连接码: PAYLOAD       the text the code carries, followed by the drawing
//   状态: TEXT            the status bar's first part (the waiting text)
//   错误: TEXT            the QR module failed (then `onFatal` runs)
#include <cstdio>
#include <functional>
#include <mutex>

#include "announce/ConnectionCode.h"

namespace korvel::announce {

class ConsoleCodeView final : public ConnectionCodeView {
public:
    // `onFatal` runs after a QR module error has been written; it should end
    // the program with exit code 0.
    ConsoleCodeView(std::FILE* stream, std::function<void()> onFatal);

    void showMessage(const std::string& text, const std::string& title) override;
    void setBuildFailedVisible(bool) override {}
    void showPicture(const std::vector<uint8_t>& bmp, const std::string& payload) override;
    void hideBuildingLabel() override {}
    void setStatusText(const std::string& text) override;
    void qrFailed(const qr::QrError& error) override;

private:
    void write(const std::string& utf8);

    std::FILE* stream_;
    std::function<void()> onFatal_;
    std::mutex mutex_;
};

// The code `payload` at level M drawn for a terminal (UTF-8, one line per two
// module rows); ANSI colours when the stream is a terminal. Empty on an error.
std::string terminalDrawing(const std::string& payload, bool ansiColours);

}  // namespace korvel::announce
