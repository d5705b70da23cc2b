#pragma once
// The headless receiver's front end: history lines on standard output, status
// texts and messages on standard error, both UTF-8, one line each, flushed at
// once. Lines on standard error:
//   正在监听端口 N          the server listens (until the connection code is shown)
//   连接码: PAYLOAD         the connection code, followed by its drawing
//   状态: TEXT              the connection summary (or the code's waiting text)
//   进度: TEXT              upload progress, when it changes
//   消息[TITLE]: TEXT       a message box
//   提示: TEXT              a note shown once (the database's journal fallback)
//   错误: TEXT              a failure that ends or limits the run
// Line breaks inside a text become " / ", so every report stays one line.
#include <cstdio>
#include <functional>
#include <string>

#include "announce/ConsoleCodeView.h"
#include "receiver/ReceiverView.h"

namespace korvel::app {

class HeadlessConsole final : public receiver::ReceiverView {
public:
    // `end` ends the run with an exit code (a failed start, a QR module error).
    HeadlessConsole(std::FILE* out, std::FILE* err, std::function<void(int)> end);

    // One UTF-8 line on standard error, "PREFIX" then the GBK text converted.
    void report(const std::string& utf8Prefix, const std::string& gbkText);

    void historyLine(const std::string& line) override;
    void connectionSummary(const std::string& text) override { status(part0_, "状态: ", text); }
    void uploadProgress(const std::string& text) override { status(part1_, "进度: ", text); }
    void message(const std::string& title, const std::string& text, receiver::Icon icon) override;
    void notice(const std::string& text) override { report("提示: ", text); }
    void listening(const link::PortChoice& choice) override;
    void databaseOpened(bool ok) override;
    void codePicture(const std::vector<uint8_t>& bmp, const std::string& payload) override {
        code_.showPicture(bmp, payload);
    }
    void qrFailed(const qr::QrError& error) override { code_.qrFailed(error); }
    void deliveryUnavailable(const std::string& why) override;
    void deliveryRoute(const std::string& how) override;
    void deliveryFailed(const std::string& why) override;
    void ask(const receiver::Question& question, std::function<void(bool)> answer) override;

private:
    void status(std::string& shown, const char* prefix, const std::string& text);

    std::FILE* out_;
    std::FILE* err_;
    std::function<void(int)> end_;
    announce::ConsoleCodeView code_;
    std::string part0_;
    std::string part1_;
};

}  // namespace korvel::app
