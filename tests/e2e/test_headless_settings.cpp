// korvel --headless started on a config.ini prepared as the Windows program
// leaves it: nicknames in history lines, the key-choice repair, the map kept
// in memory for new phones.
#include <gtest/gtest.h>

#include "e2e/E2eSupport.h"
#include "e2e/HeadlessProcess.h"
#include "settings/IniFile.h"
#include "settings/NameCodec.h"
#include "text/Gbk.h"

using namespace korvel::e2e;
using korvel::text::utf8ToGbk;

namespace {

bool writeSetting(const std::filesystem::path& storage, const char* section, const char* key,
                  const std::string& value) {
    return korvel::settings::writeIniString(storage / "config.ini", utf8ToGbk(section),
                                            utf8ToGbk(key), value);
}

std::string readSetting(const std::filesystem::path& storage, const char* section,
                        const char* key) {
    return korvel::settings::readIniString(storage / "config.ini", utf8ToGbk(section),
                                           utf8ToGbk(key), "<missing>");
}

TEST(HeadlessStoredSettings, NicknamesNameDevicesAndNewPhonesStayInMemory) {
    const auto root = makeTempFolder("names");
    const auto storage = root / "storage";
    const std::string storedMap =
        korvel::settings::encodeMap(utf8ToGbk("PhoneA1=仓库一号#*#null=佚名#*#"));
    ASSERT_TRUE(writeSetting(storage, "ID昵称关系", "ID昵称集", storedMap));
    ASSERT_TRUE(writeSetting(storage, "同步条码", "模拟按键值", "40"));  // no list index
    {
        HeadlessProcess korvel(storage);
        ASSERT_TRUE(korvel.start()) << korvel.err();
        EXPECT_TRUE(korvel.waitForErr("消息[信息：]: 模拟按键设置错误\n")) << korvel.err();
        EXPECT_EQ(readSetting(storage, "同步条码", "模拟按键值"), "13|0");

        TestPhone named(korvel.port(), "PHONEA1");
        ASSERT_EQ(named.data("111"), "success");
        EXPECT_TRUE(korvel.waitForOut(", 仓库一号, 111\n")) << korvel.out();

        TestPhone anonymous(korvel.port(), "NULL", "Kv7#q2Lx", "127.0.0.2");
        ASSERT_EQ(anonymous.data("222"), "success");
        EXPECT_TRUE(korvel.waitForOut(", 佚名, 222\n")) << korvel.out();

        TestPhone fresh(korvel.port(), "Phone9", "Kv7#q2Lx", "127.0.0.3");
        ASSERT_EQ(fresh.registerAs(), "loginin");
        ASSERT_EQ(fresh.data("333"), "success");
        EXPECT_TRUE(korvel.waitForOut(", phone9, 333\n")) << korvel.out();
    }
    // The registration added the new phone in memory only.
    EXPECT_EQ(readSetting(storage, "ID昵称关系", "ID昵称集"), storedMap);
    std::filesystem::remove_all(root);
}

}  // namespace
