#pragma once
// Reading the history database file directly, and a phone over real TCP.
#include <filesystem>
#include <string>
#include <vector>

#include "phone/PhoneConnection.h"

namespace korvel::e2e {

// One row of table tiaoma, as UTF-8.
struct DbRow {
    long long id = 0;
    std::string date, time, user, tiaoma, beizhu;
};
// Rows in id order; `ok` false when the file or the table cannot be read.
std::vector<DbRow> readRows(const std::filesystem::path& database, bool* ok = nullptr);
bool tableExists(const std::filesystem::path& database, const std::string& table);

// Today's date as "yyyyMMdd" (local time).
std::string today();

// A phone: each ask() sends one packet and returns the reply as UTF-8,
// "(no reply)" or "(closed)".
class TestPhone {
public:
    // `source`: the local address to connect from (127.0.0.x), so phones have
    // their own roster entries; empty: any.
    TestPhone(int port, std::string device = "Phone1", std::string key = "Kv7#q2Lx",
              const std::string& source = {});
    bool connected() const { return conn_.isOpen(); }

    std::string askText(const std::string& gbkText, int timeoutMs = 3000);
    std::string askBytes(const std::string& bytes, int timeoutMs = 3000);
    // Sends `bytes` at once and collects the replies until `expectBytes` have
    // come (several replies arrive joined), as UTF-8.
    std::string askBytesFor(const std::string& bytes, size_t expectBytes, int timeoutMs = 3000);
    // The wire form of a data packet of this phone.
    std::string dataPacket(const std::string& payloadUtf8,
                           const std::string& command = "add") const;
    std::string probe() { return askText("check_connect"); }
    std::string registerAs(long version = 62);
    // pass, count (payload's character count unless given), device, payload, command, progress.
    std::string data(const std::string& payloadUtf8, const std::string& command = "add",
                     const std::string& progress = "", long count = -1, int timeoutMs = 3000);
    bool waitClosed(int timeoutMs = 3000) { return conn_.waitClosed(timeoutMs); }
    const std::string& key() const { return key_; }

private:
    phone::PhoneConnection conn_;
    std::string device_;
    std::string key_;
};

}  // namespace korvel::e2e
