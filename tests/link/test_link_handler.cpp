// The handler against recording fakes of its seams: every branch of a data
// arrival, the upload buffers and the connected/left events.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "link/LinkCodec.h"
#include "link/LinkHandler.h"
#include "text/HalfWidth.h"

using namespace korvel::link;

namespace {

const std::string kKey = "Kv7#q2Lx";
const std::string kPhone = "192.168.1.20:50000";

struct Sent {
    std::string address, text;
    int wait;
};

// Effects of every fake in the order they happened, where a test needs the order.
std::vector<std::string>* gTrace = nullptr;
void trace(const std::string& event) {
    if (gTrace) gTrace->push_back(event);
}

struct FakeTransport : LinkTransport {
    std::vector<Sent> sent;
    std::vector<std::string> disconnected;
    void send(const std::string& a, const std::string& t, int w) override {
        trace("send " + t);
        sent.push_back({a, t, w});
    }
    void disconnect(const std::string& a) override { disconnected.push_back(a); }
};

struct FakeHost : LinkHost {
    std::vector<std::string> history;
    std::map<int, std::vector<std::string>> status;
    std::vector<std::string> clipboard, delivered, deliveredFrom, left;
    std::vector<DeviceConnection> devices;
    std::map<std::string, std::string> nicknames;
    int reloads = 0;

    void historyLine(const std::string& l) override {
        trace("history");
        history.push_back(l);
    }
    void connectionsChanged(const std::string& t) override { status[0].push_back(t); }
    void uploadStatus(const std::string& t) override { status[1].push_back(t); }
    void setClipboard(const std::string& t) override {
        trace("clipboard " + t);
        clipboard.push_back(t);
    }
    void deliver(const std::string& device, const std::string& b) override {
        trace("deliver " + b);
        delivered.push_back(b);
        deliveredFrom.push_back(device);
    }
    std::string displayName(const std::string& id) override {
        auto it = nicknames.find(id);
        return it == nicknames.end() ? id : it->second;
    }
    void deviceRegistered(const DeviceConnection& c) override { devices.push_back(c); }
    void deviceLeft(const std::string& a) override { left.push_back(a); }
    void historyChanged() override { ++reloads; }
};

struct Row {
    std::string date, time, user, barcode;
};

// Keeps rows in memory; each operation can be made to fail.
struct FakeStore : LinkStore {
    std::vector<Row> rows;
    std::vector<std::pair<std::string, std::string>> batches, deletes;
    std::vector<std::string> changes;
    bool failInsert = false, failDelete = false, failBatch = false, failChange = false;
    std::function<void()> duringBatch;  // what the UI's event pass runs between rows
    std::vector<std::string> log;       // "insert ..." / "batch" in call order

    bool insertRecord(const std::string& d, const std::string& t, const std::string& u,
                      std::string& b, const std::string&) override {
        if (failInsert) return false;
        trace("insert " + b);
        log.push_back("insert " + b);
        rows.push_back({d, t, u, b});
        return true;
    }
    bool deleteNewestMatching(const std::string& id, const std::string& b) override {
        deletes.push_back({id, b});
        return !failDelete;
    }
    bool insertUploadBatch(const std::string& text, const std::string& id) override {
        batches.push_back({text, id});
        log.push_back("batch begin");
        // Runs once: a batch started by the pass itself finds nothing to run.
        auto pass = std::move(duringBatch);
        duringBatch = nullptr;
        if (pass) pass();
        log.push_back("batch end");
        return !failBatch;
    }
    bool executeChangeStatements(const std::string& sql) override {
        changes.push_back(sql);
        return !failChange;
    }
};

struct FixedClock : LinkClock {
    LocalTime t{2026, 3, 7, 14, 5, 9};
    LocalTime now() override { return t; }
};

class LinkHandlerTest : public ::testing::Test {
protected:
    FakeTransport transport;
    FakeHost host;
    FakeStore store;
    FixedClock clock;
    DeviceRoster roster;
    LinkHandler handler{LinkOptions{kKey, true, 64}, transport, host, store, clock, roster};

    void TearDown() override { gTrace = nullptr; }

    void sendText(const std::string& gbkText, const std::string& from = kPhone) {
        handler.onDataArrived(from, encodePacket(gbkText, kKey));
    }
    // pass, count, device, payload, command, progress joined by "$#$"; the
    // count is the payload's character count unless given.
    void sendData(const std::string& payload, const std::string& cmd = "add",
                  const std::string& progress = "", const std::string& from = kPhone,
                  std::optional<int> count = std::nullopt, const std::string& device = "Phone1") {
        std::string c =
            count ? std::to_string(*count)
                  : std::to_string(korvel::text::charCount(korvel::text::foldHalfWidth(payload)));
        std::string t = kKey + "$#$" + c + "$#$" + device + "$#$" + payload + "$#$" + cmd;
        if (!progress.empty()) t += "$#$" + progress;
        sendText(t, from);
    }
    std::vector<std::string> replies() const {
        std::vector<std::string> out;
        for (const Sent& s : transport.sent) out.push_back(s.text);
        return out;
    }
};

using Replies = std::vector<std::string>;

}  // namespace

TEST_F(LinkHandlerTest, PacketShapesInOrder) {
    struct Case {
        const char* name;
        std::string received;  // raw bytes as they arrive
        std::string sender;
        Replies replies;
        bool disconnected;
    };
    auto enc = [](const std::string& t) { return encodePacket(t, kKey); };
    const Case cases[] = {
        {"short sender address is ignored", enc("check_connect"), "1.2.3.4", {}, false},
        {"probe", enc("check_connect"), kPhone, {"loginin"}, false},
        {"idle", enc(" "), kPhone, {}, false},
        {"probe with more text is no probe", enc("check_connectX"), kPhone, {}, true},
        {"empty arrival is closed", "", kPhone, {}, true},
        {"hex of nothing readable is closed", "zzzz", kPhone, {}, true},
        {"three fields stay without reply", enc(kKey + "$#$3$#$dev"), kPhone, {}, false},
        {"wrong key", enc("Kv7#q2LX$#$3$#$dev$#$abc"), kPhone, {gbk("密码错误")}, true},
        {"count mismatch", enc(kKey + "$#$4$#$dev$#$abc"), kPhone, {gbk("不匹配")}, false},
        {"four fields are an add", enc(kKey + "$#$3$#$dev$#$abc"), kPhone, {"success"}, false},
        {"trailing separator is still an add",
         enc(kKey + "$#$3$#$dev$#$abc$#$"),
         kPhone,
         {"success"},
         false},
        {"unknown command does nothing", enc(kKey + "$#$3$#$dev$#$abc$#$zap"), kPhone, {}, false},
        {"registration without device id", enc("check_connect$#$"), kPhone, {"loginin"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        transport.sent.clear();
        transport.disconnected.clear();
        handler.onDataArrived(c.sender, c.received);
        EXPECT_EQ(replies(), c.replies);
        for (const Sent& s : transport.sent) {
            EXPECT_EQ(s.address, c.sender);
            EXPECT_EQ(s.wait, 1);
        }
        EXPECT_EQ(transport.disconnected.size(), c.disconnected ? 1u : 0u);
    }
    EXPECT_EQ(store.rows.size(), 2u);  // the two adds only
    EXPECT_TRUE(roster.empty());
}

TEST_F(LinkHandlerTest, AddStoresShowsCopiesDeliversAndAnswers) {
    std::vector<std::string> order;
    gTrace = &order;
    host.nicknames["phone1"] = gbk("仓库");
    // "６９０ＡＢＣ" in full-width forms, six characters.
    sendData("\xA3\xB6\xA3\xB9\xA3\xB0\xA3\xC1\xA3\xC2\xA3\xC3", "add", "", kPhone, 6);
    ASSERT_EQ(store.rows.size(), 1u);
    EXPECT_EQ(store.rows[0].barcode, "690ABC");
    EXPECT_EQ(store.rows[0].user, "phone1");
    EXPECT_EQ(store.rows[0].date, "20260307");
    EXPECT_EQ(store.rows[0].time, "14:05:09");
    EXPECT_EQ(host.history, Replies{"20260307, 14:05:09, " + gbk("仓库") + ", 690ABC\r\n"});
    EXPECT_EQ(host.clipboard, Replies{"690ABC"});
    EXPECT_EQ(host.delivered, Replies{"690ABC"});
    EXPECT_EQ(host.deliveredFrom, Replies{"phone1"});  // whether it may type is the device's
    EXPECT_EQ(replies(), Replies{"success"});
    // Clearing part 1 of the status bar is the first effect of a good packet.
    EXPECT_EQ(host.status[1], Replies{""});
    // The paste needs the clipboard set before delivery; the phone hears last.
    EXPECT_EQ(order, (Replies{"insert 690ABC", "clipboard 690ABC", "history", "deliver 690ABC",
                              "send success"}));

    handler.setShowSourceDevice(false);
    sendData("6901234567890");
    EXPECT_EQ(host.history.back(), "20260307, 14:05:09, 6901234567890\r\n");
}

TEST_F(LinkHandlerTest, CountIsOfCharactersNotBytes) {
    const std::string payload = gbk("中文") + "a";
    sendData(payload, "add", "", kPhone, 5);
    EXPECT_EQ(replies(), Replies{gbk("不匹配")});
    EXPECT_TRUE(store.rows.empty());
    sendData(payload, "add", "", kPhone, 3);
    EXPECT_EQ(replies().back(), "success");
    // An empty payload with count 0 passes; fields 5 and 6 keep their places.
    sendData("", "upload_alldata", "1/1", kPhone, 0);
    EXPECT_EQ(replies().back(), "upload_alldata_continue");
}

TEST_F(LinkHandlerTest, FailedSaveShowsItsLineAndStaysSilent) {
    store.failInsert = true;
    sendData("123");
    EXPECT_EQ(host.history, Replies{"123" + gbk("扫描成功但电脑上保存失败") + "\r\n"});
    EXPECT_TRUE(replies().empty());
    EXPECT_TRUE(host.delivered.empty());
    EXPECT_TRUE(host.clipboard.empty());
}

TEST_F(LinkHandlerTest, DeleteAnswersByWhetherTheStatementRan) {
    sendData("6901", "del");
    EXPECT_EQ(store.deletes,
              (std::vector<std::pair<std::string, std::string>>{{"phone1", "6901"}}));
    EXPECT_EQ(host.history, Replies{"phone1" + gbk(", （删除记录：）") + "6901\r\n"});
    EXPECT_EQ(replies(), Replies{"success_del"});
    store.failDelete = true;
    sendData("6901", "del");
    EXPECT_EQ(replies().back(), "fail_del");
    EXPECT_EQ(host.history.size(), 1u);
}

TEST_F(LinkHandlerTest, UploadInChunks) {
    sendData("('a')", "upload_alldata", "1/3");
    sendData(",('b')", "upload_alldata", "2/3");
    sendData(",('c')", "upload_alldata", "ov3r");
    EXPECT_EQ(replies(), (Replies{"upload_alldata_continue", "upload_alldata_continue",
                                  "success_upload_alldata"}));
    for (const Sent& s : transport.sent) EXPECT_EQ(s.wait, 5);
    ASSERT_EQ(store.batches.size(), 1u);
    EXPECT_EQ(store.batches[0].first, "('a'),('b'),('c')");
    EXPECT_EQ(store.batches[0].second, "phone1");
    EXPECT_EQ(host.status[1],
              (Replies{"", gbk("正在获取记录(phone1)：1/3"), "", gbk("正在获取记录(phone1)：2/3"),
                       "", gbk("获取设备记录完毕")}));
    EXPECT_EQ(host.reloads, 1);
}

TEST_F(LinkHandlerTest, InterleavedUploadsKeepTheirOwnRecords) {
    const std::string other = "192.168.1.21:50001";
    sendData("(1)", "upload_alldata", "1/2", kPhone);
    sendData("(x)", "upload_alldata", "1/2", other);
    sendData(",(2)", "upload_alldata", "ov3r", kPhone);
    sendData(",(y)", "upload_alldata", "ov3r", other);
    ASSERT_EQ(store.batches.size(), 2u);
    EXPECT_EQ(store.batches[0].first, "(1),(2)");
    EXPECT_EQ(store.batches[1].first, "(x),(y)");
}

TEST_F(LinkHandlerTest, SenderThatLeavesDropsItsUpload) {
    sendData("(1)", "upload_alldata", "1/2");
    handler.onClientLeft(kPhone);
    sendData("(9)", "upload_alldata", "ov3r");
    ASSERT_EQ(store.batches.size(), 1u);
    EXPECT_EQ(store.batches[0].first, "(9)");
}

TEST_F(LinkHandlerTest, OversizedUploadIsAbandonedToItsEnd) {
    // The fixture's cap is 64 bytes.
    const std::string chunk(40, 'r');
    sendData(chunk, "upload_alldata", "1/3");
    sendData(chunk, "upload_alldata", "2/3");
    sendData("r", "upload_alldata", "ov3r");
    EXPECT_TRUE(store.batches.empty());
    EXPECT_EQ(replies(), (Replies{"upload_alldata_continue", "upload_alldata_continue"}));
    EXPECT_EQ(host.status[1].back(), gbk("上传数据过大，已放弃"));
    EXPECT_EQ(handler.uploads().bufferedBytes(kPhone), 0u);
    // The next upload of the same phone starts afresh.
    sendData("(ok)", "upload_alldata", "ov3r");
    ASSERT_EQ(store.batches.size(), 1u);
    EXPECT_EQ(store.batches[0].first, "(ok)");
}

TEST_F(LinkHandlerTest, UploadMarkersAndShortUploadPackets) {
    sendData("ov3r", "upload_alldata");  // 5 fields: the marker needs no progress
    EXPECT_EQ(replies(), Replies{"upload_changed"});
    sendData("(1)", "upload_alldata");  // 5 fields: the rest is ignored
    sendData("update x", "upload_changed");
    EXPECT_EQ(replies().size(), 1u);
    EXPECT_TRUE(store.changes.empty());
    EXPECT_EQ(handler.uploads().bufferedBytes(kPhone), 0u);
}

TEST_F(LinkHandlerTest, UploadChanged) {
    sendData("UPDATE tiaoma SET beizhu='x'", "upload_changed", "1/2");
    EXPECT_EQ(store.changes, Replies{"UPDATE tiaoma SET beizhu='x'"});
    EXPECT_EQ(replies(), Replies{"upload_changed"});
    EXPECT_EQ(host.status[1].back(), gbk("正在获取修改记录(phone1)："));
    store.failChange = true;
    sendData("DROP TABLE tiaoma", "upload_changed", "2/2");
    EXPECT_EQ(replies().size(), 1u);
    sendData("DELETE FROM tiaoma", "upload_changed", "ov3r");  // the last packet is not run
    EXPECT_EQ(host.status[1].back(), gbk("获取设备记录完毕"));
    EXPECT_EQ(host.reloads, 1);
    sendData("ov3r", "upload_changed", "1/1");
    EXPECT_EQ(store.changes.size(), 2u);
    EXPECT_EQ(replies().size(), 1u);
}

TEST_F(LinkHandlerTest, RegistrationRostersAndRecordsTheDevice) {
    clock.t = {2026, 3, 7, 0, 5, 9};
    handler.onClientConnected(kPhone);
    sendText("check_connect$#$ABC123$#$62", kPhone);
    EXPECT_EQ(replies(), Replies{"loginin"});
    ASSERT_EQ(host.devices.size(), 1u);
    EXPECT_EQ(host.devices[0].address, kPhone);
    EXPECT_EQ(host.devices[0].deviceId, "abc123");
    EXPECT_EQ(host.devices[0].displayName, "abc123");
    EXPECT_EQ(host.devices[0].connectionTime, "2026/3/712:05:09");
    ASSERT_EQ(roster.size(), 1u);
    EXPECT_EQ(roster.entries()[0].version, 62);
    EXPECT_EQ(host.status[0], Replies{gbk("已连接1台设备")});

    clock.t.hour = 13;
    sendText("check_connect$#$other", "192.168.1.30:1");
    EXPECT_EQ(host.devices.back().connectionTime, "2026/3/701:05:09");
    EXPECT_EQ(roster.entries()[1].version, 0);

    handler.onClientLeft("192.168.1.99:1");  // never registered: nothing changes
    EXPECT_EQ(host.status[0].size(), 2u);
    handler.onClientLeft(kPhone);
    EXPECT_EQ(host.status[0].back(), gbk("已连接1台设备"));
    EXPECT_EQ(host.left, Replies{kPhone});
}

TEST_F(LinkHandlerTest, PacketsDuringABatchWaitUntilItIsStored) {
    const std::string other = "192.168.1.21:50001";
    const std::string third = "192.168.1.22:50002";
    sendText("check_connect$#$p3$#$62", third);
    transport.sent.clear();
    store.duringBatch = [&] {
        sendData("111", "add", "", other);
        sendData("(x)", "upload_alldata", "1/2", third);
        handler.onClientLeft(third);
        sendData("222", "add", "", other);
    };
    store.failBatch = true;
    sendData("(1)", "upload_alldata", "ov3r");
    // Nothing ran inside the batch: a rollback of it cannot take the adds along.
    EXPECT_EQ(store.log, (Replies{"batch begin", "batch end", "insert 111", "insert 222"}));
    EXPECT_EQ(replies(), (Replies{"success", "upload_alldata_continue", "success"}));
    // The leave came after the chunk: its buffer and roster entry are gone.
    EXPECT_EQ(handler.uploads().bufferedBytes(third), 0u);
    EXPECT_TRUE(roster.empty());
}
