// `korvel export` and `korvel check` as programs, on a history stored beforehand.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "export/RecordExport.h"
#include "store/HistoryStore.h"
#include "store/SqliteDatabase.h"
#include "support/TempFolder.h"
#include "support/Workbooks.h"
#include "text/Gbk.h"

namespace korvel {
namespace {

using testsupport::shellWord;

std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Finished {
    int exitCode;
    std::string out, err;
};

class ExportCheckCli : public ::testing::Test {
protected:
    void SetUp() override {
        store::SqliteDatabase db;
        store::HistoryStore history(db);
        ASSERT_TRUE(history.openOrCreate(storage.path()));
        const struct {
            const char *date, *time, *code;
        } records[] = {
            {"20260301", "08:00:01", "000123"},
            {"20260302", "09:00:00", "next-day"},
            {"20260301", "08:00:02", "条码甲"},
            {"20260301", "08:30:00", "000123"},
        };
        for (const auto& r : records) {
            std::string code = text::utf8ToGbk(r.code);
            ASSERT_TRUE(history.insertRecord(r.date, r.time, "dev", code, ""));
        }
    }

    std::filesystem::path path(const std::string& name) const { return work.path() / name; }

    Finished run(const std::string& command, const std::vector<std::string>& args,
                 bool withStorage = true) const {
        std::string line = shellWord(KORVEL_BIN) + " " + command;
        for (const auto& a : args) line += " " + shellWord(a);
        if (withStorage) line += " --storage " + shellWord(storage.path().string());
        line += " >" + shellWord(path("stdout").string()) + " 2>" +
                shellWord(path("stderr").string()) + " </dev/null";
        const int status = std::system(line.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(path("stdout")),
                slurp(path("stderr"))};
    }

    testsupport::TempFolder storage, work;
};

TEST_F(ExportCheckCli, ExportWritesWhatTheWindowsExportWrites) {
    // The window calls exportRecords on the same history.
    store::SqliteDatabase db;
    store::HistoryStore history(db);
    ASSERT_TRUE(history.openOrCreate(storage.path()));
    for (const char* ext : {".xlsx", ".csv"}) {
        SCOPED_TRACE(ext);
        const auto byCommand = path(std::string("cli") + ext);
        const auto byWindow = path(std::string("window") + ext);
        const Finished r = run("export", {"--day", "20260301", "--out", byCommand.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const auto format = *exporting::formatOfName(byWindow);
        ASSERT_TRUE(exporting::exportRecords(history, {"20260301", byWindow, format, true}).ok);
        if (format == exporting::ExportFormat::Text) {
            EXPECT_EQ(slurp(byCommand), slurp(byWindow));
        } else {
            const auto sheets = testsupport::readXlsxWithOpenpyxl(byCommand);
            ASSERT_EQ(sheets.size(), 1u);
            ASSERT_EQ(sheets[0].rows.size(), 4u);
            EXPECT_EQ(sheets[0].rows[2][3].value, "条码甲");
            EXPECT_EQ(sheets[0].rows, testsupport::readXlsxWithOpenpyxl(byWindow)[0].rows);
        }
    }
    const Finished all = run("export", {"--all", "--out", path("ALL.CSV").string()});
    ASSERT_EQ(all.exitCode, 0) << all.err;
    EXPECT_NE(slurp(path("ALL.CSV")).find("2,20260302,09:00:00,=\"next-day\"\r\n"),
              std::string::npos);
}

TEST_F(ExportCheckCli, ExportRefusesBadArgumentsAndFailsWithoutLeavingAFile) {
    const std::string out = path("x.xlsx").string();
    const std::vector<std::vector<std::string>> usage = {
        {"--out", out},
        {"--day", "20260301", "--all", "--out", out},
        {"--day", "2026-03-01", "--out", out},
        {"--day", "20260301"},
        {"--day", "20260301", "--out", path("x.xls").string()},
        {"--day", "20260301", "--out", out, "extra"},
    };
    for (const auto& args : usage) {
        const Finished r = run("export", args);
        EXPECT_EQ(r.exitCode, 2) << args.size();
        EXPECT_NE(r.err.find("korvel export:"), std::string::npos);
    }
    const auto unwritable = path("missing") / "x.xlsx";
    Finished r = run("export", {"--all", "--out", unwritable.string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("missing"), std::string::npos) << r.err;

    testsupport::TempFolder empty;
    r = run("export", {"--all", "--out", out, "--storage", empty.path().string()}, false);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("no history database"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(empty.path() / "data"));  // nothing created
    EXPECT_FALSE(std::filesystem::exists(out));
}

// A disk filled to the brim (a small tmpfs in a mount namespace of the test's
// own): every write of the export fails, so it must say so, leave no file and
// keep the one that was there.
TEST_F(ExportCheckCli, ExportToAFullDiskFailsAndKeepsWhatWasThere) {
    {
        store::SqliteDatabase db;
        store::HistoryStore history(db);
        ASSERT_TRUE(history.openOrCreate(storage.path()));
        for (int i = 0; i < 200; ++i) {
            std::string code = std::string(200, '7') + std::to_string(i);
            ASSERT_TRUE(history.insertRecord("20260305", "10:00:00", "dev", code, ""));
        }
    }
    const std::string full = path("full").string();
    const std::string script =
        "mkdir -p " + shellWord(full) + " && mount -t tmpfs -o size=256k tmpfs " + shellWord(full) +
        " || exit 77\n" + "printf old > " + shellWord(full + "/keep.xlsx") + "\n" +
        "dd if=/dev/zero of=" + shellWord(full + "/fill") + " bs=4k 2>/dev/null\n" +
        "for f in keep.xlsx new.csv new.xlsx; do " + shellWord(KORVEL_BIN) +
        " export --all --out " + shellWord(full) + "/$f --storage " +
        shellWord(storage.path().string()) + " 2>" + shellWord(path("err-").string()) +
        "$f; echo $? >" + shellWord(path("rc-").string()) + "$f; done\n" + "cat " +
        shellWord(full + "/keep.xlsx") + " >" + shellWord(path("kept").string()) + "\n" + "ls " +
        shellWord(full) + " >" + shellWord(path("left").string()) + "\n";
    std::ofstream(path("full.sh")) << script;
    const int status = std::system(
        ("unshare -rm sh " + shellWord(path("full.sh").string()) + " >/dev/null 2>&1").c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no tmpfs of our own here (unshare -rm)";
    for (const char* f : {"keep.xlsx", "new.csv", "new.xlsx"}) {
        SCOPED_TRACE(f);
        EXPECT_EQ(slurp(path(std::string("rc-") + f)), "1\n");
        const std::string err = slurp(path(std::string("err-") + f));
        EXPECT_NE(err.find(full + "/" + f), std::string::npos) << err;
        EXPECT_NE(err.find(std::strerror(ENOSPC)), std::string::npos) << err;
    }
    EXPECT_EQ(slurp(path("kept")), "old");
    EXPECT_EQ(slurp(path("left")), "fill\nkeep.xlsx\n");
}

TEST_F(ExportCheckCli, CheckPrintsEachListRowWithItsStateAndFirstTime) {
    const std::string expected =
        "000123\t已扫\t08:00:01\n"
        "next-day\t未扫\t\n"  // stored on another day
        "\t未扫\t\n"          // an empty line keeps its row
        "条码甲\t已扫\t08:00:02\n";
    std::ofstream(path("list.txt"), std::ios::binary) << "000123\nnext-day\r\n\n条码甲\n";
    Finished r = run("check", {path("list.txt").string(), "--day", "20260301"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, expected);

    testsupport::makeWorkbook(path("LIST.XLSX"), {{1, 2, 's', "条码"},
                                                  {2, 2, 's', "000123"},
                                                  {3, 2, 's', "next-day"},
                                                  {5, 2, 's', "条码甲"}});
    r = run("check", {"--day", "20260301", path("LIST.XLSX").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "000123\t已扫\t08:00:01\nnext-day\t未扫\t\n条码甲\t已扫\t08:00:02\n");  // no gap row

    r = run("check", {path("missing.txt").string(), "--day", "20260301"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("missing.txt"), std::string::npos);
    EXPECT_EQ(run("check", {path("list.txt").string()}).exitCode, 2);
    EXPECT_EQ(run("check", {"--day", "20260301"}).exitCode, 2);
}

// The file's bytes and those of its log (empty or missing: nothing logged).
std::map<std::string, std::string> databaseBytes(const std::filesystem::path& db) {
    std::map<std::string, std::string> out{{"file", slurp(db)}};
    if (const std::string log = slurp(db.string() + "-wal"); !log.empty()) out["log"] = log;
    return out;
}

// A command reads the history while a receiver may be writing it, or a file
// another program left: neither the file nor its log may change.
TEST_F(ExportCheckCli, CommandsLeaveTheHistoryAsTheyFoundIt) {
    const auto db = store::HistoryStore::databasePath(storage.path());
    std::ofstream(path("list.txt"), std::ios::binary) << "000123\n";
    const std::vector<std::pair<std::string, std::vector<std::string>>> commands = {
        {"history", {"--day", "20260301"}},
        {"export", {"--all", "--out", path("all.csv").string()}},
        {"check", {path("list.txt").string(), "--day", "20260301"}},
    };
    struct Case {
        const char* name;
        std::function<void()> prepare;
        bool writerStaysOpen;
    };
    sqlite3* writer = nullptr;
    auto writerRuns = [&](const char* sql) {
        ASSERT_EQ(sqlite3_open(db.c_str(), &writer), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(writer, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    };
    const Case cases[] = {
        {"a receiver's file with commits still in its log",
         [&] {
             writerRuns(
                 "pragma wal_autocheckpoint=0; insert into tiaoma(Date,time,user,tiaoma,beizhu) "
                 "values('20260301','08:40:00','dev','in the log','')");
         },
         true},
        {"a file another program left: its journal, no indexes, no settings table",
         [&] {
             std::filesystem::remove(db);
             writerRuns(
                 "create table tiaoma(id integer primary key,Date text,time text,user text,"
                 "tiaoma text,beizhu text); insert into tiaoma(Date,time,user,tiaoma,beizhu) "
                 "values('20260301','08:00:01','dev','000123','')");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        if (!c.writerStaysOpen) sqlite3_close(std::exchange(writer, nullptr));
        const auto before = databaseBytes(db);
        for (const auto& [command, args] : commands) {
            SCOPED_TRACE(command);
            const Finished r = run(command, args);
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_TRUE(databaseBytes(db) == before);  // bytes too many to print
        }
        EXPECT_NE(slurp(path("all.csv")).find("000123"), std::string::npos);
        sqlite3_close(std::exchange(writer, nullptr));
    }
}

// A list saved by a Windows program is GBK with CR LF; one written here is
// UTF-8, maybe with a BOM. Either way the Chinese barcode is found.
TEST_F(ExportCheckCli, CheckReadsTextListsAsUtf8WhenTheyAreElseAsGbk) {
    const struct {
        const char* name;
        std::string bytes;
    } lists[] = {
        {"GBK, CR LF", text::utf8ToGbk("条码甲\r\n000123\r\n")},
        {"UTF-8 with a BOM", "\xEF\xBB\xBF" + std::string("条码甲\n000123\n")},
        {"UTF-8", "条码甲\n000123"},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.name);
        std::ofstream(path("list.txt"), std::ios::binary) << list.bytes;
        const Finished r = run("check", {path("list.txt").string(), "--day", "20260301"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "条码甲\t已扫\t08:00:02\n000123\t已扫\t08:00:01\n");
    }
}

// The day view stops at 1000 lines; the check counts every record of the day.
TEST_F(ExportCheckCli, CheckCountsEveryRecordOfABusyDay) {
    {
        store::SqliteDatabase db;
        store::HistoryStore history(db);
        ASSERT_TRUE(history.openOrCreate(storage.path()));
        ASSERT_TRUE(db.exec("begin"));
        for (int i = 0; i < 1200; ++i) {
            std::string code = "busy-" + std::to_string(i);
            ASSERT_TRUE(history.insertRecord("20260305", "10:00:00", "dev", code, ""));
        }
        ASSERT_TRUE(db.exec("commit"));
    }
    std::ofstream(path("list.txt"), std::ios::binary) << "busy-0\nbusy-1199\nbusy-1200\n";
    const Finished r = run("check", {path("list.txt").string(), "--day", "20260305"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "busy-0\t已扫\t10:00:00\nbusy-1199\t已扫\t10:00:00\nbusy-1200\t未扫\t\n");
}

}  // namespace
}  // namespace korvel
