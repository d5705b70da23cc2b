// korvelc.exe with delivery on types what a phone sends into a real EDIT
// control of another process: normal delivery pastes with keybd_event
// Ctrl+V, enhanced delivery posts WM_CHAR messages to the window picked with
// the Home key, each followed by the trailing key (Down). The messages that
// arrive are compared with what the recording backend predicts. An output
// rule of rules.txt turns a barcode into pieces, keys and pauses, typed in
// their order by either mode.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <thread>

#include "input/KeystrokeDelivery.h"
#include "platform/win32/WideText.h"
#include "support/input/EventLog.h"
#include "support/input/RecordingKeyboard.h"
#include "text/Gbk.h"
#include "windows/KorvelProcess.h"
#include "windows/TestPhone.h"
#include "windows/TestWindow.h"

using namespace std::chrono_literals;
using korvel::input::PostedMessage;
using korvel::wintest::clipboardText;
using korvel::wintest::describe;
using korvel::wintest::KorvelProcess;
using korvel::wintest::Phone;
using korvel::wintest::TestWindow;

namespace {

std::string gbk(const char* utf8) { return korvel::text::utf8ToGbk(utf8); }

// The EDIT's text as UTF-8, for failure messages.
std::string shown(const std::wstring& text) {
    return "text: \"" + korvel::platform::wideToUtf8(text) + "\"\n";
}

// Delivery on, trailing key on and set to Down (40, list index 3): in a
// single-line EDIT it moves the caret right, so at the end it changes nothing
// (Up would move it left, and the next paste would land before the last character).
std::string typingConfig() {
    return gbk("[同步条码]\r\n同步条码=真\r\n模拟回车=真\r\n模拟按键值=40|3\r\n");
}

// (message, wParam) of the key messages: what keybd_event makes the target see.
std::vector<std::pair<unsigned, unsigned>> keys(const std::vector<PostedMessage>& messages) {
    std::vector<std::pair<unsigned, unsigned>> out;
    for (const auto& m : messages)
        if (m.message != WM_CHAR) out.emplace_back(m.message, m.wParam);
    return out;
}

class TypingTest : public ::testing::Test {
protected:
    // `multiline`: an EDIT that keeps Tab and Enter as text; `rulesTxt`: korvel's rules.txt.
    explicit TypingTest(bool multiline = false, const std::string& rulesTxt = {})
        : window_(multiline), korvel_(typingConfig(), rulesTxt) {}

    void SetUp() override {
        ASSERT_TRUE(window_.ok());
        ASSERT_TRUE(korvel_.start(90s)) << korvel_.err();
        phone_ = std::make_unique<Phone>(korvel_.port());
        ASSERT_EQ(phone_->registration(), "loginin");
    }

    // Points at the EDIT and presses Home: enhanced delivery to it, its
    // confirmation cleared away.
    void pickTheEditWithHome() {
        const POINT p = window_.editCentre();
        ASSERT_TRUE(SetCursorPos(p.x, p.y));
        keybd_event(VK_HOME, 0, 0, 0);
        keybd_event(VK_HOME, 0, KEYEVENTF_KEYUP, 0);
        ASSERT_TRUE(window_.waitForText(
            [](const std::wstring& t) { return t == L"增强输入开启成功"; }, 10s))
            << korvel_.err();
        std::this_thread::sleep_for(300ms);
        window_.clear();
    }

    TestWindow window_;
    KorvelProcess korvel_;
    std::unique_ptr<Phone> phone_;
};

TEST_F(TypingTest, NormalDeliveryPastesEachBarcodeIntoTheFocusedEdit) {
    ASSERT_TRUE(window_.focus());
    ASSERT_EQ(phone_->add("6901234567890"), "success");
    ASSERT_TRUE(
        window_.waitForText([](const std::wstring& t) { return t == L"6901234567890"; }, 10s))
        << korvel_.err();
    ASSERT_EQ(phone_->add("条码试A"), "success");
    EXPECT_TRUE(window_.waitForText(
        [](const std::wstring& t) { return t == L"6901234567890条码试A"; }, 10s))
        << shown(window_.text()) << korvel_.err();
    ASSERT_TRUE(window_.waitForMessages(14, 5s));
    std::this_thread::sleep_for(300ms);  // nothing more may come
    // Per barcode: Ctrl down, V down, Ctrl up, V up, then Down down and up.
    const std::vector<std::pair<unsigned, unsigned>> one{{WM_KEYDOWN, 17}, {WM_KEYDOWN, 86},
                                                         {WM_KEYUP, 17},   {WM_KEYUP, 86},
                                                         {WM_KEYDOWN, 40}, {WM_KEYUP, 40}};
    auto both = one;
    both.insert(both.end(), one.begin(), one.end());
    EXPECT_EQ(keys(window_.received()), both);
}

TEST_F(TypingTest, EnhancedDeliveryPostsThePredictedCharactersToTheWindowPickedWithHome) {
    ASSERT_NO_FATAL_FAILURE(pickTheEditWithHome());

    const char* barcode = "试a5-Z:条";
    ASSERT_EQ(phone_->add(barcode), "success");
    korvel::input::EventLog log;
    korvel::input::RecordingKeyboard recording(log);
    korvel::input::KeystrokeDelivery prediction(recording, nullptr);
    auto expected = prediction.textMessages(gbk(barcode));
    const auto down = prediction.keyMessages(40, korvel::input::PostKind::Press);
    expected.insert(expected.end(), down.begin(), down.end());

    ASSERT_TRUE(window_.waitForMessages(expected.size(), 10s)) << korvel_.err();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(describe(window_.received()), describe(expected));
    EXPECT_EQ(window_.text(), L"试a5-Z:条");
}

// One rule of rules.txt, typed into a multi-line EDIT, which keeps Tab as a
// tab and Enter as a line break: the whole text shows every piece and key in
// its place. Whatever the mode, the clipboard holds the barcode as received
// afterwards, not a piece of the rule's output.
struct RuleCase {
    const char* name;
    bool enhanced;  // posted to the window picked with Home; else pasted into the focused one
    const char* output;
    const char* barcode;
    const wchar_t* typed;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class RuleTypingTest : public ::testing::WithParamInterface<RuleCase>, public TypingTest {
protected:
    RuleTypingTest()
        : TypingTest(true, std::string("[rule]\nmatch=^R\noutput=") + GetParam().output + "\n") {}
};

TEST_P(RuleTypingTest, TypesTheRulesStepsInOrderAndLeavesTheBarcodeOnTheClipboard) {
    const RuleCase& c = GetParam();
    if (c.enhanced)
        ASSERT_NO_FATAL_FAILURE(pickTheEditWithHome());
    else
        ASSERT_TRUE(window_.focus());
    ASSERT_EQ(phone_->add(c.barcode), "success");
    EXPECT_TRUE(window_.waitForText([&](const std::wstring& t) { return t == c.typed; }, 15s))
        << shown(window_.text()) << korvel_.err();
    std::this_thread::sleep_for(300ms);  // nothing more may come
    EXPECT_EQ(window_.text(), c.typed) << shown(window_.text());
    EXPECT_EQ(clipboardText(), korvel::platform::utf8ToWide(c.barcode)) << shown(clipboardText());
}

const RuleCase kRuleCases[] = {
    {"PastedPieces", false, "{barcode}{TAB}第二段{ENTER}条码中文{WAIT:300}尾", "R条码-01",
     L"R条码-01\t第二段\r\n条码中文尾"},
    {"PostedPieces", true, "{barcode}{TAB}第二段{ENTER}条码中文{WAIT:300}尾", "R条码-01",
     L"R条码-01\t第二段\r\n条码中文尾"},
    // Starting with a pause and a key, ending on two keys.
    {"PastedKeysAtBothEnds", false, "{WAIT:200}{ENTER}前{barcode}{TAB}{TAB}", "R条码-02",
     L"\r\n前R条码-02\t\t"},
    {"PostedKeysAtBothEnds", true, "{WAIT:200}{ENTER}前{barcode}{TAB}{TAB}", "R条码-02",
     L"\r\n前R条码-02\t\t"},
    // Keys that move the caret (no character of their own) between the pieces.
    {"PostedCaretKeys", true, "{barcode}{HOME}条{END}{LEFT}尾", "R-3", L"条R-尾3"},
    // The key's character before the text posted after the pause.
    {"PostedKeyBeforeAPause", true, "{barcode}{ENTER}{WAIT:1}条{TAB}{WAIT:1}{BACKSPACE}尾", "R-4",
     L"R-4\r\n条尾"},
};

INSTANTIATE_TEST_SUITE_P(Rules, RuleTypingTest, ::testing::ValuesIn(kRuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
