#pragma once
// The handler every phone packet passes through: decodes, checks, and then
// registers the phone, stores, deletes or takes part in an upload, answering
// with a reply word. It also takes the server's connected and left events.
// It runs on the UI thread. The store lets events run in the middle of an
// upload batch; packets that arrive then wait until the batch is stored, so
// that nothing answered "success" can be undone by the batch's rollback.
#include <deque>
#include <functional>
#include <string>

#include "link/DeviceRoster.h"
#include "link/LinkPacket.h"
#include "link/LinkPorts.h"
#include "link/LinkTexts.h"
#include "link/UploadBuffers.h"

namespace korvel::link {

struct LinkOptions {
    std::string linkKey;           // RC4 key and the pass of every data packet
    bool showSourceDevice = true;  // "显示来源设备": device name in stored-barcode lines
    size_t uploadCap = UploadBuffers::kDefaultCap;
};

class LinkHandler {
public:
    LinkHandler(LinkOptions options, LinkTransport& transport, LinkHost& host, LinkStore& store,
                LinkClock& clock, DeviceRoster& roster);

    // Data arrived: all bytes readable at one read event from `sender`.
    void onDataArrived(const std::string& sender, const std::string& bytes);
    // Client connected.
    void onClientConnected(const std::string& sender);
    // Client left: drops its upload buffer and its roster entry.
    void onClientLeft(const std::string& sender);

    void setShowSourceDevice(bool on) { options_.showSourceDevice = on; }
    bool showSourceDevice() const { return options_.showSourceDevice; }
    void setLinkKey(const std::string& key) { options_.linkKey = key; }

    const UploadBuffers& uploads() const { return uploads_; }

    // Other work that writes to the store (a record typed by hand) runs at
    // once, or, while an upload batch is being stored, after it in turn with
    // the packets that came meanwhile: nothing may write inside the batch's
    // transaction, which a failing batch rolls back.
    void runOutsideBatch(std::function<void()> work);

private:
    void handleRegistration(const std::string& sender, const std::string& text);
    void handleAdd(const std::string& sender, const LinkPacket& p, const LocalTime& now);
    void handleDel(const std::string& sender, const LinkPacket& p);
    void handleUploadAll(const std::string& sender, const LinkPacket& p);
    void handleUploadChanged(const std::string& sender, const LinkPacket& p);
    void sendReply(const std::string& sender, const Reply& r);
    void handlePacket(const std::string& sender, const std::string& bytes);
    void runDeferred();
    void clientLeftNow(const std::string& sender);

    LinkOptions options_;
    LinkTransport& transport_;
    LinkHost& host_;
    LinkStore& store_;
    LinkClock& clock_;
    DeviceRoster& roster_;
    UploadBuffers uploads_;
    // Events that came while a batch was being stored, in arrival order.
    struct Deferred {
        bool left = false;  // client left, else data arrived (or work)
        std::string sender;
        std::string bytes;
        std::function<void()> work;
    };
    bool inBatch_ = false;
    std::deque<Deferred> deferred_;
};

}  // namespace korvel::link
