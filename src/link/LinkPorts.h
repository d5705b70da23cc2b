#pragma once
// The seams through which the link handler reaches the outside. The window,
// the headless receiver and the tests each implement them. All text is GBK.
#include <string>

namespace korvel::link {

// Local wall-clock time, read once per packet.
struct LocalTime {
    int year = 1970;
    int month = 1;  // 1-12
    int day = 1;    // 1-31
    int hour = 0;   // 0-23
    int minute = 0;
    int second = 0;
};

class LinkClock {
public:
    virtual ~LinkClock() = default;
    virtual LocalTime now() = 0;
};

// The computer's local time.
class SystemClock final : public LinkClock {
public:
    LocalTime now() override;
};

// The server component as the handler sees it. Addresses are "a.b.c.d:port".
// Neither call may block: a reply the peer does not take within `waitSeconds`
// is dropped; an unknown address is ignored.
class LinkTransport {
public:
    virtual ~LinkTransport() = default;
    virtual void send(const std::string& address, const std::string& bytes, int waitSeconds) = 0;
    virtual void disconnect(const std::string& address) = 0;
};

// The history database operations the handler needs (the window and the
// headless receiver pass HistoryStore through HistoryStoreLink).
class LinkStore {
public:
    virtual ~LinkStore() = default;
    // Stores one record; `barcode` comes back cleaned of the input placeholder.
    virtual bool insertRecord(const std::string& date, const std::string& time,
                              const std::string& user, std::string& barcode,
                              const std::string& remark) = 0;
    // True when the delete statement ran (also when it matched nothing).
    virtual bool deleteNewestMatching(const std::string& deviceId, const std::string& barcode) = 0;
    // True when records were added; the store reports its own failures.
    virtual bool insertUploadBatch(const std::string& batchText, const std::string& deviceId) = 0;
    // True when the statements ran.
    virtual bool executeChangeStatements(const std::string& sql) = 0;
};

// A phone's registration as the device-name editor records it.
struct DeviceConnection {
    std::string address;         // sender address
    std::string deviceId;        // lower-cased
    std::string displayName;     // nickname, or the device id
    std::string connectionTime;  // "yyyy/M/d" directly followed by "hh:mm:ss" (12-hour)
};

// What the handler reports and the services it uses from the program around
// it (the receiver, or a test). Calls come on the receiver's thread.
class LinkHost {
public:
    virtual ~LinkHost() = default;
    // A stored or deleted barcode's history line, ending with CR LF.
    virtual void historyLine(const std::string& line) = 0;
    // The phones connected changed; `summary` describes them.
    virtual void connectionsChanged(const std::string& summary) = 0;
    // The state of a phone's upload or change fetch ("" when there is none).
    virtual void uploadStatus(const std::string& text) = 0;
    // Records were added or changed in bulk (an upload or a phone's changes).
    virtual void historyChanged() = 0;
    // A phone registered, with its address, id, display name and time.
    virtual void deviceRegistered(const DeviceConnection& connection) = 0;
    // A rostered phone left.
    virtual void deviceLeft(const std::string& address) = 0;
    // The barcode just received, for the desktop's clipboard.
    virtual void setClipboard(const std::string& text) = 0;
    // Types a stored barcode of the device when delivery is on; does nothing otherwise.
    virtual void deliver(const std::string& deviceId, const std::string& barcode) = 0;
    // The device's nickname, or the device id itself when it has none.
    virtual std::string displayName(const std::string& deviceId) = 0;
    // Whether the device may delete or change stored records (only known
    // devices may, while the user accepts known devices only).
    virtual bool mayChangeHistory(const std::string& /*deviceId*/) { return true; }
};

}  // namespace korvel::link
