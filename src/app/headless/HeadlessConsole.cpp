#include "app/headless/HeadlessConsole.h"

#include "text/ConsoleWrite.h"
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
    text::writeUtf8(err_, line);
}

void HeadlessConsole::historyLine(const std::string& line) {
    std::string utf8 = text::gbkToUtf8(line);
    // The history box line ends with CR LF; here it is one plain line.
    while (!utf8.empty() && (utf8.back() == '\n' || utf8.back() == '\r')) utf8.pop_back();
    utf8 = oneLine(utf8) + "\n";
    text::writeUtf8(out_, utf8);
}

HeadlessConsole::HeadlessConsole(std::FILE* out, std::FILE* err, std::function<void(int)> end)
    : out_(out), err_(err), end_(std::move(end)), code_(err, [this] { end_(0); }) {}

void HeadlessConsole::status(std::string& shown, const char* prefix, const std::string& text) {
    if (text == shown) return;
    shown = text;
    // Every good packet clears the progress; only texts are worth a line.
    if (text.empty()) return;
    report(prefix, text);
}

void HeadlessConsole::message(const std::string& title, const std::string& text, receiver::Icon) {
    report("消息[" + oneLine(text::gbkToUtf8(title)) + "]: ", text);
}

void HeadlessConsole::listening(const link::PortChoice& choice) {
    if (choice.bound) {
        report("", text::utf8ToGbk("正在监听端口 " + std::to_string(choice.port)));
        return;
    }
    report("错误: ",
           text::utf8ToGbk("无法监听端口 " + std::to_string(choice.port) + "：" + choice.failure));
    end_(1);
}

void HeadlessConsole::databaseOpened(bool ok) {
    if (ok) return;
    report("错误: ",
           text::utf8ToGbk("数据库连接失败，请重新运行，问题依旧请联系作者。QQ：Vastrel"));
    end_(1);
}

void HeadlessConsole::deliveryUnavailable(const std::string& why) {
    report("错误: ", text::utf8ToGbk("键盘输出不可用（" + why + "），条码只保存不输入"));
}

// Without a window nobody can be asked: the device stays untyped for this run.
// No one to ask: the device stays unknown, and the console says so.
void HeadlessConsole::ask(const receiver::Question& question, std::function<void(bool)> answer) {
    if (question.kind == receiver::Question::Kind::DeviceMayType)
        report("提示: ", text::utf8ToGbk("设备 ") + question.subject +
                             text::utf8ToGbk(" 不是已知设备，不允许输入条码（只保存）"));
    answer(false);
}

void HeadlessConsole::deliveryRoute(const std::string& how) {
    report("提示: ", text::utf8ToGbk(how));
}

void HeadlessConsole::deliveryFailed(const std::string& why) {
    report("错误: ", text::utf8ToGbk("键盘输出：" + why));
}

}  // namespace korvel::app
