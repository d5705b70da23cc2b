// korvel --headless killed with SIGKILL in the middle of its work: the
// history file must stay sound, a bulk upload must be all there or not at
// all, and every add the phone saw answered "success" must be stored.
// KORVEL_KILL_ROUNDS sets how many kills each test makes (default 3).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <random>
#include <set>
#include <thread>

#include "e2e/E2eSupport.h"
#include "e2e/HeadlessProcess.h"

using namespace korvel::e2e;

namespace {

int rounds() {
    const char* text = std::getenv("KORVEL_KILL_ROUNDS");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 3;
}

struct AfterCrash {
    std::string integrity;  // "ok" when sound
    std::vector<std::string> barcodes;
};

// Opens the file as the next start would (read-write, so SQLite recovers the
// log), checks it and reads the barcodes in id order.
AfterCrash inspect(const std::filesystem::path& file) {
    AfterCrash result;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        result.integrity = std::string("open: ") + sqlite3_errmsg(db);
        sqlite3_close(db);
        return result;
    }
    auto each = [&](const char* sql, auto&& onRow) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            result.integrity = std::string("prepare: ") + sqlite3_errmsg(db);
            return;
        }
        while (sqlite3_step(st) == SQLITE_ROW)
            onRow(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    };
    each("PRAGMA integrity_check", [&](const char* t) { result.integrity += t ? t : "<null>"; });
    each("select tiaoma from tiaoma order by id",
         [&](const char* t) { result.barcodes.emplace_back(t ? t : ""); });
    sqlite3_close(db);
    return result;
}

std::string uploadRecord(int i) {
    return std::string(i ? "," : "") + "('20250101','08:00:00','up','U" + std::to_string(i) +
           "','')";
}

}  // namespace

TEST(HeadlessCrash, KilledInTheMiddleOfABulkUploadKeepsAllOrNothing) {
    constexpr int kRecords = 30'000;
    constexpr int kPerChunk = 250;  // a chunk fits one read on loopback
    std::mt19937 gen(11);
    for (int round = 0; round < rounds(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        HeadlessProcess korvel;
        ASSERT_TRUE(korvel.start()) << korvel.err();
        TestPhone phone(korvel.port(), "Uploader");
        ASSERT_EQ(phone.data("before", "add"), "success");
        const int chunks = kRecords / kPerChunk;
        for (int c = 0; c < chunks - 1; ++c) {
            std::string chunk;
            for (int i = c * kPerChunk; i < (c + 1) * kPerChunk; ++i) chunk += uploadRecord(i);
            ASSERT_EQ(phone.data(chunk, "upload_alldata",
                                 std::to_string(c + 1) + "/" + std::to_string(chunks)),
                      "upload_alldata_continue");
        }
        std::string last;
        for (int i = (chunks - 1) * kPerChunk; i < kRecords; ++i) last += uploadRecord(i);
        std::thread finalChunk([&] { phone.data(last, "upload_alldata", "ov3r", -1, 10000); });
        // The batch has begun once its first progress text is out; the kill
        // lands a little later, somewhere inside it.
        EXPECT_TRUE(korvel.waitForErr("进度: 正在增加记录(uploader)：1/", 10000)) << korvel.err();
        std::this_thread::sleep_for(std::chrono::milliseconds(gen() % 40));
        korvel.signal(SIGKILL);
        finalChunk.join();

        const AfterCrash after = inspect(korvel.database());
        EXPECT_EQ(after.integrity, "ok");
        ASSERT_FALSE(after.barcodes.empty());
        EXPECT_EQ(after.barcodes.front(), "before");
        const size_t uploaded = after.barcodes.size() - 1;
        EXPECT_TRUE(uploaded == 0 || uploaded == static_cast<size_t>(kRecords))
            << uploaded << " of the batch";
        if (uploaded == kRecords) {
            EXPECT_EQ(after.barcodes.back(), "U" + std::to_string(kRecords - 1));
        }
    }
}

TEST(HeadlessCrash, KilledInAStreamOfAddsKeepsEveryAnsweredAdd) {
    std::mt19937 gen(5);
    for (int round = 0; round < rounds(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        HeadlessProcess korvel;
        ASSERT_TRUE(korvel.start()) << korvel.err();
        std::vector<std::string> answered;
        std::atomic<bool> stop{false};
        std::thread phoneThread([&] {
            TestPhone phone(korvel.port(), "Streamer");
            for (int i = 0; !stop && i < 1'000'000; ++i) {
                const std::string code = "S" + std::to_string(i);
                const std::string reply = phone.data(code, "add", "", -1, 3000);
                if (reply == "success") {
                    answered.push_back(code);
                } else if (reply == "(closed)" || reply == "(no reply)") {
                    break;
                }
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(150 + gen() % 350));
        korvel.signal(SIGKILL);
        phoneThread.join();
        stop = true;

        const AfterCrash after = inspect(korvel.database());
        EXPECT_EQ(after.integrity, "ok");
        EXPECT_GT(answered.size(), 0u);
        const std::set<std::string> stored(after.barcodes.begin(), after.barcodes.end());
        size_t lost = 0;
        for (const std::string& code : answered) lost += stored.count(code) == 0;
        EXPECT_EQ(lost, 0u) << "of " << answered.size() << " answered adds";
        // At most the add in flight at the kill is stored without its answer.
        EXPECT_LE(after.barcodes.size(), answered.size() + 1);
    }
}
