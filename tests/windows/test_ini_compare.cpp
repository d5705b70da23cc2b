// Our INI layer against Windows' own profile functions (Wine's
// GetPrivateProfileStringA and WritePrivateProfileStringA) on the same files.
// Every case pins our result; Wine must agree unless the case names why it
// does not (where they differ, our documented behaviour holds). The table of
// every case is printed for the record.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "settings/IniFile.h"
#include "text/Gbk.h"

namespace fs = std::filesystem;

namespace {

std::string gbk(const std::string& utf8) { return korvel::text::utf8ToGbk(utf8); }

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Bytes as a readable cell: CR and LF shown, GBK as UTF-8, long runs shortened.
std::string shown(const std::string& bytes) {
    std::string utf8 = korvel::text::gbkToUtf8(bytes);
    std::string out;
    for (char c : utf8) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '|')
            out += "\\|";
        else
            out += c;
    }
    if (out.size() > 60) out = out.substr(0, 28) + "…(" + std::to_string(bytes.size()) + " bytes)";
    return out;
}

class Folder {
public:
    Folder() {
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH, temp);
        path_ = fs::path(temp) / (L"korvel-ini-" + std::to_wstring(GetCurrentProcessId()));
        fs::create_directories(path_);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    fs::path file(const char* name) const { return path_ / name; }

private:
    fs::path path_;
};

std::string windowsRead(const fs::path& file, const std::string& section, const std::string& key,
                        const std::string& fallback) {
    std::string buffer(10240, '\0');
    const DWORD n =
        GetPrivateProfileStringA(section.c_str(), key.c_str(), fallback.c_str(), buffer.data(),
                                 static_cast<DWORD>(buffer.size()), file.string().c_str());
    buffer.resize(n);
    return buffer;
}

struct ReadCase {
    const char* name;
    std::string content;  // GBK bytes; "<none>": no file
    std::string section, key, fallback;
    std::string ours;         // what our reader gives
    const char* wineDiffers;  // why Wine gives something else; null: it must agree
};

struct WriteCase {
    const char* name;
    std::string content;  // before; "<none>": no file
    std::string section, key, value;
    std::string ours;  // the file afterwards
    const char* wineDiffers;
};

void printRow(const char* kind, const char* name, const std::string& ours, const std::string& wine,
              const char* why) {
    std::printf("| %s | %s | `%s` | `%s` | %s |\n", kind, name, shown(ours).c_str(),
                shown(wine).c_str(), why ? why : "same");
}

}  // namespace

TEST(IniCompare, ReadsAgreeWithGetPrivateProfileStringA) {
    ASSERT_EQ(GetACP(), 936u) << "run under a Chinese locale (LC_ALL=zh_CN.UTF-8)";
    const std::string longValue(12000, 'x');
    const std::vector<ReadCase> cases = {
        {"plain key", "[s]\r\nk=v\r\n", "s", "k", "d", "v", nullptr},
        {"blanks around name and value", "[ s ]\r\n  k  =  v w  \r\n", "s", "k", "d", "v w",
         nullptr},
        {"one pair of double quotes", "[s]\r\nk=\"v\"\r\n", "s", "k", "d", "v", nullptr},
        {"one pair of single quotes", "[s]\r\nk='v'\r\n", "s", "k", "d", "v", nullptr},
        {"unpaired quote kept", "[s]\r\nk=\"v\r\n", "s", "k", "d", "\"v", nullptr},
        {"ASCII case of names", "[Sect]\r\nKey=v\r\n", "sECT", "kEY", "d", "v", nullptr},
        {"GBK names", gbk("[同步条码]\r\n同步条码=真\r\n"), gbk("同步条码"), gbk("同步条码"),
         gbk("假"), gbk("真"), nullptr},
        {"full-width letters are not ASCII", gbk("[ＡＢ]\r\nk=v\r\n"), gbk("ａｂ"), "k", "d", "d",
         nullptr},
        {"GBK name bytes are not folded", "[\xC4\xE3]\r\nk=v\r\n", "\xE4\xE3", "k", "d", "d",
         nullptr},
        {"value cut at 10239 bytes", "[s]\r\nk=" + longValue + "\r\n", "s", "k", "d",
         std::string(10239, 'x'), nullptr},
        {"missing section: default, trailing blanks cut", "[s]\r\nk=v\r\n", "t", "k", "def  ",
         "def", nullptr},
        {"missing key", "[s]\r\nk=v\r\n", "s", "x", "d", "d", nullptr},
        {"missing file", "<none>", "s", "k", "d", "d", nullptr},
        {"LF line ends", "[s]\nk=v\n", "s", "k", "d", "v", nullptr},
        {"no line end at the end", "[s]\r\nk=v", "s", "k", "d", "v", nullptr},
        {"comment line is no key", "[s]\r\n;k=c\r\nk=v\r\n", "s", "k", "d", "v", nullptr},
        {"semicolon inside a value kept", "[s]\r\nk=v ;c\r\n", "s", "k", "d", "v ;c", nullptr},
        {"first of two equal keys", "[s]\r\nk=1\r\nk=2\r\n", "s", "k", "d", "1", nullptr},
        {"key only in a repeated section", "[s]\r\na=1\r\n[t]\r\n[s]\r\nk=2\r\n", "s", "k", "d",
         "d", nullptr},
        {"line without '=' is no key", "[s]\r\nk\r\n", "s", "k", "d", "d", nullptr},
        {"empty value", "[s]\r\nk=\r\n", "s", "k", "d", "", nullptr},
        {"section header with text after ]", "[s] x\r\nk=v\r\n", "s", "k", "d", "v", nullptr},
    };
    Folder folder;
    int disagreements = 0;
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder.file("read.ini");
        fs::remove(file);
        if (c.content != "<none>") writeFile(file, c.content);
        const std::string ours =
            korvel::settings::readIniString(file, c.section, c.key, c.fallback);
        const std::string wine = windowsRead(file, c.section, c.key, c.fallback);
        EXPECT_EQ(ours, c.ours);
        if (c.wineDiffers) {
            EXPECT_NE(wine, ours) << "Wine agrees now; the case's note is stale";
            ++disagreements;
        } else {
            EXPECT_EQ(wine, ours) << "Wine: " << shown(wine);
        }
        printRow("read", c.name, ours, wine, c.wineDiffers);
    }
    std::printf("read cases: %zu, Wine differs in %d\n", cases.size(), disagreements);
}

TEST(IniCompare, WritesAgreeWithWritePrivateProfileStringA) {
    ASSERT_EQ(GetACP(), 936u) << "run under a Chinese locale (LC_ALL=zh_CN.UTF-8)";
    const std::vector<WriteCase> cases = {
        {"new file", "<none>", "s", "k", "v", "[s]\r\nk=v\r\n", nullptr},
        {"value replaced in place", "[s]\r\na=1\r\nk=old\r\nb=2\r\n", "s", "k", "new",
         "[s]\r\na=1\r\nk=new\r\nb=2\r\n", nullptr},
        {"key added at the end of its section", "[s]\r\na=1\r\n\r\n[t]\r\nb=2\r\n", "s", "k", "v",
         "[s]\r\na=1\r\nk=v\r\n\r\n[t]\r\nb=2\r\n", "Wine drops the blank lines between sections"},
        {"section added at the end", "[s]\r\na=1\r\n", "t", "k", "v",
         "[s]\r\na=1\r\n[t]\r\nk=v\r\n", nullptr},
        {"file without a last line end", "[s]\r\na=1", "s", "k", "v", "[s]\r\na=1\r\nk=v\r\n",
         nullptr},
        {"GBK names and value", gbk("[同步条码]\r\n同步条码=假\r\n"), gbk("同步条码"),
         gbk("同步条码"), gbk("真"), gbk("[同步条码]\r\n同步条码=真\r\n"), nullptr},
        {"LF file keeps LF", "[s]\na=1\n", "s", "k", "v", "[s]\na=1\nk=v\n",
         "Wine writes CR LF everywhere"},
        {"spacing of other lines kept", "[s]\r\n a = 1 \r\n;note\r\nk=old\r\n", "s", "k", "v",
         "[s]\r\n a = 1 \r\n;note\r\nk=v\r\n", "Wine rewrites every line as name=value"},
        {"blanks around the value kept", "[s]\r\n", "s", "k", "  v  ", "[s]\r\nk=  v  \r\n",
         "Wine drops the blanks before the value"},
        {"key's case as written", "[s]\r\nkey=1\r\n", "S", "KEY", "2", "[s]\r\nKEY=2\r\n",
         "Wine keeps the name already in the file"},
        {"empty value", "[s]\r\nk=1\r\n", "s", "k", "", "[s]\r\nk=\r\n", nullptr},
    };
    Folder folder;
    int disagreements = 0;
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path ourFile = folder.file("ours.ini");
        const fs::path wineFile = folder.file("wine.ini");
        fs::remove(ourFile);
        fs::remove(wineFile);
        if (c.content != "<none>") {
            writeFile(ourFile, c.content);
            writeFile(wineFile, c.content);
        }
        ASSERT_TRUE(korvel::settings::writeIniString(ourFile, c.section, c.key, c.value));
        ASSERT_TRUE(WritePrivateProfileStringA(c.section.c_str(), c.key.c_str(), c.value.c_str(),
                                               wineFile.string().c_str()));
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, wineFile.string().c_str());  // flush
        const std::string ours = readFile(ourFile);
        const std::string wine = readFile(wineFile);
        EXPECT_EQ(ours, c.ours);
        // Whatever the bytes, both files must read back the written value.
        EXPECT_EQ(windowsRead(ourFile, c.section, c.key, "?"),
                  windowsRead(wineFile, c.section, c.key, "?"));
        if (c.wineDiffers) {
            EXPECT_NE(wine, ours) << "Wine agrees now; the case's note is stale";
            ++disagreements;
        } else {
            EXPECT_EQ(wine, ours) << "Wine: " << shown(wine);
        }
        printRow("write", c.name, ours, wine, c.wineDiffers);
    }
    std::printf("write cases: %zu, Wine differs in %d\n", cases.size(), disagreements);
}
