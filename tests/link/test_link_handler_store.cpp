// The handler on a real history database in a temporary folder: what a phone
// sends ends up in table tiaoma exactly once, and refused SQL changes nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "link/HistoryStoreLink.h"
#include "link/LinkCodec.h"
#include "link/LinkHandler.h"
#include "store/HistoryStore.h"
#include "store/SqliteDatabase.h"
#include "support/TempFolder.h"
#include "text/HalfWidth.h"

using namespace korvel;
using namespace korvel::link;

namespace {

const std::string kKey = "Kv7#q2Lx";
const std::string kPhone = "10.1.1.5:40000";

struct Replies : LinkTransport {
    std::vector<std::string> sent;
    void send(const std::string&, const std::string& t, int) override { sent.push_back(t); }
    void disconnect(const std::string&) override {}
};

struct QuietHost : LinkHost {
    std::vector<std::string> history;
    void historyLine(const std::string& l) override { history.push_back(l); }
    void connectionsChanged(const std::string&) override {}
    void uploadStatus(const std::string&) override {}
    void setClipboard(const std::string&) override {}
    void deliver(const std::string&, const std::string&) override {}
    std::string displayName(const std::string& id) override { return id; }
    void deviceRegistered(const DeviceConnection&) override {}
    void deviceLeft(const std::string&) override {}
    void historyChanged() override {}
};

struct Midnight : LinkClock {
    LocalTime now() override { return {2026, 12, 31, 23, 59, 59}; }
};

class HandlerOnRealStore : public ::testing::Test {
protected:
    void SetUp() override {
        folder = temp.path();
        ASSERT_TRUE(history.openOrCreate(folder));
    }
    void TearDown() override { db.close(); }
    void send(const std::string& payload, const std::string& cmd,
              const std::string& progress = "") {
        std::string count = std::to_string(text::charCount(text::foldHalfWidth(payload)));
        std::string t = kKey + "$#$" + count + "$#$Dev9$#$" + payload + "$#$" + cmd;
        if (!progress.empty()) t += "$#$" + progress;
        handler.onDataArrived(kPhone, encodePacket(t, kKey));
    }
    std::vector<std::vector<std::string>> rows() {
        std::vector<std::vector<std::string>> out;
        store::SqliteCursor c =
            db.query("SELECT Date,time,user,tiaoma,beizhu FROM tiaoma ORDER BY id");
        while (c.step())
            out.push_back({c.columnText(0), c.columnText(1), c.columnText(2), c.columnText(3),
                           c.columnText(4)});
        return out;
    }

    testsupport::TempFolder temp{"korvel-link-store"};
    std::filesystem::path folder;
    store::SqliteDatabase db;
    store::HistoryStore history{db};
    HistoryStoreLink storeLink{history};
    Replies transport;
    QuietHost host;
    Midnight clock;
    DeviceRoster roster;
    LinkHandler handler{LinkOptions{kKey, true}, transport, host, storeLink, clock, roster};
};

}  // namespace

TEST_F(HandlerOnRealStore, AddDeleteUploadAndChanges) {
    send("A'1", "add");
    send("A'1", "add");
    send(gbk("输入条码点击搜索或添加") + "B2", "add");  // the input placeholder is cleaned off
    send("A'1", "del");
    send("('20250101','08:00:00','x','U1','r'),", "upload_alldata", "1/2");
    send("('20250101','08:00:01','x','U2','')", "upload_alldata", "ov3r");
    send("UPDATE tiaoma SET beizhu='z' WHERE tiaoma='U2'", "upload_changed", "1/1");
    send("DROP TABLE tiaoma", "upload_changed", "1/1");
    EXPECT_EQ(transport.sent,
              (std::vector<std::string>{"success", "success", "success", "success_del",
                                        "upload_alldata_continue", "success_upload_alldata",
                                        "upload_changed"}));
    EXPECT_EQ(rows(), (std::vector<std::vector<std::string>>{
                          {"20261231", "23:59:59", "dev9", "A'1", ""},
                          {"20261231", "23:59:59", "dev9", "B2", ""},
                          {"20250101", "08:00:00", "x", "U1", "r"},
                          {"20250101", "08:00:01", "x", "U2", "z"},
                      }));
    EXPECT_EQ(host.history[2], "20261231, 23:59:59, dev9, B2\r\n");
}
