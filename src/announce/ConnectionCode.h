#pragma once
// The connection QR code: builds the payload and its picture and hands every
// visible effect to a view that the front end implements.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "announce/LocalAddresses.h"
#include "announce/PublicAddress.h"
#include "qr/QrError.h"

namespace korvel::announce {

// Texts of the code's window effects (GBK).
std::string noNetworkText();     // "未检测到网络"
std::string noNetworkTitle();    // "提示"
std::string buildFailedLabel();  // "生成二维码失败"
std::string buildingLabel();     // "正在生成二维码"
std::string addressBoxTitle();   // "IP：Port"
// "等待连接（" + address + ":" + port + "）"
std::string waitingText(std::string_view address, int port);

// What a build shows. Calls come from whichever thread builds, in the order
// below, while the build holds its lock: an implementation hands them to its
// user-interface thread in the same order and never waits there for them.
class ConnectionCodeView {
public:
    virtual ~ConnectionCodeView() = default;
    // Message box, OK button only, no icon.
    virtual void showMessage(const std::string& text, const std::string& title) = 0;
    // The "生成二维码失败" label.
    virtual void setBuildFailedVisible(bool visible) = 0;
    // The new picture of the code (a complete 24-bit BMP file) and the text it carries.
    virtual void showPicture(const std::vector<uint8_t>& bmp, const std::string& payload) = 0;
    // The "正在生成二维码" label goes at the end of every build.
    virtual void hideBuildingLabel() = 0;
    // The first (left) part of the status bar.
    virtual void setStatusText(const std::string& text) = 0;
    // The QR module failed: the program shows the report and ends (exit code 0).
    virtual void qrFailed(const qr::QrError& error) = 0;
};

struct PictureSize {
    int width = 110;
    int height = 110;
};

// Level "M", white background, black foreground.
qr::QrResult<std::vector<uint8_t>> connectionPicture(std::string_view payload, PictureSize size);

// The connection code of one program run. The view must outlive it.
class ConnectionCode {
public:
    struct Sources {
        std::function<int()> port;  // the listening port at the moment of the build
        std::function<std::vector<std::string>()> localAddresses = listLocalAddresses;
        std::function<qr::QrResult<std::vector<uint8_t>>(std::string_view, PictureSize)> picture =
            connectionPicture;
        PictureSize pictureSize;  // the picture box
    };

    ConnectionCode(ConnectionCodeView& view, std::shared_ptr<const PublicAddress> publicAddress,
                   Sources sources);

    // Builds the payload from the addresses, public address and port of this
    // moment and updates the view. Builds never overlap.
    void rebuildConnectionCode();

    // First address of the last build that had one; empty before.
    std::string announcedAddress() const;
    // announcedAddress + ":" + the current port: the text shown on a click on the picture.
    std::string addressText() const;
    // The payload of the last build (empty before the first).
    std::string payload() const;

private:
    ConnectionCodeView& view_;
    std::shared_ptr<const PublicAddress> publicAddress_;
    Sources sources_;
    std::mutex buildMutex_;
    mutable std::mutex stateMutex_;
    std::string announcedAddress_;
    std::string payload_;
};

}  // namespace korvel::announce
