#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "settings/IniFile.h"
#include "settings/SettingsTestSupport.h"
#include "text/Gbk.h"

namespace korvel::settings {
namespace {

namespace fs = std::filesystem;
using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;

using testing::g;

class IniFileTest : public ::testing::Test {
protected:
    TempFolder temp;
    fs::path file = temp.path() / "config.ini";
};

TEST_F(IniFileTest, ReadsAsTheProfileFunctionsDo) {
    // "\x81\x41" and "\x81\x61" are two different GBK characters whose second bytes
    // look like "A" and "a"; they must not be taken for one name.
    writeBytes(file, "top=before any section\r\n" +
                         g("; 注释=不是键\r\n[连接]\r\n密钥 = abc \r\n\r\n") +
                         "[ Mixed ]\r\n"
                         "  Spaced Key  =   padded value\t\r\n"
                         "quoted=\"  in quotes  \"\r\n"
                         "single='x'\r\n"
                         "lonequote=\"abc\r\n"
                         "empty=\r\n"
                         "eq=a=b\r\n"
                         "dup=first\r\n"
                         "dup=second\r\n"
                         "novalue\r\n"
                         "[mixed]\r\n"
                         "later=from second copy\r\n"
                         "[\x81\x41]\r\nk=upper\r\n"
                         "[\x81\x61]\r\nk=lower\r\n"
                         "[other]\nlf=line feed only");
    struct Case {
        std::string section, key, expected;
    };
    const Case cases[] = {
        {g("连接"), g("密钥"), "abc"},
        {"MIXED", "spaced key", "padded value"},
        {"mixed", "QUOTED", "  in quotes  "},
        {"mixed", "single", "x"},
        {"mixed", "lonequote", "\"abc"},
        {"mixed", "empty", ""},
        {"mixed", "eq", "a=b"},
        {"mixed", "dup", "first"},
        {"mixed", "novalue", "DEF"},
        {"mixed", "later", "DEF"},  // only the first section of a name counts
        {"\x81\x41", "k", "upper"},
        {"\x81\x61", "k", "lower"},
        {"other", "lf", "line feed only"},
        {"", "top", "DEF"},
        {g("连接"), g("; 注释"), "DEF"},
        {"missing", "k", "DEF"},
        {g("连接"), "missing", "DEF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section + " / " + c.key);
        EXPECT_EQ(readIniString(file, c.section, c.key, "DEF"), c.expected);
    }
}

TEST_F(IniFileTest, MissingFileGivesDefaultAndCreatesNothing) {
    const fs::path nested = temp.path() / "not-yet" / "config.ini";
    EXPECT_EQ(readIniString(nested, "s", "k", g("真")), g("真"));
    EXPECT_EQ(readIniString(nested, "s", "k", "dflt  "), "dflt");  // trailing blanks go
    EXPECT_FALSE(fs::exists(temp.path() / "not-yet"));
    EXPECT_TRUE(fs::is_empty(temp.path()));
}

TEST_F(IniFileTest, LongValueArrivesCut) {
    const std::string longValue(kIniValueLimit + 500, 'x');
    writeBytes(file, "[s]\r\nk=" + longValue + "\r\n");
    EXPECT_EQ(readIniString(file, "s", "k", ""), std::string(kIniValueLimit, 'x'));
}

TEST_F(IniFileTest, WriteChangesOnlyItsOwnLine) {
    struct Case {
        const char* name;
        std::string before, section, key, value, after;
    };
    const Case cases[] = {
        {"replace keeps CR LF and the rest",
         "; head\r\n\r\n[a]\r\nx=1\r\n  K = old  \r\ny=2\r\n\r\n[b]\r\nk=b\r\n", "A", "k", "new",
         "; head\r\n\r\n[a]\r\nx=1\r\n  k=new\r\ny=2\r\n\r\n[b]\r\nk=b\r\n"},
        {"replace keeps LF", "[a]\nk=old\n[b]\n", "a", "k", "v", "[a]\nk=v\n[b]\n"},
        {"new key goes after the section's last line, before blank lines",
         "[a]\r\nx=1\r\n; note\r\n\r\n\r\n[b]\r\ny=2\r\n", "a", "k", "v",
         "[a]\r\nx=1\r\n; note\r\nk=v\r\n\r\n\r\n[b]\r\ny=2\r\n"},
        {"new key in the last section without a final line end", "[a]\nx=1", "a", "k", "v",
         "[a]\nx=1\nk=v\n"},
        {"new section at the end", "[a]\r\nx=1\r\n", "b", "k", "v", "[a]\r\nx=1\r\n[b]\r\nk=v\r\n"},
        {"new section after a last line without line end", "[a]\nx=1", "b", "k", "v",
         "[a]\nx=1\n[b]\nk=v\n"},
        {"empty file takes CR LF", "", "s", "k", "v", "[s]\r\nk=v\r\n"},
        {"GBK name whose second byte is a bracket", "", "\x81\x5d", "k", "v",
         "[\x81\x5d]\r\nk=v\r\n"},
        {"GBK names and value", "[" + g("设置") + "]\r\n" + g("监听端口") + "=115\r\n", g("设置"),
         g("监听端口"), "2000", "[" + g("设置") + "]\r\n" + g("监听端口") + "=2000\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(file, c.before);
        ASSERT_TRUE(writeIniString(file, c.section, c.key, c.value));
        EXPECT_EQ(readBytes(file), c.after);
        EXPECT_EQ(readIniString(file, c.section, c.key, "DEF"), c.value);
    }
}

TEST_F(IniFileTest, WriteCreatesFolderAndFileAndLeavesNoTemporaryFiles) {
    const fs::path nested = temp.path() / "a" / "b" / "config.ini";
    ASSERT_TRUE(writeIniString(nested, g("同步条码"), g("同步条码"), g("真")));
    ASSERT_TRUE(writeIniString(nested, g("同步条码"), g("模拟回车"), g("假")));
    ASSERT_TRUE(writeIniString(nested, g("设置"), g("实时搜索"), g("真")));
    EXPECT_EQ(readBytes(nested), "[" + g("同步条码") + "]\r\n" + g("同步条码") + "=" + g("真") +
                                     "\r\n" + g("模拟回车") + "=" + g("假") + "\r\n[" + g("设置") +
                                     "]\r\n" + g("实时搜索") + "=" + g("真") + "\r\n");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(nested.parent_path())) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(IniFileTest, WriteRefusesTextThatWouldBreakTheFile) {
    const std::string before = "[s]\r\nk=v\r\n";
    writeBytes(file, before);
    struct Case {
        std::string section, key, value;
    };
    const Case cases[] = {
        {"s", "k", "two\r\nlines"}, {"s", "k", "new\nkey=x"}, {"s\n[t", "k", "v"},
        {"s", "a=b", "v"},          {"s", "", "v"},           {"s", ";k", "v"},
        {"s]", "k", "v"},           {"s", "k\r", "v"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section + "/" + c.key + "/" + c.value);
        EXPECT_FALSE(writeIniString(file, c.section, c.key, c.value));
        EXPECT_EQ(readBytes(file), before);
    }
}

TEST_F(IniFileTest, FailedWriteReportsFalseAndKeepsTheOldFile) {
    const fs::path blocker = temp.path() / "blocker";
    writeBytes(blocker, "a plain file where a folder should be");
    EXPECT_FALSE(writeIniString(blocker / "config.ini", "s", "k", "v"));
    EXPECT_EQ(readBytes(blocker), "a plain file where a folder should be");

    fs::create_directory(temp.path() / "dir.ini");  // a folder where the file should be
    EXPECT_FALSE(writeIniString(temp.path() / "dir.ini", "s", "k", "v"));
    EXPECT_TRUE(fs::is_directory(temp.path() / "dir.ini"));
}

TEST_F(IniFileTest, ReadOnlyFileIsLeftAsItWas) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX permission bits and links; tests/windows covers the read-only attribute";
#endif
    using P = fs::perms;
    const std::string before = "[s]\r\nk=v\r\n";
    struct Case {
        const char* name;
        P perms;
        std::string section, key;
        bool written;
    } cases[] = {
        {"read-only for everyone, key changed", P::owner_read | P::group_read | P::others_read, "s",
         "k", false},
        {"read-only for everyone, key added", P::owner_read | P::group_read | P::others_read, "s",
         "new", false},
        {"owner may only read, section added", P::owner_read, "t", "k", false},
        {"read and execute only", P::owner_read | P::owner_exec | P::group_read | P::group_exec,
         "s", "k", false},
        {"owner may write", P::owner_read | P::owner_write, "s", "k", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(file);
        writeBytes(file, before);
        fs::permissions(file, c.perms);
        EXPECT_EQ(writeIniString(file, c.section, c.key, "changed"), c.written);
        EXPECT_EQ(readBytes(file) == before, !c.written);
        EXPECT_EQ(fs::status(file).permissions(), c.perms);
        // A refused write leaves no temporary file beside it either.
        for (const auto& e : fs::directory_iterator(temp.path()))
            EXPECT_EQ(e.path().filename(), "config.ini");
    }
}

TEST_F(IniFileTest, ReadOnlyTargetOfASymbolicLinkIsLeftAsItWas) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX permission bits and links; tests/windows covers the read-only attribute";
#endif
    const fs::path real = temp.path() / "real.ini";
    writeBytes(real, "[s]\nk=old\n");
    fs::permissions(real, fs::perms::owner_read);
    fs::create_symlink(real, file);
    EXPECT_FALSE(writeIniString(file, "s", "k", "new"));
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(readBytes(real), "[s]\nk=old\n");
}

TEST_F(IniFileTest, WriteThroughSymbolicLinkKeepsTheLink) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX permission bits and links; tests/windows covers the read-only attribute";
#endif
    const fs::path real = temp.path() / "real.ini";
    writeBytes(real, "[s]\nk=old\n");
    fs::create_symlink(real, file);
    ASSERT_TRUE(writeIniString(file, "s", "k", "new"));
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(readBytes(real), "[s]\nk=new\n");
}

}  // namespace
}  // namespace korvel::settings
