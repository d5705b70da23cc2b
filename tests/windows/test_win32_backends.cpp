// The Windows backends against the real system (under Wine in CI): messages
// posted to a real window, the clipboard read back by its own API, the Home
// hot key pressed with keybd_event, the named event, the documents folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>

#include "input/KeystrokeDelivery.h"
#include "platform/folders/DocumentsFolder.h"
#include "platform/folders/StorageFolder.h"
#include "platform/win32/ConsoleStop.h"
#include "platform/win32/SingleInstance.h"
#include "platform/win32/Win32Clipboard.h"
#include "platform/win32/Win32Keyboard.h"
#include "settings/IniFile.h"
#include "support/input/RecordingKeyboard.h"
#include "text/Gbk.h"
#include "windows/TestWindow.h"

using namespace std::chrono_literals;
using korvel::input::PostedMessage;
using korvel::platform::Win32Clipboard;
using korvel::platform::Win32Keyboard;
using korvel::wintest::clipboardText;
using korvel::wintest::describe;
using korvel::wintest::TestWindow;

namespace {

std::string gbk(const char* utf8) { return korvel::text::utf8ToGbk(utf8); }

korvel::input::WindowId idOf(HWND w) { return reinterpret_cast<uintptr_t>(w); }

}  // namespace

// The messages of enhanced delivery reach the window exactly as built: the
// character key table's scan code in bits 16-23, repeat count 1, key-up bits.
TEST(Win32Keyboard, PostsTheMessagesOfEnhancedDeliveryUnchanged) {
    TestWindow window;
    ASSERT_TRUE(window.ok());
    Win32Keyboard keyboard;
    korvel::input::KeystrokeDelivery delivery(keyboard, nullptr);
    auto messages = delivery.textMessages(gbk("a5试:"));
    const auto up = delivery.keyMessages(38, korvel::input::PostKind::Press);
    messages.insert(messages.end(), up.begin(), up.end());

    ASSERT_TRUE(keyboard.postMessages(idOf(window.edit()), messages).isOk());
    ASSERT_TRUE(window.waitForMessages(messages.size(), 5s));
    EXPECT_EQ(
        describe(window.received()),
        (std::vector<std::string>{"WM_CHAR 0x0061 0x001E0001", "WM_CHAR 0x0035 0x00000001",
                                  "WM_CHAR 0x8BD5 0x00000001", "WM_CHAR 0x003A 0x00270001",
                                  "WM_KEYDOWN 0x0026 0x00000001", "WM_KEYUP 0x0026 0xC0000001"}));
    EXPECT_EQ(window.text(), L"a5试:");
}

// A posted Tab or Enter becomes a character only when the target's message
// loop takes it (TranslateMessage queues that character): text posted after
// it, in the same batch or the next one, still lands behind it.
TEST(Win32Keyboard, AKeyThatBecomesACharacterKeepsItsPlaceAmongPostedText) {
    TestWindow window(true);
    ASSERT_TRUE(window.ok());
    Win32Keyboard keyboard;
    korvel::input::KeystrokeDelivery delivery(keyboard, nullptr);
    auto join = [](std::vector<PostedMessage> a, const std::vector<PostedMessage>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const auto tab = delivery.keyMessages(9, korvel::input::PostKind::Press);
    const auto enter = delivery.keyMessages(13, korvel::input::PostKind::Press);
    const auto first =
        join(join(delivery.textMessages(gbk("a1")), tab), delivery.textMessages(gbk("试")));
    const auto second = join(enter, delivery.textMessages(gbk("b条")));

    ASSERT_TRUE(keyboard.postMessages(idOf(window.edit()), first).isOk());
    ASSERT_TRUE(keyboard.postMessages(idOf(window.edit()), join(second, enter)).isOk());
    EXPECT_TRUE(
        window.waitForText([](const std::wstring& t) { return t == L"a1\t试\r\nb条\r\n"; }, 5s))
        << ::testing::PrintToString(describe(window.received()));
}

TEST(Win32Keyboard, ScanCodesMatchTheRecordingBackend) {
    Win32Keyboard keyboard;
    for (int vk : {65, 90, 186, 187, 188, 189, 190, 191, 192, 13, 9, 38}) {
        SCOPED_TRACE(vk);
        EXPECT_EQ(keyboard.scanCode(vk), korvel::input::usScanCode(vk));
    }
}

TEST(Win32Keyboard, PostingWithoutAWindowOrToAGoneOneFails) {
    Win32Keyboard keyboard;
    const PostedMessage m{WM_CHAR, 'x', 1};
    const auto none = keyboard.postMessages(korvel::input::kNoWindow, {&m, 1});
    EXPECT_FALSE(none.isOk());
    HWND gone =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(gone, nullptr);
    DestroyWindow(gone);
    const auto outcome = keyboard.postMessages(idOf(gone), {&m, 1});
    EXPECT_FALSE(outcome.isOk());
    EXPECT_NE(outcome.message.find("PostMessageW"), std::string::npos) << outcome.message;
}

TEST(Win32Keyboard, FindsTheEditUnderTheCursorAndTheFocusedOne) {
    TestWindow window;
    ASSERT_TRUE(window.ok());
    Win32Keyboard keyboard;
    const POINT p = window.editCentre();
    ASSERT_TRUE(SetCursorPos(p.x, p.y));
    EXPECT_EQ(keyboard.windowUnderPointer(), idOf(window.edit()));
    ASSERT_TRUE(window.focus());
    EXPECT_EQ(keyboard.focusedWindow(), idOf(window.edit()));
}

// keybd_event types into the focused control: Ctrl+V pastes what the clipboard offers.
TEST(Win32Keyboard, CtrlVFromKeybdEventPastesTheOfferedText) {
    TestWindow window;
    ASSERT_TRUE(window.ok());
    ASSERT_TRUE(window.focus());
    std::string error;
    auto clipboard = Win32Clipboard::open(&error);
    ASSERT_TRUE(clipboard) << error;
    Win32Keyboard keyboard;
    korvel::input::KeystrokeDelivery delivery(keyboard, clipboard.get());
    ASSERT_TRUE(clipboard->setText(gbk("条码A1")).isOk());
    const auto before = clipboard->servedCount();
    ASSERT_TRUE(delivery.pressKeys(17, 86).isOk());
    EXPECT_TRUE(window.waitForText([](const std::wstring& t) { return t == L"条码A1"; }, 5s))
        << window.text().size();
    EXPECT_TRUE(clipboard->waitServed(before, 2s));
}

TEST(Win32Keyboard, HomeRunsTheHotKeyCallbackAndIsHeldOnce) {
    Win32Keyboard keyboard;
    std::atomic<int> presses{0};
    ASSERT_TRUE(keyboard.registerHotKey([&] { ++presses; }).isOk());
    Win32Keyboard other;
    EXPECT_FALSE(other.registerHotKey([] {}).isOk()) << "a second holder of Home";

    keybd_event(VK_HOME, 0, 0, 0);
    keybd_event(VK_HOME, 0, KEYEVENTF_KEYUP, 0);
    for (int i = 0; i < 250 && presses == 0; ++i) Sleep(20);
    EXPECT_EQ(presses.load(), 1);

    keyboard.releaseHotKey();
    EXPECT_TRUE(other.registerHotKey([] {}).isOk()) << "Home is free again";
}

TEST(Win32Clipboard, OffersUnicodeTextAndCountsEachFetch) {
    std::string error;
    auto clipboard = Win32Clipboard::open(&error);
    ASSERT_TRUE(clipboard) << error;
    ASSERT_TRUE(clipboard->setText(gbk("试条码€-1")).isOk());
    EXPECT_EQ(clipboard->servedCount(), 0u) << "nothing is made before someone asks";
    EXPECT_EQ(clipboardText(), L"试条码€-1");
    EXPECT_EQ(clipboard->servedCount(), 1u);
    EXPECT_TRUE(clipboard->waitServed(0, 1s));

    ASSERT_TRUE(clipboard->setText(gbk("second")).isOk());
    EXPECT_FALSE(clipboard->waitServed(1, 100ms)) << "not fetched yet";
    EXPECT_EQ(clipboardText(), L"second");
    EXPECT_EQ(clipboard->servedCount(), 2u);
}

TEST(Win32Clipboard, StopsWaitingWhenAnotherProgramTakesTheClipboard) {
    std::string error;
    auto clipboard = Win32Clipboard::open(&error);
    ASSERT_TRUE(clipboard) << error;
    ASSERT_TRUE(clipboard->setText(gbk("mine")).isOk());
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(clipboard->waitServed(0, 5s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
}

TEST(Win32Clipboard, LeavesTheTextBehindWhenItEnds) {
    std::string error;
    auto clipboard = Win32Clipboard::open(&error);
    ASSERT_TRUE(clipboard) << error;
    ASSERT_TRUE(clipboard->setText(gbk("kept")).isOk());
    clipboard.reset();
    EXPECT_EQ(clipboardText(), L"kept");
}

TEST(SingleInstance, OnlyTheFirstHoldsTheEventUntilItEnds) {
    const std::wstring name = L"korvel-test-" + std::to_wstring(GetCurrentProcessId());
    auto first = std::make_unique<korvel::platform::SingleInstance>(name);
    EXPECT_TRUE(first->acquire());
    korvel::platform::SingleInstance second(name);
    EXPECT_FALSE(second.acquire());
    first.reset();
    EXPECT_TRUE(second.acquire());
}

TEST(StorageFolder, IsKorvelInTheDocumentsKnownFolder) {
    const auto documents = korvel::platform::documentsFolder();
    EXPECT_EQ(documents.filename(), L"Documents") << documents.string();
    EXPECT_EQ(korvel::platform::storageFolder().wstring(), (documents / L"Korvel\\").wstring());
    EXPECT_EQ(korvel::platform::storageFolder("D:\\data").wstring(), L"D:\\data\\");
}

// Windows marks a file read-only with an attribute: such a file is never replaced.
TEST(IniFileOnWindows, ReadOnlyFileIsLeftAsItWas) {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    const auto folder =
        std::filesystem::path(temp) / (L"korvel-ini-ro-" + std::to_wstring(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    const auto file = folder / L"config.ini";
    ASSERT_TRUE(korvel::settings::writeIniString(file, "s", "k", "v"));
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(korvel::settings::writeIniString(file, "s", "k", "changed"));
    EXPECT_EQ(korvel::settings::readIniString(file, "s", "k", ""), "v");
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) files += e.is_regular_file();
    EXPECT_EQ(files, 1u) << "no temporary file left beside it";
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(korvel::settings::writeIniString(file, "s", "k", "changed"));
    std::filesystem::remove_all(folder);
}

// Ctrl+C in the console reaches the program as a stop request (and does not
// end the process). Wine refuses to generate Ctrl+Break for a whole console.
TEST(ConsoleStop, CtrlCAsksForTheStop) {
    FreeConsole();
    if (!AllocConsole()) GTEST_SKIP() << "no console to send events in: " << GetLastError();
    std::atomic<int> requests{0};
    korvel::platform::ConsoleStop stop([&] { ++requests; });
    ASSERT_TRUE(stop.installed());
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    for (int i = 0; i < 250 && requests < 1; ++i) Sleep(20);
    EXPECT_EQ(requests.load(), 1);
    stop.finished();
}
