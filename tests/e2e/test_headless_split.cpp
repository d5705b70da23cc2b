// korvel --headless against phones whose packets TCP hands over in pieces:
// the pieces of one packet are joined, a packet that can never be right is
// still answered as it was, and a leftover beginning does not swallow the next
// packet.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "e2e/E2eSupport.h"
#include "e2e/HeadlessProcess.h"
#include "link/LinkCodec.h"
#include "phone/PhoneConnection.h"
#include "phone/PhonePackets.h"
#include "text/Gbk.h"

using namespace korvel::e2e;

namespace {

const std::string kKey = "Kv7#q2Lx";

std::string wire(const std::string& gbkText) { return korvel::link::encodePacket(gbkText, kKey); }

// The wire bytes of a data packet as the phone builds it (UTF-8 payload).
std::string dataWire(const std::string& payloadUtf8, const std::string& command = "add",
                     const std::optional<std::string>& progress = {},
                     const std::optional<long>& count = {}) {
    return wire(
        korvel::phone::dataText({kKey, "Phone1", {}}, payloadUtf8, command, progress, count));
}

// A phone that writes its bytes in pieces, some time apart.
class PiecePhone {
public:
    explicit PiecePhone(int port) { conn_.open("127.0.0.1", port, 3000); }

    // Writes each piece `pauseMs` after the one before.
    bool write(const std::vector<std::string>& pieces, int pauseMs) {
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            if (!conn_.sendBytes(pieces[i])) return false;
        }
        return true;
    }
    // Replies as UTF-8, read until `expectedUtf8` could have come in full.
    std::string replies(const std::string& expectedUtf8, int timeoutMs = 5000) {
        korvel::phone::Received r =
            conn_.receive(timeoutMs, korvel::text::utf8ToGbk(expectedUtf8).size());
        if (r.kind == korvel::phone::Received::Closed) return "(closed)";
        if (r.kind == korvel::phone::Received::NoReply) return "(no reply)";
        return korvel::text::gbkToUtf8(r.bytes);
    }
    std::string ask(const std::string& bytes, const std::string& expectedUtf8) {
        return write({bytes}, 0) ? replies(expectedUtf8) : "(closed)";
    }

private:
    korvel::phone::PhoneConnection conn_;
};

std::vector<std::string> cutAt(const std::string& bytes, size_t at) {
    return {bytes.substr(0, at), bytes.substr(at)};
}

class HeadlessSplit : public ::testing::Test {
protected:
    HeadlessProcess korvel;
    void SetUp() override { ASSERT_TRUE(korvel.start()) << korvel.err(); }
    std::vector<std::string> barcodes() {
        std::vector<std::string> out;
        for (const DbRow& r : readRows(korvel.database())) out.push_back(r.tiaoma);
        return out;
    }
};

}  // namespace

TEST_F(HeadlessSplit, AddInTwoWritesIsAnsweredAndStoredOnce) {
    struct Case {
        const char* name;
        std::string barcode;
        size_t (*cut)(const std::string& hex);  // hex digits in the first write
    };
    // The text is "Kv7#q2Lx$#$N$#$Phone1$#$payload$#$add", two digits a byte.
    const Case cases[] = {
        {"inside the key", "S1", [](const std::string&) -> size_t { return 6; }},
        {"inside a hex pair", "S2-6901234567890",
         [](const std::string& hex) -> size_t { return hex.size() / 2 | 1; }},
        {"right after a separator", "S3", [](const std::string&) -> size_t { return 2 * 11; }},
        {"inside a Chinese character", "条码S4",
         [](const std::string&) -> size_t {
             return 2 * (std::string("Kv7#q2Lx$#$4$#$Phone1$#$").size() + 1);
         }},
        {"inside the command", "S5",
         [](const std::string& hex) -> size_t { return hex.size() - 4; }},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string hex = dataWire(c.barcode);
        PiecePhone phone(korvel.port());
        ASSERT_TRUE(phone.write(cutAt(hex, c.cut(hex)), 50));
        EXPECT_EQ(phone.replies("success"), "success");
        expected.push_back(c.barcode);
    }
    EXPECT_EQ(barcodes(), expected);
}

TEST_F(HeadlessSplit, UploadChunkOfAMebibyteInSmallWritesIsStoredCompletely) {
    std::vector<std::string> expected;
    auto records = [&](size_t from, size_t bytes) {
        std::string chunk;
        for (size_t i = from; chunk.size() < bytes; ++i) {
            const std::string code = "U" + std::to_string(1000000 + i);
            chunk += (i ? "," : "") + std::string("('20250101','08:00:00','p','") + code + "','r')";
            expected.push_back(code);
        }
        return chunk;
    };
    const std::string big = records(0, size_t{1} << 20);
    const std::string last = records(expected.size(), 200);
    const std::string hex = dataWire(big, "upload_alldata", "1/2");
    std::vector<std::string> pieces;
    for (size_t at = 0; at < hex.size(); at += 64 * 1024)
        pieces.push_back(hex.substr(at, 64 * 1024));
    PiecePhone phone(korvel.port());
    ASSERT_TRUE(phone.write(pieces, 10));
    ASSERT_EQ(phone.replies("upload_alldata_continue"), "upload_alldata_continue");
    ASSERT_TRUE(phone.write({dataWire(last, "upload_alldata", "ov3r")}, 0));
    ASSERT_EQ(phone.replies("success_upload_alldata", 60000), "success_upload_alldata");
    const std::vector<std::string> stored = barcodes();
    ASSERT_EQ(stored.size(), expected.size());
    for (size_t i = 0; i < stored.size(); ++i) ASSERT_EQ(stored[i], expected[i]) << "row " << i;
}

TEST_F(HeadlessSplit, WrongCountIsStillAnsweredAsAMismatch) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"count larger than a closed payload", dataWire("abc", "add", {}, 99)},
        // Could still grow into its count: answered once the wait is over.
        {"count larger than the payload of the last field", wire(kKey + "$#$99$#$Phone1$#$abc")},
        {"count smaller than the payload", dataWire("abc", "add", {}, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PiecePhone phone(korvel.port());
        EXPECT_EQ(phone.ask(c.bytes, "不匹配"), "不匹配");
        // The link stays.
        EXPECT_EQ(phone.ask(wire("check_connect"), "loginin"), "loginin");
    }
    EXPECT_TRUE(barcodes().empty());
}

TEST_F(HeadlessSplit, ValidAddRightAfterAHeldFragmentIsAnswered) {
    struct Case {
        const char* name;
        std::string fragment;  // never completed
        std::string replies;   // to the fragment as it is, then to the add
        std::string barcode;
    };
    const Case cases[] = {
        {"only spaces", "   ", "success", "F1"},
        {"packet cut inside its device id", wire(kKey + "$#$13$#$Pho"), "success", "F2"},
        {"packet cut inside its payload", wire(kKey + "$#$13$#$Phone1$#$690"), "不匹配success",
         "F3"},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PiecePhone phone(korvel.port());
        ASSERT_TRUE(phone.write({c.fragment, dataWire(c.barcode)}, 50));
        EXPECT_EQ(phone.replies(c.replies), c.replies);
        expected.push_back(c.barcode);
    }
    EXPECT_EQ(barcodes(), expected);
}
