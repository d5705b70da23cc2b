#include "app/headless/HeadlessConsole.h"

#include <QCoreApplication>
#include <QThread>

#include "text/Gbk.h"

namespace korvel::app {
namespace {

// CR LF (or a lone CR or LF) inside a report becomes " / ".
std::string oneLine(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        char c = utf8[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
            out += " / ";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

void HeadlessConsole::report(const std::string& utf8Prefix, const std::string& gbkText) {
    std::string line = utf8Prefix + oneLine(text::gbkToUtf8(gbkText)) + "\n";
    std::fwrite(line.data(), 1, line.size(), err_);
    std::fflush(err_);
}

void HeadlessConsole::appendHistory(const std::string& line) {
    std::string utf8 = text::gbkToUtf8(line);
    // The history box line ends with CR LF; here it is one plain line.
    while (!utf8.empty() && (utf8.back() == '\n' || utf8.back() == '\r')) utf8.pop_back();
    utf8 = oneLine(utf8) + "\n";
    std::fwrite(utf8.data(), 1, utf8.size(), out_);
    std::fflush(out_);
}

void HeadlessConsole::setStatus(int part, const std::string& text) {
    std::string& shown = part == 0 ? part0_ : part1_;
    if (text == shown) return;
    shown = text;
    // Every good packet clears part 1; only texts are worth a line.
    if (text.empty()) return;
    report(part == 0 ? "状态: " : "进度: ", text);
}

void HeadlessConsole::showMessage(const std::string& gbkTitle, const std::string& gbkText,
                                  store::MessageIcon) {
    report("消息[" + oneLine(text::gbkToUtf8(gbkTitle)) + "]: ", gbkText);
}

void HeadlessConsole::showNotice(const std::string& gbkText) { report("提示: ", gbkText); }

void HeadlessConsole::processEvents() {
    if (QCoreApplication::instance() &&
        QThread::currentThread() == QCoreApplication::instance()->thread())
        QCoreApplication::processEvents();
}

}  // namespace korvel::app
