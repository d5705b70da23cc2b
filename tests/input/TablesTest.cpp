#include <gtest/gtest.h>

#include "input/CharKeyTable.h"
#include "input/KeyTable.h"
#include "input/Utf16.h"
#include "support/input/RecordingKeyboard.h"
#include "text/Gbk.h"

namespace korvel::input {
namespace {

TEST(TrailingKeyTable, LabelsCodesAndStoredValuesInListOrder) {
    struct Row {
        const char* labelUtf8;
        int code;
        const char* stored;
    };
    const Row rows[] = {{"回车键", 13, "13|0"}, {"Tab键", 9, "9|1"},  {"上键", 38, "38|2"},
                        {"下键", 40, "40|3"},   {"左键", 37, "37|4"}, {"右键", 39, "39|5"}};
    ASSERT_EQ(std::size(rows), kKeyTable.size());
    for (size_t i = 0; i < kKeyTable.size(); ++i) {
        SCOPED_TRACE(rows[i].stored);
        EXPECT_EQ(kKeyTable[i].label, text::utf8ToGbk(rows[i].labelUtf8));
        EXPECT_EQ(kKeyTable[i].labelUtf8, rows[i].labelUtf8);
        EXPECT_EQ(kKeyTable[i].virtualKey, rows[i].code);
        EXPECT_EQ(kKeyTable[i].stored, rows[i].stored);
        EXPECT_EQ(keyIndexOfLabel(kKeyTable[i].label), static_cast<int>(i));
        EXPECT_EQ(keyIndexOfCode(rows[i].code), static_cast<int>(i));
    }
    EXPECT_EQ(keyIndexOfLabel("Tab"), std::nullopt);
    EXPECT_EQ(keyIndexOfCode(36), std::nullopt);
}

TEST(CharacterKeyTable, PunctuationLettersAndEverythingElse) {
    struct Row {
        std::uint32_t code;
        int vk;
    };
    const Row rows[] = {{':', 186},
                        {';', 186},
                        {'+', 187},
                        {',', 188},
                        {'-', 189},
                        {'.', 190},
                        {'/', 191},
                        {'?', 191},
                        {'`', 192},
                        {'~', 192},
                        {'a', 65},
                        {'m', 77},
                        {'z', 90},
                        // everything else maps to 0: capitals, digits, space, '=', control and
                        // non-ASCII codes, and the six trailing-key codes
                        {'A', 0},
                        {'Z', 0},
                        {'0', 0},
                        {'5', 0},
                        {' ', 0},
                        {'=', 0},
                        {'{', 0},
                        {0, 0},
                        {0x8BD5, 0},
                        {0xFFFF, 0},
                        {13, 0},
                        {9, 0},
                        {37, 0},
                        {38, 0},
                        {39, 0},
                        {40, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(charVirtualKey(r.code), r.vk);
    }
}

TEST(CharacterKeyTable, LParamBits) {
    EXPECT_EQ(makeLParam(0, false), 0x00000001u);
    EXPECT_EQ(makeLParam(0, true), 0xC0000001u);
    EXPECT_EQ(makeLParam(0x1E, false), 0x001E0001u);
    EXPECT_EQ(makeLParam(0x1E, true), 0xC01E0001u);
    EXPECT_EQ(makeLParam(0x1FF, false), 0x00FF0001u);  // only the low 8 bits
}

TEST(RecordingKeyboardTable, UsScanCodes) {
    EXPECT_EQ(usScanCode(65), 0x1E);
    EXPECT_EQ(usScanCode(86), 0x2F);
    EXPECT_EQ(usScanCode(90), 0x2C);
    EXPECT_EQ(usScanCode(189), 0x0C);
    EXPECT_EQ(usScanCode(0), 0);
}

TEST(Utf16Units, GbkToCodeUnits) {
    EXPECT_EQ(gbkToUtf16(text::utf8ToGbk("试a5")), (std::u16string{0x8BD5, u'a', u'5'}));
    EXPECT_EQ(gbkToUtf16(""), std::u16string());
    EXPECT_EQ(gbkToUtf16("\x81"), std::u16string(u"?"));  // a lone lead byte
    EXPECT_EQ(utf16ToUtf8(u"条码-1"), "条码-1");
    EXPECT_EQ(utf16ToUtf8(std::u16string{0xD83D, 0xDE00}), "\xF0\x9F\x98\x80");
    EXPECT_EQ(utf16ToUtf8(std::u16string{0xD83D}), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace korvel::input
