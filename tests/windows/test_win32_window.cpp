// korvel.exe's window, driven from outside as a user would through its
// controls: a phone over real TCP sends barcodes that appear in the history
// box, the calendar shows a chosen day from the real SQLite file, search and
// hand entry, the tray hides and shows the window, a later start brings it
// forward, and the close and exit questions answer with Chinese buttons; the
// windows beside it (device names, export, the check tool, the output rules).
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "about/Licences.h"
#include "about/Version.h"
#include "app/win32/SideWindowIds.h"
#include "app/win32/WindowIds.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsPanels.h"
#include "settings/SettingsState.h"
#include "text/Gbk.h"
#include "windows/KorvelProcess.h"
#include "windows/TestPhone.h"

using namespace std::chrono_literals;
using namespace korvel::app::win32;
using korvel::wintest::KorvelProcess;
using korvel::wintest::Phone;

namespace {

constexpr wchar_t kTitle[] = L"Korvel电脑端 " KORVEL_DISPLAY_VERSION;

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

std::wstring textOf(HWND control) {
    const LRESULT length = SendMessageW(control, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

std::string utf8(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                            nullptr, nullptr);
    return out;
}

bool contains(const std::wstring& text, const std::wstring& part) {
    return text.find(part) != std::wstring::npos;
}

// Memory inside the receiver's process, for the calendar's messages, whose
// pointers the system does not carry across processes.
class RemoteMemory {
public:
    RemoteMemory(HANDLE process, size_t size) : process_(process) {
        at_ = VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    }
    ~RemoteMemory() {
        if (at_) VirtualFreeEx(process_, at_, 0, MEM_RELEASE);
    }
    template <typename T>
    void write(const T& value) {
        WriteProcessMemory(process_, at_, &value, sizeof value, nullptr);
    }
    template <typename T>
    T read() const {
        T value{};
        ReadProcessMemory(process_, at_, &value, sizeof value, nullptr);
        return value;
    }
    LPARAM address() const { return reinterpret_cast<LPARAM>(at_); }

private:
    HANDLE process_;
    void* at_ = nullptr;
};

// A message box of the process with this title, once it shows.
HWND findBox(DWORD process, const std::wstring& title) {
    struct Search {
        DWORD process;
        const std::wstring* title;
        HWND found;
    } search{process, &title, nullptr};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            wchar_t cls[64] = {}, text[128] = {};
            GetClassNameW(w, cls, 64);
            GetWindowTextW(w, text, 128);
            if (owner != s->process || std::wstring(cls) != L"#32770" || *s->title != text ||
                !IsWindowVisible(w))
                return TRUE;
            s->found = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The message of a box: its static text.
std::wstring boxMessage(HWND box) {
    std::wstring found;
    EnumChildWindows(
        box,
        [](HWND child, LPARAM p) -> BOOL {
            wchar_t cls[32] = {}, text[512] = {};
            GetClassNameW(child, cls, 32);
            GetWindowTextW(child, text, 512);
            if (lstrcmpiW(cls, L"Static") != 0 || !*text) return TRUE;
            *reinterpret_cast<std::wstring*>(p) = text;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

int boxesTitled(DWORD process, const std::wstring& title) {
    struct Count {
        DWORD process;
        const std::wstring* title;
        int n;
    } count{process, &title, 0};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto* c = reinterpret_cast<Count*>(p);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            wchar_t cls[64] = {}, text[128] = {};
            GetClassNameW(w, cls, 64);
            GetWindowTextW(w, text, 128);
            if (owner == c->process && std::wstring(cls) == L"#32770" && *c->title == text &&
                IsWindowVisible(w))
                ++c->n;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count.n;
}

std::wstring buttonText(HWND box, int id) {
    wchar_t text[64] = {};
    GetDlgItemTextW(box, id, text, 64);
    return text;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { start(); }

    // Starts korvel.exe's window with this config.ini (GBK; empty: none) and registers a phone.
    void start(const std::string& configIni = {}) {
        // A session of our own: never the user's running program, nor another test's.
        const std::wstring instance = L"korvel-window-test-" +
                                      std::to_wstring(GetCurrentProcessId()) + L"-" +
                                      std::to_wstring(GetTickCount64());
        SetEnvironmentVariableW(L"KORVEL_INSTANCE_NAME", instance.c_str());
        korvel_ = std::make_unique<KorvelProcess>(configIni);
        ASSERT_TRUE(korvel_->startWindow(kTitle, 60s)) << "no main window";
        window_ = korvel_->window();
        // The server listens once the settings are read: a phone gets in then.
        ASSERT_TRUE(waitFor(
            [this] {
                phone_ = std::make_unique<Phone>(korvel_->port());
                return phone_->registration() == "loginin";
            },
            60s))
            << "the window's receiver never answered a phone";
    }

    // The settings as stored now, read from a copy of config.ini.
    korvel::settings::SettingsState storedSettings() const {
        const std::filesystem::path copy = korvel_->storage().parent_path() / L"read";
        std::filesystem::create_directories(copy);
        korvel::settings::SettingsState state;
        std::error_code ec;
        // Removed first: copying over the copy of an earlier read fails now and then under Wine.
        std::filesystem::remove(copy / L"config.ini", ec);
        std::filesystem::copy_file(korvel_->storage() / L"config.ini", copy / L"config.ini",
                                   std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) return state;
        korvel::settings::SettingsPanels panels;
        korvel::settings::SettingsFile(copy / L"config.ini", state, panels).readAll();
        return state;
    }

    HWND control(int id) const { return GetDlgItem(window_, id); }
    void menu(int id) const { PostMessageW(window_, WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    void click(int id) const { SendMessageW(control(id), BM_CLICK, 0, 0); }
    void type(int id, const wchar_t* text) const {
        SendMessageW(control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    }
    // Answers the box titled `title` with the button `id`; the button texts it showed.
    std::pair<std::wstring, std::wstring> answer(const std::wstring& title, int id, int first,
                                                 int second) {
        HWND box = nullptr;
        EXPECT_TRUE(waitFor([&] {
            return (box = findBox(korvel_->processId(), title)) != nullptr;
        })) << "no box "
            << utf8(title);
        if (!box) return {};
        const auto texts = std::make_pair(buttonText(box, first), buttonText(box, second));
        SendMessageW(GetDlgItem(box, id), BM_CLICK, 0, 0);
        return texts;
    }

    std::unique_ptr<KorvelProcess> korvel_;
    HWND window_ = nullptr;
    std::unique_ptr<Phone> phone_;
};

TEST_F(WindowTest, HasTheFormsControls) {
    wchar_t cls[64] = {};
    ASSERT_NE(control(kCalendar), nullptr);
    GetClassNameW(control(kCalendar), cls, 64);
    EXPECT_EQ(std::wstring(cls), L"SysMonthCal32");
    ASSERT_NE(control(kStatus), nullptr);
    GetClassNameW(control(kStatus), cls, 64);
    EXPECT_EQ(std::wstring(cls), L"msctls_statusbar32");
    EXPECT_TRUE(IsWindowVisible(control(kCodePicture)));
    EXPECT_FALSE(IsWindowVisible(control(kCalendar)));
    EXPECT_EQ(textOf(control(kAddSearch)), L"输入条码点击搜索或添加");
    EXPECT_EQ(textOf(control(kRecordGroup)), L"结果显示");
}

TEST_F(WindowTest, BarcodesDaysSearchAndHandEntry) {
    EXPECT_EQ(phone_->add("6901234567890"), "success");
    EXPECT_EQ(phone_->add("条码试"), "success");
    HWND history = control(kHistory);
    EXPECT_TRUE(waitFor([&] {
        const std::wstring text = textOf(history);
        return contains(text, L", winphone, 6901234567890\r\n") &&
               contains(text, L", winphone, 条码试");
    })) << utf8(textOf(history));

    // Hand entry goes to the top of the history box; the box shows its placeholder again.
    type(kAddSearch, L"手输HAND1");
    click(kAdd);
    EXPECT_TRUE(waitFor([&] { return textOf(history).find(L"手输HAND1") != std::wstring::npos; }));
    const std::wstring firstLine = textOf(history).substr(0, textOf(history).find(L"\r\n"));
    EXPECT_TRUE(contains(firstLine, L"手输HAND1")) << utf8(firstLine);
    EXPECT_EQ(textOf(control(kAddSearch)), L"输入条码点击搜索或添加");

    // Search brings the results box to the front, newest first.
    type(kAddSearch, L"690");
    click(kSearch);
    HWND results = control(kLiveSearch);
    EXPECT_TRUE(waitFor([&] { return IsWindowVisible(results) && !IsWindowVisible(history); }));
    EXPECT_TRUE(contains(textOf(results), L"1, ")) << utf8(textOf(results));
    EXPECT_TRUE(contains(textOf(results), L"6901234567890"));
    EXPECT_FALSE(contains(textOf(results), L"HAND1"));
    // "添加" with the placeholder showing adds nothing but switches back.
    click(kAdd);
    EXPECT_TRUE(waitFor([&] { return IsWindowVisible(history) && !IsWindowVisible(results); }));

    // Records of another day, uploaded by the phone, show when that day is picked.
    EXPECT_EQ(phone_->upload({"20250101|08:00:00|p|A1|r1", "20250101|08:00:01|p|日期二|"}),
              "success_upload_alldata");
    menu(kViewHistory);
    HWND calendar = control(kCalendar);
    ASSERT_TRUE(waitFor([&] { return IsWindowVisible(calendar) != FALSE; }));
    EXPECT_FALSE(IsWindowVisible(control(kCodePicture)));
    RemoteMemory memory(korvel_->process(), 4096);
    SYSTEMTIME day{};
    day.wYear = 2025;
    day.wMonth = 1;
    day.wDay = 1;
    memory.write(day);
    ASSERT_TRUE(SendMessageW(calendar, MCM_SETCURSEL, 0, memory.address()));
    // A click on that day, found with the calendar's own hit test.
    RECT area;
    GetClientRect(calendar, &area);
    POINT at{-1, -1};
    for (int y = 0; y < area.bottom && at.x < 0; y += 3)
        for (int x = 0; x < area.right && at.x < 0; x += 3) {
            MCHITTESTINFO hit{};
            hit.cbSize = offsetof(MCHITTESTINFO, rc);  // the oldest form every system takes
            hit.pt = {x, y};
            memory.write(hit);
            SendMessageW(calendar, MCM_HITTEST, 0, memory.address());
            hit = memory.read<MCHITTESTINFO>();
            if (hit.uHit == MCHT_CALENDARDATE && hit.st.wYear == 2025 && hit.st.wMonth == 1 &&
                hit.st.wDay == 1)
                at = {x + 2, y + 2};
        }
    ASSERT_GE(at.x, 0) << "the calendar shows no 2025-01-01";
    PostMessageW(calendar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    PostMessageW(calendar, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    EXPECT_TRUE(waitFor([&] {
        return textOf(history) ==
               L"1, 20250101, 08:00:00, p, A1\r\n2, 20250101, 08:00:01, p, 日期二";
    })) << utf8(textOf(history));
}

TEST_F(WindowTest, AVeryLongBarcodeIsShownCutAndTheNextLineFollows) {
    const std::string longCode(6000, '7');
    EXPECT_EQ(phone_->add(longCode), "success");
    EXPECT_EQ(phone_->add("NEXT-1"), "success");
    HWND history = control(kHistory);
    ASSERT_TRUE(waitFor([&] { return contains(textOf(history), L"NEXT-1"); }))
        << utf8(textOf(history)).substr(0, 200);
    const std::wstring text = textOf(history);
    const size_t firstEnd = text.find(L"\r\n");
    ASSERT_NE(firstEnd, std::wstring::npos);
    EXPECT_EQ(firstEnd, 4097u) << "4096 characters and the ellipsis";
    EXPECT_EQ(text[firstEnd - 1], L'\x2026');
    EXPECT_TRUE(contains(text.substr(firstEnd), L", winphone, NEXT-1"));
}

TEST_F(WindowTest, TrayHidesAndShowsAndALaterStartBringsItForward) {
    PostMessageW(window_, kTrayMessage, kTrayIconId, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(waitFor([&] { return !IsWindowVisible(window_); }));
    PostMessageW(window_, kTrayMessage, kTrayIconId, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(waitFor([&] { return IsWindowVisible(window_) && !IsIconic(window_); }));

    ShowWindow(window_, SW_MINIMIZE);
    ASSERT_TRUE(waitFor([&] { return IsIconic(window_) != FALSE; }));
    EXPECT_EQ(korvel_->startAgain(60s), std::optional<DWORD>(0));
    EXPECT_TRUE(waitFor([&] { return IsWindowVisible(window_) && !IsIconic(window_); }));

    // "最小化至托盘" ticked: minimising hides the window; "显示界面" brings it back.
    menu(kMinimizeToTray);
    ASSERT_TRUE(waitFor([&] { return storedSettings().minimizeToTray; }));
    ShowWindow(window_, SW_MINIMIZE);
    EXPECT_TRUE(waitFor([&] { return !IsWindowVisible(window_); }));
    menu(kShowWindow);
    EXPECT_TRUE(waitFor([&] { return IsWindowVisible(window_) && !IsIconic(window_); }));

    // Hidden in the tray, it stays hidden.
    PostMessageW(window_, kTrayMessage, kTrayIconId, WM_LBUTTONDBLCLK);
    ASSERT_TRUE(waitFor([&] { return !IsWindowVisible(window_); }));
    EXPECT_EQ(korvel_->startAgain(60s), std::optional<DWORD>(0));
    EXPECT_FALSE(IsWindowVisible(window_));
}

TEST_F(WindowTest, CloseQuestionMinimisesThenEndsWithoutTellingThePhones) {
    PostMessageW(window_, WM_CLOSE, 0, 0);
    EXPECT_EQ(answer(L"提示", IDCANCEL, IDOK, IDCANCEL),
              std::make_pair(std::wstring(L"确认退出"), std::wstring(L"最小化")));
    EXPECT_TRUE(waitFor([&] { return !IsWindowVisible(window_); }));
    EXPECT_TRUE(waitFor([&] { return findBox(korvel_->processId(), L"提示") == nullptr; }));

    PostMessageW(window_, WM_CLOSE, 0, 0);
    answer(L"提示", IDOK, IDOK, IDCANCEL);
    EXPECT_EQ(korvel_->waitForExit(30s), std::optional<DWORD>(0));
    EXPECT_EQ(phone_->receive(500), "(no reply)");
}

TEST_F(WindowTest, ExitQuestionNoKeepsRunningYesSaysGoodbye) {
    menu(kQuit);
    EXPECT_EQ(answer(L"确认退出", IDNO, IDYES, IDNO),
              std::make_pair(std::wstring(L"是"), std::wstring(L"否")));
    EXPECT_EQ(phone_->add("AFTER-NO"), "success");

    menu(kQuit);
    answer(L"确认退出", IDYES, IDYES, IDNO);
    EXPECT_EQ(phone_->receive(10000), "loginout");
    EXPECT_EQ(korvel_->waitForExit(30s), std::optional<DWORD>(0));
}

// Only known phones type: a phone not known yet is asked about, one question
// at a time; the one allowed joins the stored device names.
class KnownPhonesTest : public WindowTest {
protected:
    void SetUp() override { start(korvel::text::utf8ToGbk("[连接]\r\n只接受已知设备=真\r\n")); }
};

TEST_F(KnownPhonesTest, AsksAboutEachNewPhoneInTurn) {
    Phone second(korvel_->port(), "secondphone");
    ASSERT_EQ(second.registration(), "loginin");
    EXPECT_EQ(phone_->add("K1"), "success");
    EXPECT_EQ(second.add("K2"), "success");
    HWND box = nullptr;
    ASSERT_TRUE(waitFor([&] { return (box = findBox(korvel_->processId(), L"提示")) != nullptr; }));
    EXPECT_EQ(boxMessage(box), L"新设备 winphone 请求输入条码，是否允许？");
    EXPECT_EQ(boxesTitled(korvel_->processId(), L"提示"), 1);
    EXPECT_EQ(answer(L"提示", IDYES, IDYES, IDNO),
              std::make_pair(std::wstring(L"是"), std::wstring(L"否")));

    // The next question, about the other phone, once the first is answered.
    ASSERT_TRUE(waitFor([&] {
        box = findBox(korvel_->processId(), L"提示");
        return box && boxMessage(box) == L"新设备 secondphone 请求输入条码，是否允许？";
    })) << utf8(box ? boxMessage(box) : L"");
    answer(L"提示", IDNO, IDYES, IDNO);
    const std::vector<std::string> ids = storedSettings().deviceNames.deviceIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), "winphone"), ids.end());
    EXPECT_EQ(std::find(ids.begin(), ids.end(), "secondphone"), ids.end());
}

// ---- the windows beside the main window ------------------------------------------

// A top-level window of the process with this class, once it shows.
HWND findShown(DWORD process, const wchar_t* className) {
    struct Search {
        DWORD process;
        const wchar_t* cls;
        HWND found;
    } search{process, className, nullptr};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            wchar_t cls[64] = {};
            GetClassNameW(w, cls, 64);
            if (owner != s->process || std::wstring(cls) != s->cls || !IsWindowVisible(w))
                return TRUE;
            s->found = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A list view of the receiver's process, read and clicked through memory of that process.
class RemoteList {
public:
    RemoteList(HANDLE process, HWND list) : list_(list), memory_(process, 8192) {}

    int rows() const { return static_cast<int>(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0)); }
    std::wstring cell(int row, int column) {
        struct Block {
            LVITEMW item;
            wchar_t text[1024];
        };
        Block block{};
        block.item.iSubItem = column;
        block.item.cchTextMax = 1024;
        block.item.pszText = reinterpret_cast<wchar_t*>(memory_.address() + offsetof(Block, text));
        memory_.write(block);
        const auto n =
            static_cast<size_t>(SendMessageW(list_, LVM_GETITEMTEXTW, row, memory_.address()));
        block = memory_.read<Block>();
        return std::wstring(block.text, std::min<size_t>(n, 1023));
    }
    // The first row whose `column` reads `text`, or -1.
    int find(int column, const std::wstring& text) {
        for (int r = 0; r < rows(); ++r)
            if (cell(r, column) == text) return r;
        return -1;
    }
    // A click in the middle of the cell, as the mouse gives it.
    void click(int row, int column) {
        RECT cell{};
        cell.top = column;
        cell.left = LVIR_BOUNDS;
        memory_.write(cell);
        ASSERT_TRUE(SendMessageW(list_, LVM_GETSUBITEMRECT, row, memory_.address()));
        cell = memory_.read<RECT>();
        const LPARAM at = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
        PostMessageW(list_, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(list_, WM_LBUTTONUP, 0, at);
    }
    // Types into the cell's in-place editor and ends it with Enter.
    void edit(int row, int column, const std::wstring& text, std::wstring* before = nullptr) {
        click(row, column);
        HWND editor = nullptr;
        ASSERT_TRUE(waitFor([&] {
            return (editor = FindWindowExW(list_, nullptr, L"Edit", nullptr));
        })) << "no in-place editor";
        if (before) *before = textOf(editor);
        SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        PostMessageW(editor, WM_KEYDOWN, VK_RETURN, 1);
    }

private:
    HWND list_;
    RemoteMemory memory_;
};

// Answers the box "更改来源设备代号" with `text` and the button `id`; the text it offered.
std::wstring answerNameBox(DWORD process, int id, const std::wstring& text) {
    HWND box = nullptr;
    EXPECT_TRUE(waitFor([&] { return (box = findBox(process, L"更改来源设备代号")) != nullptr; }))
        << "no name box";
    if (!box) return {};
    HWND edit = FindWindowExW(box, nullptr, L"Edit", nullptr);
    const std::wstring offered = textOf(edit);
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    EXPECT_EQ(textOf(GetDlgItem(box, IDOK)), L"确定");
    EXPECT_EQ(textOf(GetDlgItem(box, IDCANCEL)), L"取消");
    PostMessageW(GetDlgItem(box, id), BM_CLICK, 0, 0);
    EXPECT_TRUE(waitFor([&] { return !IsWindow(box); })) << "the name box stayed";
    return offered;
}

// "输入间隔…": the box offers the stored pace; a value out of range is refused
// with its note and nothing is stored; a good one is stored at once.
TEST_F(WindowTest, ThePaceItemRefusesAValueOutOfRangeAndStoresAGoodOne) {
    const auto enter = [&](const std::wstring& text) {
        menu(kPace);
        HWND box = nullptr;
        EXPECT_TRUE(waitFor([&] {
            return (box = findBox(korvel_->processId(), L"输入间隔（毫秒）")) != nullptr;
        })) << "no pace box";
        if (!box) return std::wstring();
        HWND edit = FindWindowExW(box, nullptr, L"Edit", nullptr);
        const std::wstring offered = textOf(edit);
        SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        EXPECT_TRUE(waitFor([&] { return !IsWindow(box); })) << "the pace box stayed";
        return offered;
    };
    EXPECT_EQ(enter(L"300"), L"0");
    HWND note = nullptr;
    ASSERT_TRUE(
        waitFor([&] { return (note = findBox(korvel_->processId(), L"信息：")) != nullptr; }));
    EXPECT_NE(FindWindowExW(note, nullptr, L"Static", L"输入间隔应为0到200之间的整数"), nullptr);
    SendMessageW(GetDlgItem(note, IDOK), BM_CLICK, 0, 0);
    EXPECT_EQ(storedSettings().paceMs, 0);

    EXPECT_EQ(enter(L"25"), L"0");
    EXPECT_TRUE(waitFor([&] { return storedSettings().paceMs == 25; }));
    EXPECT_EQ(enter(L"40"), L"25");
    EXPECT_TRUE(waitFor([&] { return storedSettings().paceMs == 40; }));
}

TEST_F(WindowTest, DeviceEditorRenamesAPhoneAndItsLinesShowTheNickname) {
    auto answerNameBox = [&](int id, const std::wstring& text) {
        return ::answerNameBox(korvel_->processId(), id, text);
    };
    EXPECT_EQ(phone_->add("BEFORE-NAME"), "success");
    menu(kDeviceNames);
    HWND editor = nullptr;
    ASSERT_TRUE(
        waitFor([&] { return (editor = findShown(korvel_->processId(), L"KorvelDeviceNames")); }));
    EXPECT_EQ(textOf(editor), L"来源信息设置");
    RemoteList list(korvel_->process(), GetDlgItem(editor, kDeviceList));
    // The map's two devices, then the phone that registered, with its address and time.
    int row = -1;
    ASSERT_TRUE(waitFor([&] { return (row = list.find(2, L"winphone")) >= 0; }));
    EXPECT_EQ(list.cell(0, 2), L"null");
    EXPECT_EQ(list.cell(0, 3), L"佚名");
    EXPECT_EQ(list.cell(1, 3), L"路人");
    EXPECT_EQ(list.cell(row, 1).rfind(L"127.0.0.1:", 0), 0u) << utf8(list.cell(row, 1));
    EXPECT_FALSE(list.cell(row, 4).empty());

    // A click on the row asks for the name in a box; 取消 changes nothing.
    list.click(row, 3);
    EXPECT_EQ(answerNameBox(IDCANCEL, L"丢弃"), L"winphone");
    list.click(row, 3);
    EXPECT_EQ(answerNameBox(IDOK, L"仓库一"), L"winphone");
    EXPECT_TRUE(waitFor([&] { return list.cell(row, 3) == L"仓库一"; }));
    EXPECT_EQ(phone_->add("AFTER-NAME"), "success");
    HWND history = control(kHistory);
    EXPECT_TRUE(waitFor([&] { return contains(textOf(history), L", 仓库一, AFTER-NAME"); }))
        << utf8(textOf(history));

    // "刷新来源信息" asks, then shows the day again with the names as they are now.
    PostMessageW(GetDlgItem(editor, kDeviceRefresh), BM_CLICK, 0, 0);
    EXPECT_EQ(answer(L"提示", IDYES, IDYES, IDNO),
              std::make_pair(std::wstring(L"是"), std::wstring(L"否")));
    EXPECT_TRUE(waitFor([&] { return contains(textOf(history), L", 仓库一, BEFORE-NAME"); }))
        << utf8(textOf(history));

    // An empty name removes the device from the map: its row goes.
    list.click(row, 3);
    EXPECT_EQ(answerNameBox(IDOK, L""), L"仓库一");
    EXPECT_TRUE(waitFor([&] { return list.find(2, L"winphone") < 0 && list.rows() == 2; }));
    // Closing only hides the window; the menu item shows it again.
    PostMessageW(editor, WM_CLOSE, 0, 0);
    EXPECT_TRUE(waitFor([&] { return !IsWindowVisible(editor); }));
    menu(kDeviceNames);
    EXPECT_TRUE(
        waitFor([&] { return findShown(korvel_->processId(), L"KorvelDeviceNames") == editor; }));
}

// Answers the export's save dialog with `file`.
void saveAs(DWORD process, const std::filesystem::path& file) {
    HWND dialog = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dialog = findBox(process, L"另存为")) != nullptr; }))
        << "no save dialog";
    HWND name = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (int id : {0x47c, 0x480}) {  // cmb13 (a combo box with an edit), edt1
            HWND c = GetDlgItem(dialog, id);
            if (!c) continue;
            HWND inner = FindWindowExW(c, nullptr, L"Edit", nullptr);
            name = inner ? inner : c;
            return true;
        }
        return false;
    })) << "no file name box";
    SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(file.wstring().c_str()));
    PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
}

std::string fileHead(const std::filesystem::path& file, size_t n) {
    std::string bytes(n, '\0');
    FILE* f = _wfopen(file.c_str(), L"rb");
    if (!f) return {};
    bytes.resize(std::fread(bytes.data(), 1, n, f));
    std::fclose(f);
    return bytes;
}

#ifdef KORVEL_WITH_OUTPUT_RULES
// "输出规则…": a rule typed into the window's cells shows on the test line what a
// barcode would type, and 保存 writes it to rules.txt; a bad expression is
// refused with its reason and the file stays as it was.
TEST_F(WindowTest, OutputRulesWindowSavesATypedRuleAndRefusesABadExpression) {
    const std::filesystem::path file = korvel_->storage() / L"rules.txt";
    const auto open = [this] {
        menu(kOutputRules);
        HWND window = nullptr;
        EXPECT_TRUE(waitFor(
            [&] { return (window = findShown(korvel_->processId(), L"KorvelOutputRules")); }));
        return window;
    };
    HWND rules = open();
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(textOf(rules), L"输出规则");
    HWND listView = GetDlgItem(rules, kRulesList);
    RemoteList list(korvel_->process(), listView);
    EXPECT_EQ(list.rows(), 0);
    // 添加 opens the new rule's expression for typing.
    const auto add = [&](const wchar_t* expression) {
        PostMessageW(GetDlgItem(rules, kRulesAdd), BM_CLICK, 0, 0);
        HWND editor = nullptr;
        ASSERT_TRUE(waitFor([&] {
            return (editor = FindWindowExW(listView, nullptr, L"Edit", nullptr));
        })) << "no in-place editor";
        SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(expression));
        PostMessageW(editor, WM_KEYDOWN, VK_RETURN, 1);
    };
    add(LR"(^ABC(\d+)$)");
    ASSERT_TRUE(waitFor([&] { return list.rows() == 1 && list.cell(0, 0) == LR"(^ABC(\d+)$)"; }));
    EXPECT_EQ(list.cell(0, 3), L"{barcode}{ENTER}");
    list.edit(0, 3, L"{1}{TAB}{barcode}{ENTER}");
    ASSERT_TRUE(waitFor([&] { return list.cell(0, 3) == L"{1}{TAB}{barcode}{ENTER}"; }));

    HWND result = GetDlgItem(rules, kRulesTestResult);
    const struct {
        const wchar_t* barcode;
        const wchar_t* typed;
    } tests[] = {
        {L"ABC123", L"123{TAB}ABC123{ENTER}    （第1条规则）"},
        {L"XABC123", L"XABC123    （没有匹配的规则，按原方式输出）"},
    };
    for (const auto& t : tests) {
        SCOPED_TRACE(utf8(t.barcode));
        SendMessageW(GetDlgItem(rules, kRulesTestBarcode), WM_SETTEXT, 0,
                     reinterpret_cast<LPARAM>(t.barcode));
        EXPECT_TRUE(waitFor([&] { return textOf(result) == t.typed; })) << utf8(textOf(result));
    }

    PostMessageW(GetDlgItem(rules, kRulesSave), BM_CLICK, 0, 0);
    ASSERT_TRUE(waitFor([&] { return !IsWindowVisible(rules); }));
    const std::string saved = fileHead(file, 1 << 16);
    EXPECT_NE(saved.find("\n[rule]\nmatch=^ABC(\\d+)$\ndevice=\ncontrols=keep\n"
                         "output={1}{TAB}{barcode}{ENTER}\n"),
              std::string::npos)
        << saved;

    // Opened again: the stored rule, and a second one whose expression does not compile.
    rules = open();
    ASSERT_NE(rules, nullptr);
    listView = GetDlgItem(rules, kRulesList);
    RemoteList again(korvel_->process(), listView);
    ASSERT_TRUE(waitFor([&] { return again.rows() == 1; }));
    EXPECT_EQ(again.cell(0, 3), L"{1}{TAB}{barcode}{ENTER}");
    add(L"ABC(");
    HWND refusal = GetDlgItem(rules, kRulesRefusal);
    EXPECT_TRUE(waitFor([&] {
        return again.rows() == 2 &&
               textOf(refusal) == L"第2条规则有误：bad expression: missing ): ABC(";
    })) << utf8(textOf(refusal));
    PostMessageW(GetDlgItem(rules, kRulesSave), BM_CLICK, 0, 0);
    EXPECT_TRUE(waitFor([&] {
        return textOf(refusal) == L"第2条规则有误，未保存：bad expression: missing ): ABC(";
    })) << utf8(textOf(refusal));
    EXPECT_TRUE(IsWindowVisible(rules));
    EXPECT_EQ(fileHead(file, 1 << 16), saved);
    PostMessageW(GetDlgItem(rules, kRulesCancel), BM_CLICK, 0, 0);
    EXPECT_TRUE(waitFor([&] { return !IsWindowVisible(rules); }));
    EXPECT_EQ(fileHead(file, 1 << 16), saved);
}
#endif

TEST_F(WindowTest, AboutWindowKeepsItsSizeShowsTheVersionAndItsLicenceLinkTheLicences) {
    menu(kAbout);
    HWND about = nullptr;
    ASSERT_TRUE(waitFor([&] { return (about = findShown(korvel_->processId(), L"KorvelAbout")); }));
    EXPECT_EQ(textOf(about), L"关于Korvel");
    const UINT dpi = GetDpiForWindow(about);
    RECT outer;
    GetWindowRect(about, &outer);
    EXPECT_EQ(outer.right - outer.left, MulDiv(312, static_cast<int>(dpi), 96));
    EXPECT_EQ(outer.bottom - outer.top, MulDiv(130, static_cast<int>(dpi), 96));
    EXPECT_EQ(textOf(GetDlgItem(about, kAboutVersion)), L"Korvel " KORVEL_VERSION);
    // The links and the version lie whole inside the window's client area.
    RECT client;
    GetClientRect(about, &client);
    for (int id : {kAboutSite, kAboutLicences, kAboutVersion}) {
        SCOPED_TRACE(id);
        HWND link = GetDlgItem(about, id);
        ASSERT_NE(link, nullptr);
        RECT place;
        GetWindowRect(link, &place);
        MapWindowPoints(nullptr, about, reinterpret_cast<POINT*>(&place), 2);
        EXPECT_GE(place.top, client.top);
        EXPECT_LE(place.bottom, client.bottom);
        EXPECT_LE(place.right, client.right);
    }
    HWND licenceLink = GetDlgItem(about, kAboutLicences);
    EXPECT_EQ(textOf(licenceLink), L"<a>许可证…</a>");

    // A click on the link's text opens the licence window with the whole text.
    const LPARAM at =
        MAKELPARAM(MulDiv(8, static_cast<int>(dpi), 96), MulDiv(6, static_cast<int>(dpi), 96));
    PostMessageW(licenceLink, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(licenceLink, WM_LBUTTONUP, 0, at);
    HWND licences = nullptr;
    ASSERT_TRUE(
        waitFor([&] { return (licences = findShown(korvel_->processId(), L"KorvelLicences")); }));
    EXPECT_EQ(textOf(licences), L"许可证");
    std::string shown = utf8(textOf(GetDlgItem(licences, kLicenceText)));
    std::erase(shown, '\r');
    EXPECT_EQ(shown, korvel::about::licenceWindowText());
    EXPECT_NE(shown.find("third_party/tmpfileplus/*"), std::string::npos);

    // Closing the about window takes the licence window with it.
    PostMessageW(about, WM_CLOSE, 0, 0);
    EXPECT_TRUE(waitFor([&] { return !IsWindow(licences) && !IsWindow(about); }));
}

// Where an exported workbook is kept for openpyxl (scripts/test-windows reads it there).
std::filesystem::path keptFolder() {
    wchar_t folder[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableW(L"KORVEL_WINDOW_EXPORTS", folder, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::filesystem::path(folder) : std::filesystem::path();
}

TEST_F(WindowTest, ExportWritesTheDaysWorkbookWithTheMainWindowDisabledUntilItEnds) {
    EXPECT_EQ(phone_->add("000123"), "success");
    EXPECT_EQ(phone_->add("条码甲"), "success");
    ASSERT_TRUE(waitFor([&] { return contains(textOf(control(kHistory)), L"条码甲"); }));
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        (L"korvel-export-" + std::to_wstring(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / L"当日 导出.xlsx";
    std::filesystem::remove(file);

    menu(kExportDay);
    saveAs(korvel_->processId(), file);
    // The main window takes no input until the export ended.
    EXPECT_TRUE(waitFor([&] { return findBox(korvel_->processId(), L"信息：") != nullptr; }))
        << "no \"导出成功!\"";
    HWND box = findBox(korvel_->processId(), L"信息：");
    EXPECT_EQ(buttonText(box, 0xFFFF), L"导出成功!");
    EXPECT_FALSE(IsWindowEnabled(window_));
    EXPECT_EQ(fileHead(file, 4), std::string("PK\x03\x04", 4));
    if (box) PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    EXPECT_TRUE(waitFor([&] { return IsWindowEnabled(window_) != FALSE; }));
    const std::filesystem::path kept = keptFolder();
    if (!kept.empty())
        std::filesystem::copy_file(file, kept / L"当日 导出.xlsx",
                                   std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove_all(folder);
}

void putOnClipboard(const std::wstring& text) {
    ASSERT_TRUE(waitFor([] { return OpenClipboard(nullptr) != FALSE; }));
    EmptyClipboard();
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
}

std::wstring clipboardText() {
    std::wstring text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        text = static_cast<const wchar_t*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

// Files dropped on a window of the receiver, as the shell hands them over: a
// DROPFILES block in the receiving process, the paths wide and zero-ended.
void dropFiles(HANDLE process, HWND target, const std::vector<std::filesystem::path>& files) {
    std::vector<unsigned char> block(sizeof(DROPFILES));
    auto* header = reinterpret_cast<DROPFILES*>(block.data());
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    for (const auto& f : files) {
        const std::wstring path = f.wstring();
        const auto* bytes = reinterpret_cast<const unsigned char*>(path.c_str());
        block.insert(block.end(), bytes, bytes + (path.size() + 1) * sizeof(wchar_t));
    }
    block.insert(block.end(), sizeof(wchar_t), 0);
    // Given to the receiver, which frees it with DragFinish.
    void* at =
        VirtualAllocEx(process, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    ASSERT_NE(at, nullptr);
    WriteProcessMemory(process, at, block.data(), block.size(), nullptr);
    PostMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(at), 0);
}

TEST_F(WindowTest, CheckToolMarksAPastedListTypedCellsAndADroppedWorkbook) {
    EXPECT_EQ(phone_->add("SCANNED-1"), "success");
    RECT before;
    GetWindowRect(window_, &before);
    menu(kCheckTool);
    HWND panel = control(kCheckPanel);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitFor([&] { return IsWindowVisible(panel) != FALSE; }));
    RECT open;
    GetWindowRect(window_, &open);
    EXPECT_GT(open.right - open.left, before.right - before.left);  // widened for the panel
    HWND instruction = GetDlgItem(panel, kCheckInstruction);
    EXPECT_TRUE(contains(textOf(instruction), L"导入数据"));
    RemoteList grid(korvel_->process(), GetDlgItem(panel, kCheckGrid));
    EXPECT_EQ(grid.rows(), 4);  // the designed grid's empty rows

    auto marks = [&] {
        std::wstring all;
        for (int r = 0; r < grid.rows(); ++r)
            all += grid.cell(r, 0) + L"|" + grid.cell(r, 1) + L"|" + grid.cell(r, 2) + L"\n";
        return all;
    };
    putOnClipboard(L"SCANNED-1\r\nNOT-YET\r\nOTHER\r\n");
    PostMessageW(GetDlgItem(panel, kCheckPaste), BM_CLICK, 0, 0);
    EXPECT_TRUE(waitFor([&] {
        return marks() == L"1|SCANNED-1|已扫\n2|NOT-YET|未扫\n3|OTHER|未扫\n";
    })) << utf8(marks());
    EXPECT_FALSE(grid.cell(0, 3).empty());  // the time it was scanned
    EXPECT_FALSE(IsWindowVisible(instruction));

    // A barcode stored while the tool is open marks its row at once.
    EXPECT_EQ(phone_->add("NOT-YET"), "success");
    EXPECT_TRUE(waitFor([&] { return grid.cell(1, 2) == L"已扫"; })) << utf8(marks());
    // A barcode typed into the grid is marked when it arrives; Enter moves the
    // editor on (from the last row to the top of the next column).
    grid.edit(2, 1, L"TYPED-1");
    EXPECT_TRUE(waitFor([&] { return grid.cell(2, 1) == L"TYPED-1"; }));
    HWND list = GetDlgItem(panel, kCheckGrid);
    HWND next = nullptr;
    EXPECT_TRUE(waitFor([&] { return (next = FindWindowExW(list, nullptr, L"Edit", nullptr)); }));
    if (next) {
        EXPECT_EQ(textOf(next), L"已扫");  // row 0, column 2
        PostMessageW(next, WM_KEYDOWN, VK_ESCAPE, 1);
    }
    EXPECT_EQ(phone_->add("TYPED-1"), "success");
    EXPECT_TRUE(waitFor([&] { return grid.cell(2, 2) == L"已扫"; })) << utf8(marks());

    // "复制结果": barcode, state and time of each row, tab-separated, no header.
    // Sent, not posted: the copy is on the clipboard when the click returns.
    SendMessageW(GetDlgItem(panel, kCheckCopy), BM_CLICK, 0, 0);
    const std::wstring copied = clipboardText();
    EXPECT_EQ(copied.rfind(L"SCANNED-1\t已扫\t", 0), 0u) << utf8(copied);
    EXPECT_NE(copied.find(L"\r\nTYPED-1\t已扫\t"), std::wstring::npos) << utf8(copied);

    // "导出结果" writes a workbook, which dropped on the grid brings the list back.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        (L"korvel-check-" + std::to_wstring(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path results = folder / L"已扫状态 导出.xlsx";
    PostMessageW(GetDlgItem(panel, kCheckExport), BM_CLICK, 0, 0);
    saveAs(korvel_->processId(), results);
    HWND box = nullptr;
    EXPECT_TRUE(waitFor([&] { return (box = findBox(korvel_->processId(), L"信息：")); }));
    if (box) {
        EXPECT_EQ(buttonText(box, 0xFFFF), L"导出成功!");
        PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    }
    EXPECT_EQ(fileHead(results, 4), std::string("PK\x03\x04", 4));

    putOnClipboard(L"ZZZ");
    PostMessageW(GetDlgItem(panel, kCheckPaste), BM_CLICK, 0, 0);
    ASSERT_TRUE(waitFor([&] { return marks() == L"1|ZZZ|未扫\n"; })) << utf8(marks());
    dropFiles(korvel_->process(), panel, {results});
    EXPECT_TRUE(waitFor([&] {
        return marks() == L"1|SCANNED-1|已扫\n2|NOT-YET|已扫\n3|TYPED-1|已扫\n";
    })) << utf8(marks());

    // Only workbooks are taken; the grid stays as it was.
    dropFiles(korvel_->process(), panel, {folder / L"清单.txt"});
    EXPECT_TRUE(waitFor([&] { return findBox(korvel_->processId(), L"提醒") != nullptr; }));
    if (HWND refused = findBox(korvel_->processId(), L"提醒")) {
        EXPECT_EQ(buttonText(refused, 0xFFFF), L"仅支持拖入Excel格式文件");
        PostMessageW(GetDlgItem(refused, IDOK), BM_CLICK, 0, 0);
    }
    EXPECT_EQ(grid.rows(), 3);

    const std::filesystem::path kept = keptFolder();
    if (!kept.empty())
        std::filesystem::copy_file(results, kept / L"已扫状态 导出.xlsx",
                                   std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove_all(folder);

    // The menu item closes it again; the record panel comes back.
    menu(kCheckTool);
    EXPECT_TRUE(waitFor([&] { return !IsWindowVisible(panel); }));
    RECT closed;
    GetWindowRect(window_, &closed);
    EXPECT_EQ(closed.right - closed.left, before.right - before.left);
}

}  // namespace
