#pragma once
// A connection-code view that writes down every effect, in order, as text.
#include <mutex>
#include <string>
#include <vector>

#include "announce/ConnectionCode.h"

namespace korvel::testsupport {

class RecordingView : public announce::ConnectionCodeView {
public:
    void showMessage(const std::string& text, const std::string& title) override {
        add("message " + text + " / " + title);
    }
    void setBuildFailedVisible(bool visible) override {
        add(visible ? "failed label shown" : "failed label hidden");
    }
    void showPicture(const std::vector<uint8_t>& bmp, const std::string& payload) override {
        std::lock_guard lock(mutex_);
        lastBmp_ = bmp;
        effects_.push_back("picture " + payload);
    }
    void hideBuildingLabel() override { add("building label hidden"); }
    void setStatusText(const std::string& text) override { add("status " + text); }
    void qrFailed(const qr::QrError& error) override { add("qr failed " + error.report()); }

    std::vector<std::string> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(effects_, {});
    }
    std::vector<uint8_t> lastBmp() const {
        std::lock_guard lock(mutex_);
        return lastBmp_;
    }

private:
    void add(std::string effect) {
        std::lock_guard lock(mutex_);
        effects_.push_back(std::move(effect));
    }
    mutable std::mutex mutex_;
    std::vector<std::string> effects_;
    std::vector<uint8_t> lastBmp_;
};

}  // namespace korvel::testsupport
