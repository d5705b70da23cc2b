#include "announce/ConsoleCodeView.h"

#include <unistd.h>

#include "qr/SymbolEncoder.h"
#include "qr/TerminalRender.h"
#include "text/ConsoleWrite.h"
#include "text/Gbk.h"

namespace korvel::announce {
namespace {

// Reports stay one line each: line breaks inside a text become " / ".
std::string oneLine(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
        if (utf8[i] == '\r' || utf8[i] == '\n')
            out += " / ";
        else
            out += utf8[i];
    }
    return out;
}

}  // namespace

std::string terminalDrawing(const std::string& payload, bool ansiColours) {
    const auto symbol = qr::encodeSymbol(payload, qr::EcLevel::M);
    if (!symbol.ok()) return {};
    return qr::renderTerminal(symbol.value(), ansiColours);
}

ConsoleCodeView::ConsoleCodeView(std::FILE* stream, std::function<void()> onFatal)
    : stream_(stream), onFatal_(std::move(onFatal)) {}

void ConsoleCodeView::showMessage(const std::string& text, const std::string& title) {
    write("消息[" + oneLine(text::gbkToUtf8(title)) + "]: " + oneLine(text::gbkToUtf8(text)) +
          "\n");
}

void ConsoleCodeView::showPicture(const std::vector<uint8_t>&, const std::string& payload) {
    const bool colours = ::isatty(::fileno(stream_)) == 1;
    write("连接码: " + payload + "\n" + terminalDrawing(payload, colours));
}

void ConsoleCodeView::setStatusText(const std::string& text) {
    write("状态: " + oneLine(text::gbkToUtf8(text)) + "\n");
}

void ConsoleCodeView::qrFailed(const qr::QrError& error) {
    write("错误: " + oneLine(text::gbkToUtf8(qr::errorTitle() + "\r\n" + error.report())) + "\n");
    if (onFatal_) onFatal_();
}

void ConsoleCodeView::write(const std::string& utf8) {
    std::lock_guard lock(mutex_);
    text::writeUtf8(stream_, utf8);
}

}  // namespace korvel::announce
