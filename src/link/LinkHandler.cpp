#include "link/LinkHandler.h"

#include "link/LinkCodec.h"
#include "link/TimeTexts.h"
#include "text/HalfWidth.h"

namespace korvel::link {

namespace {
const std::string kCrLf = "\r\n";
const std::string kComma = ", ";
}  // namespace

LinkHandler::LinkHandler(LinkOptions options, LinkTransport& transport, LinkHost& host,
                         LinkStore& store, LinkClock& clock, DeviceRoster& roster)
    : options_(std::move(options)),
      transport_(transport),
      host_(host),
      store_(store),
      clock_(clock),
      roster_(roster),
      uploads_(options_.uploadCap) {}

void LinkHandler::sendReply(const std::string& sender, const Reply& r) {
    transport_.send(sender, r.text, r.waitSeconds);
}

void LinkHandler::onClientConnected(const std::string&) {}

void LinkHandler::onClientLeft(const std::string& sender) {
    if (inBatch_) {
        deferred_.push_back({true, sender, {}, {}});
        return;
    }
    clientLeftNow(sender);
}

void LinkHandler::clientLeftNow(const std::string& sender) {
    uploads_.drop(sender);
    if (!roster_.clientLeft(sender)) return;
    host_.connectionsChanged(roster_.summary());
    host_.deviceLeft(sender);
}

void LinkHandler::onDataArrived(const std::string& sender, const std::string& bytes) {
    if (inBatch_) {
        deferred_.push_back({false, sender, bytes, {}});
        return;
    }
    handlePacket(sender, bytes);
}

void LinkHandler::runOutsideBatch(std::function<void()> work) {
    if (!inBatch_) {
        work();
        return;
    }
    Deferred d;
    d.work = std::move(work);
    deferred_.push_back(std::move(d));
}

// Events only arrive in the middle of a batch, so after it they are taken in
// their order; a batch started by one of them defers what comes meanwhile.
void LinkHandler::runDeferred() {
    while (!deferred_.empty() && !inBatch_) {
        Deferred d = std::move(deferred_.front());
        deferred_.pop_front();
        if (d.work) {
            d.work();
        } else if (d.left) {
            clientLeftNow(d.sender);
        } else {
            handlePacket(d.sender, d.bytes);
        }
    }
}

void LinkHandler::handlePacket(const std::string& sender, const std::string& bytes) {
    const std::string text = decodePacket(bytes, options_.linkKey);
    if (sender.size() <= 7) return;
    if (text == kProbe) {
        sendReply(sender, reply::loginIn());
        return;
    }
    if (text == " ") return;
    if (text.find(kRegistrationMarker) != std::string::npos) {
        handleRegistration(sender, text);
        return;
    }
    if (text.find(kSeparator) == std::string::npos) {
        transport_.disconnect(sender);
        return;
    }
    std::optional<LinkPacket> packet = parseLinkPacket(text);
    if (!packet) return;
    LinkPacket& p = *packet;
    if (p.pass != options_.linkKey) {
        sendReply(sender, reply::wrongKey());
        transport_.disconnect(sender);
        return;
    }
    if (!isAcceptableDeviceId(p.device)) return;  // malformed: nothing stored, no reply
    host_.uploadStatus(std::string());
    p.payload = text::foldHalfWidth(p.payload);
    if (p.count != text::charCount(p.payload)) {
        sendReply(sender, reply::countMismatch());
        return;
    }
    // One reading gives both the date and the time, so a record made at
    // midnight cannot carry the old day with the new time.
    const LocalTime now = clock_.now();
    if (p.command == command::kDel) {
        handleDel(sender, p);
    } else if (p.command == command::kUploadAll) {
        handleUploadAll(sender, p);
    } else if (p.command == command::kUploadChanged) {
        handleUploadChanged(sender, p);
    } else if (p.command == command::kAdd) {
        handleAdd(sender, p, now);
    }
}

void LinkHandler::handleRegistration(const std::string& sender, const std::string& text) {
    Registration r = parseRegistration(text);
    // A malformed id is not answered: it would be kept in the roster, the
    // device-name map and the editor.
    if (r.device && !isAcceptableDeviceId(*r.device)) return;
    sendReply(sender, reply::loginIn());
    if (!r.device) return;
    DeviceConnection c;
    c.address = sender;
    c.deviceId = *r.device;
    c.displayName = host_.displayName(c.deviceId);
    c.connectionTime = connectionTime(clock_.now());
    host_.deviceRegistered(c);
    roster_.addPhone(sender, r.version);
    host_.connectionsChanged(roster_.summary());
}

void LinkHandler::handleAdd(const std::string& sender, const LinkPacket& p, const LocalTime& now) {
    const std::string date = recordDate(now);
    const std::string time = recordTime(now);
    std::string barcode = p.payload;
    if (!store_.insertRecord(date, time, p.device, barcode, std::string())) {
        host_.historyLine(barcode + texts::saveFailed() + kCrLf);
        return;
    }
    host_.setClipboard(barcode);
    if (options_.showSourceDevice) {
        host_.historyLine(date + kComma + time + kComma + host_.displayName(p.device) + kComma +
                          barcode + kCrLf);
    } else {
        host_.historyLine(date + kComma + time + kComma + barcode + kCrLf);
    }
    host_.deliver(p.device, barcode);
    sendReply(sender, reply::success());
}

void LinkHandler::handleDel(const std::string& sender, const LinkPacket& p) {
    if (!host_.mayChangeHistory(p.device)) {
        sendReply(sender, reply::failDel());
        return;
    }
    if (store_.deleteNewestMatching(p.device, p.payload)) {
        host_.historyLine(host_.displayName(p.device) + texts::deletedMark() + p.payload + kCrLf);
        sendReply(sender, reply::successDel());
    } else {
        sendReply(sender, reply::failDel());
    }
}

void LinkHandler::handleUploadAll(const std::string& sender, const LinkPacket& p) {
    if (p.payload == kLastMarker) {
        sendReply(sender, reply::uploadChanged());
        return;
    }
    if (p.fieldCount < 6) return;
    const bool abandoned = uploads_.append(sender, p.payload) == UploadBuffers::Append::Abandoned;
    if (p.progress != kLastMarker) {
        host_.uploadStatus(abandoned ? texts::uploadTooLarge()
                                     : texts::fetchingRecords() + p.device + texts::fetchingTail() +
                                           p.progress);
        // An abandoned upload still runs to its end, so the phone is not left
        // waiting; its records are thrown away.
        sendReply(sender, reply::uploadContinue());
        return;
    }
    UploadBuffers::Finished upload = uploads_.finish(sender);
    if (upload.abandoned) {
        host_.uploadStatus(texts::uploadTooLarge());
        return;
    }
    inBatch_ = true;
    const bool stored = store_.insertUploadBatch(upload.text, p.device);
    inBatch_ = false;
    if (stored) {
        host_.uploadStatus(texts::fetchDone());
        sendReply(sender, reply::uploadDone());
        host_.historyChanged();
    }
    runDeferred();
}

void LinkHandler::handleUploadChanged(const std::string& sender, const LinkPacket& p) {
    if (p.payload == kLastMarker) return;
    if (p.fieldCount < 6) return;
    if (!host_.mayChangeHistory(p.device)) return;  // not run, not answered
    if (p.progress != kLastMarker) {
        host_.uploadStatus(texts::fetchingChanges() + p.device + texts::fetchingTail());
        if (store_.executeChangeStatements(p.payload)) sendReply(sender, reply::uploadChanged());
        return;
    }
    host_.uploadStatus(texts::fetchDone());
    host_.historyChanged();
}

}  // namespace korvel::link
