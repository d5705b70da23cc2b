// A front end with no toolkit at all drives every feature through the
// receiver's calls and ReceiverView events alone, against a real phone over
// TCP and a real history file: what a window offers needs nothing else.
#include <fstream>
#include <iterator>
#include <sstream>

#include "ReceiverFixture.h"
#include "link/TimeTexts.h"
#include "receiver/workbooks/CheckTool.h"
#include "receiver/workbooks/ExportJob.h"
#include "settings/DeviceEditorRows.h"
#include "store/HistoryStore.h"

namespace korvel::receiver {
namespace {

using namespace fixture;

std::string gbk(const char* utf8) { return text::utf8ToGbk(utf8); }
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class ThinFrontEnd : public ReceiverTest {
protected:
    const std::string key{settings::kDefaultLinkKey};

    // A phone that registers (version 62: it can be asked for all records).
    std::unique_ptr<phone::PhoneConnection> registeredPhone(const std::string& id) {
        auto phone = std::make_unique<phone::PhoneConnection>();
        EXPECT_TRUE(phone->open("127.0.0.1", receiver->listeningPort(), 2000)) << phone->error();
        EXPECT_TRUE(phone->sendBytes(link::encodePacket("check_connect$#$" + id + "$#$62", key)));
        EXPECT_TRUE(executor.pumpUntil([&] { return receiver->roster().size() > 0; }));
        EXPECT_EQ(phone->receive(2000).bytes, "loginin");
        return phone;
    }
    std::string today() { return link::recordDate(receiver->now()); }
};

TEST_F(ThinFrontEnd, HistoryByHandDaySearchAndLiveSearch) {
    start(kNoConfig);
    std::optional<std::string> added;
    receiver->addByHand("HAND-1", [&](std::optional<std::string> line) { added = line; });
    ASSERT_TRUE(added.has_value());  // no upload batch open: stored at once
    add("phone1", "SCAN-2");
    const std::string day = receiver->dayText(today());
    EXPECT_TRUE(contains(day, "HAND-1")) << day;
    EXPECT_TRUE(contains(day, "SCAN-2")) << day;
    const std::string found = receiver->searchText("SCAN");
    EXPECT_TRUE(contains(found, "SCAN-2"));
    EXPECT_FALSE(contains(found, "HAND-1"));
    std::optional<std::string> live;
    receiver->liveSearch("HAND", [&](const std::string& lines) { live = lines; });
    ASSERT_TRUE(executor.pumpUntil([&] { return live.has_value(); }));
    EXPECT_TRUE(contains(*live, "HAND-1"));
    EXPECT_FALSE(contains(*live, "SCAN-2"));
}

TEST_F(ThinFrontEnd, FetchAllAsksEveryPhoneAndAPortChangeMovesTheServer) {
    start(kNoConfig);
    EXPECT_TRUE(receiver->fetchAll().noPhones);
    auto phone = registeredPhone("abc123");
    const FetchAllResult result = receiver->fetchAll();
    EXPECT_FALSE(result.noPhones);
    EXPECT_TRUE(result.oldVersionNotices.empty());
    EXPECT_EQ(phone->receive(2000).bytes, "upload_alldata");

    const int wanted = testsupport::freeLoopbackPort();
    const link::PortChoice choice = receiver->changePort(wanted);
    ASSERT_TRUE(choice.bound) << choice.failure;
    EXPECT_EQ(receiver->listeningPort(), wanted);
    std::ifstream ini(folder.path() / "config.ini", std::ios::binary);
    const std::string stored((std::istreambuf_iterator<char>(ini)), {});
    EXPECT_TRUE(contains(stored, std::to_string(wanted))) << stored;
    add("phone1", "ON-NEW-PORT");  // a phone reaches the new port
}

TEST_F(ThinFrontEnd, ExportRunsOnAWorkerAndReportsItsEnd) {
    start(kNoConfig);
    add("phone1", "000123");
    const std::filesystem::path file = folder.path() / "out.csv";
    std::optional<exporting::ExportResult> result;
    int64_t lastTotal = -1;
    ExportJob job(receiver->storageFolder(), {today(), file, exporting::ExportFormat::Text, false},
                  executor,
                  {[&](int64_t, int64_t total) { lastTotal = total; },
                   [&](const exporting::ExportResult& r) { result = r; }});
    ASSERT_TRUE(executor.pumpUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->ok) << result->error;
    EXPECT_EQ(lastTotal, 1);
    std::ifstream in(file, std::ios::binary);
    const std::string csv((std::istreambuf_iterator<char>(in)), {});
    EXPECT_TRUE(contains(csv, "=\"000123\"")) << csv;
}

TEST_F(ThinFrontEnd, TheCheckToolMarksPastedBarcodesAndOnesStoredWhileItIsOpen) {
    start(kNoConfig);
    add("phone1", "A1");
    CheckTool tool(*receiver);
    tool.toggle();
    ASSERT_TRUE(tool.isOpen());
    tool.pasteText("A1\r\nB2\r\n", today());
    const check::CheckGrid& grid = tool.grid();
    ASSERT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.rows[1][2], gbk("已扫"));
    EXPECT_EQ(grid.rows[2][2], gbk("未扫"));
    const int changes = view.checkChanges;
    add("phone1", "B2");  // stored while the tool is open: its row turns, the view hears
    EXPECT_EQ(grid.rows[2][2], gbk("已扫"));
    EXPECT_EQ(view.checkChanges, changes + 1);
    EXPECT_EQ(tool.copyText(today()), "A1\t" + gbk("已扫") + "\t" + grid.rows[1][3] + "\r\nB2\t" +
                                          gbk("已扫") + "\t" + grid.rows[2][3]);
    tool.toggle();
    EXPECT_FALSE(tool.isOpen());
    EXPECT_TRUE(receiver->state().recordPanel);
}

TEST_F(ThinFrontEnd, ARenameInTheEditorNamesTheDeviceInLaterLines) {
    start("[设置]\r\n显示来源设备=真\r\n");
    receiver->state().showSourceDevice = true;
    receiver->applyShowSourceDevice();
    auto phone = registeredPhone("phone1");  // the editor's row comes with the registration
    add("phone1", "BEFORE");
    settings::DeviceNameMap& names = receiver->state().deviceNames;
    const settings::NicknameEdit edit = settings::beginNicknameEdit(names, "phone1");
    settings::finishNicknameEdit(names, edit, gbk("收银台"));
    ASSERT_TRUE(receiver->storeDeviceNames());
    add("phone1", "AFTER");
    EXPECT_TRUE(contains(view.lines.back(), gbk("收银台"))) << view.lines.back();
    EXPECT_TRUE(contains(receiver->dayText(today()), gbk("收银台")));
}

TEST_F(ThinFrontEnd, TheKnownPhonesQuestionAnsweredYesOrNoAndTypingSwitchedOff) {
    start(std::string(kTypingConfig) + "[连接]\r\n只接受已知设备=真\r\n");
    view.answers = {true, false};
    add("yes-phone", "1");
    ASSERT_TRUE(executor.pumpUntil([&] { return view.unknownDevices.size() == 1; }));
    add("no-phone", "2");
    ASSERT_TRUE(executor.pumpUntil([&] { return view.unknownDevices.size() == 2; }));
    EXPECT_EQ(pastes(), 0u);
    add("yes-phone", "3");  // allowed: types from now on
    add("no-phone", "4");   // refused: stored, never typed, not asked again
    EXPECT_EQ(pastes(), 1u);
    EXPECT_EQ(view.unknownDevices.size(), 2u);

    receiver->state().delivery.enabled = false;  // "开启功能" untick
    ASSERT_TRUE(receiver->writeSetting(settings::WriteName::syncEnabled));
    add("yes-phone", "5");
    EXPECT_EQ(pastes(), 1u);
}

TEST_F(ThinFrontEnd, ThePaceComesFromTheSettingsAndAChangeReachesTypingAtOnce) {
    start("[输出]\r\n输入间隔=30\r\n");
    EXPECT_EQ(receiver->state().paceMs, 30);
    EXPECT_EQ(desktop->delivery.pace(), 30);

    receiver->state().paceMs = 120;  // "输入间隔…" answered
    ASSERT_TRUE(receiver->writeSetting(settings::WriteName::pace));
    EXPECT_EQ(desktop->delivery.pace(), 120);
    std::ifstream in(folder.path() / "config.ini", std::ios::binary);
    const std::string stored{std::istreambuf_iterator<char>(in), {}};
    EXPECT_TRUE(contains(stored, gbk("输入间隔=120"))) << stored;

    // A value the menu would refuse, written by hand, types at full speed.
    stop();
    start("[输出]\r\n输入间隔=250\r\n");
    EXPECT_EQ(desktop->delivery.pace(), 0);
}

}  // namespace
}  // namespace korvel::receiver
