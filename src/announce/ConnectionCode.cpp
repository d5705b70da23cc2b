#include "announce/ConnectionCode.h"

#include "announce/ConnectionPayload.h"
#include "announce/LocalAddresses.h"
#include "qr/QrPicture.h"

namespace korvel::announce {

std::string noNetworkText() { return "\xCE\xB4\xBC\xEC\xB2\xE2\xB5\xBD\xCD\xF8\xC2\xE7"; }
std::string noNetworkTitle() { return "\xCC\xE1\xCA\xBE"; }
std::string buildFailedLabel() {
    return "\xC9\xFA\xB3\xC9\xB6\xFE\xCE\xAC\xC2\xEB\xCA\xA7\xB0\xDC";
}
std::string buildingLabel() { return "\xD5\xFD\xD4\xDA\xC9\xFA\xB3\xC9\xB6\xFE\xCE\xAC\xC2\xEB"; }
std::string addressBoxTitle() {
    return "IP\xA3\xBA"
           "Port";
}

std::string waitingText(std::string_view address, int port) {
    return "\xB5\xC8\xB4\xFD\xC1\xAC\xBD\xD3\xA3\xA8" + std::string(address) + ":" +
           std::to_string(port) + "\xA3\xA9";
}

qr::QrResult<std::vector<uint8_t>> connectionPicture(std::string_view payload, PictureSize size) {
    return qr::createQrPicture(payload, "M", size.width, size.height, 0xFFFFFF, 0);
}

ConnectionCode::ConnectionCode(ConnectionCodeView& view,
                               std::shared_ptr<const PublicAddress> publicAddress, Sources sources)
    : view_(view), publicAddress_(std::move(publicAddress)), sources_(std::move(sources)) {}

void ConnectionCode::rebuildConnectionCode() {
    // The QR module keeps state of its own, and callers run on three threads.
    std::lock_guard build(buildMutex_);
    const std::vector<std::string> local = sources_.localAddresses();
    const std::string publicAddress = publicAddress_ ? publicAddress_->get() : std::string();
    const int port = sources_.port ? sources_.port() : 0;
    const std::vector<std::string> all = announcedAddresses(local, publicAddress);
    const std::string payload = ConnectionPayload(local, publicAddress, port);

    std::string announced;
    {
        std::lock_guard state(stateMutex_);
        payload_ = payload;
        if (!all.empty()) announcedAddress_ = all.front();
        announced = announcedAddress_;
    }

    if (!all.empty()) {
        view_.setBuildFailedVisible(false);
        auto picture = sources_.picture(payload, sources_.pictureSize);
        if (!picture.ok()) {
            view_.qrFailed(picture.error());
            return;
        }
        view_.showPicture(picture.value(), payload);
    } else {
        view_.showMessage(noNetworkText(), noNetworkTitle());
        view_.setBuildFailedVisible(true);
    }
    view_.hideBuildingLabel();
    view_.setStatusText(waitingText(announced, port));
}

std::string ConnectionCode::announcedAddress() const {
    std::lock_guard state(stateMutex_);
    return announcedAddress_;
}

std::string ConnectionCode::addressText() const {
    const int port = sources_.port ? sources_.port() : 0;
    return announcedAddress() + ":" + std::to_string(port);
}

std::string ConnectionCode::payload() const {
    std::lock_guard state(stateMutex_);
    return payload_;
}

}  // namespace korvel::announce
