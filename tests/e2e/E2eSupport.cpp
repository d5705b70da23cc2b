#include "e2e/E2eSupport.h"

#include <sqlite3.h>

#include <ctime>
#include <optional>

#include "link/LinkCodec.h"
#include "phone/PhonePackets.h"
#include "text/Gbk.h"

namespace korvel::e2e {

std::vector<DbRow> readRows(const std::filesystem::path& database, bool* ok) {
    std::vector<DbRow> rows;
    if (ok) *ok = false;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT id,Date,time,user,tiaoma,beizhu FROM tiaoma ORDER BY id", -1,
                           &st, nullptr) == SQLITE_OK) {
        auto text = [&](int col) {
            const unsigned char* t = sqlite3_column_text(st, col);
            return t ? std::string(reinterpret_cast<const char*>(t),
                                   static_cast<size_t>(sqlite3_column_bytes(st, col)))
                     : std::string();
        };
        while (sqlite3_step(st) == SQLITE_ROW)
            rows.push_back(
                {sqlite3_column_int64(st, 0), text(1), text(2), text(3), text(4), text(5)});
        if (ok) *ok = true;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

bool tableExists(const std::filesystem::path& database, const std::string& table) {
    sqlite3* db = nullptr;
    bool found = false;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?", -1,
                               &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
            found = sqlite3_step(st) == SQLITE_ROW;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return found;
}

std::string today() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y%m%d", &tm);
    return buf;
}

TestPhone::TestPhone(int port, std::string device, std::string key, const std::string& source)
    : device_(std::move(device)), key_(std::move(key)) {
    conn_.open("127.0.0.1", port, 3000, source);
}

std::string TestPhone::askBytes(const std::string& bytes, int timeoutMs) {
    if (!conn_.isOpen() || !conn_.sendBytes(bytes)) return "(closed)";
    phone::Received r = conn_.receive(timeoutMs);
    if (r.kind == phone::Received::Closed) return "(closed)";
    if (r.kind == phone::Received::NoReply) return "(no reply)";
    return text::gbkToUtf8(r.bytes);
}

std::string TestPhone::askBytesFor(const std::string& bytes, size_t expectBytes, int timeoutMs) {
    if (!conn_.isOpen() || !conn_.sendBytes(bytes)) return "(closed)";
    phone::Received r = conn_.receive(timeoutMs, expectBytes);
    if (r.kind == phone::Received::Closed) return "(closed)";
    if (r.kind == phone::Received::NoReply) return "(no reply)";
    return text::gbkToUtf8(r.bytes);
}

std::string TestPhone::dataPacket(const std::string& payloadUtf8,
                                  const std::string& command) const {
    return link::encodePacket(phone::dataText({key_, device_, {}}, payloadUtf8, command, {}, {}),
                              key_);
}

std::string TestPhone::askText(const std::string& gbkText, int timeoutMs) {
    return askBytes(link::encodePacket(gbkText, key_), timeoutMs);
}

std::string TestPhone::registerAs(long version) {
    return askText(phone::registrationText(device_, version));
}

std::string TestPhone::data(const std::string& payloadUtf8, const std::string& command,
                            const std::string& progress, long count, int timeoutMs) {
    std::optional<std::string> p;
    if (!progress.empty()) p = progress;
    std::optional<long> c;
    if (count >= 0) c = count;
    return askText(phone::dataText({key_, device_, {}}, payloadUtf8, command, p, c), timeoutMs);
}

}  // namespace korvel::e2e
