#pragma once
// The headless receiver's front end: history lines on standard output, status
// texts and messages on standard error, both UTF-8, one line each, flushed at
// once. Lines on standard error:
//   正在监听端口 N          the server listens (until the connection code is shown)
//   状态: TEXT              status-bar part 0 (connection summary)
//   进度: TEXT              status-bar part 1 (upload progress), when it changes
//   消息[TITLE]: TEXT       a message box
//   提示: TEXT              a note shown once (the database's journal fallback)
//   错误: TEXT              a failure that ends or limits the run
// Line breaks inside a text become " / ", so every report stays one line.
#include <cstdio>
#include <functional>
#include <string>

#include "link/LinkPorts.h"
#include "store/StoreUi.h"

namespace korvel::app {

class HeadlessConsole final : public link::LinkHost, public store::StoreUi {
public:
    HeadlessConsole(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}

    // One UTF-8 line on standard error, "PREFIX" then the GBK text converted.
    void report(const std::string& utf8Prefix, const std::string& gbkText);

    // Hand-offs that other parts of the program plug in; unset, they do
    // nothing (display names are then the device ids).
    std::function<void(const std::string& barcode)> onDeliver;
    std::function<void(const std::string& barcode)> onClipboard;
    std::function<std::string(const std::string& deviceId)> onDisplayName;
    std::function<void(const link::DeviceConnection&)> onRecordDevice;

    // link::LinkHost
    void appendHistory(const std::string& line) override;
    void setStatus(int part, const std::string& text) override;
    void setClipboard(const std::string& text) override {  // none without a desktop
        if (onClipboard) onClipboard(text);
    }
    void deliver(const std::string& barcode) override {
        if (onDeliver) onDeliver(barcode);
    }
    std::string displayName(const std::string& deviceId) override {
        return onDisplayName ? onDisplayName(deviceId) : deviceId;
    }
    void recordDevice(const link::DeviceConnection& c) override {
        if (onRecordDevice) onRecordDevice(c);
    }
    void ensureDeviceEditor() override {}
    void deviceLeft(const std::string&) override {}
    void reloadDay() override {}

    // store::StoreUi
    void setStatusPart1(const std::string& gbkText) override { setStatus(1, gbkText); }
    void showMessage(const std::string& gbkTitle, const std::string& gbkText,
                     store::MessageIcon icon) override;
    void showNotice(const std::string& gbkText) override;
    void processEvents() override;

private:
    std::FILE* out_;
    std::FILE* err_;
    std::string part0_;
    std::string part1_;
};

}  // namespace korvel::app
