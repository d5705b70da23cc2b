#include "app/win32/SideWindows.h"

#include "app/win32/CheckPanel.h"
#include "app/win32/ChineseButtons.h"
#include "app/win32/ControlText.h"
#include "app/win32/DeviceEditor.h"
#include "app/win32/MainWindow.h"
#include "app/win32/RecordExporter.h"
#include "app/win32/Win32Shell.h"
#include "receiver/Receiver.h"
#ifdef KORVEL_WITH_OUTPUT_RULES
#include "app/win32/OutputRulesWindow.h"
#include "text/Gbk.h"
#endif

namespace korvel::app::win32 {

SideWindows::SideWindows(MainWindow& window, Win32Shell& shell, const std::string& serviceBase)
    : window_(window), shell_(shell), serviceBase_(wide(serviceBase)) {
    receiver::Receiver& receiver = shell_.receiver();
    auto day = [this] { return shell_.calendarDay(); };
    exporter_ = std::make_unique<RecordExporter>(window_.handle(), receiver, day,
                                                 serviceBase_ + L"/pc/wps");
    CheckPanelHooks hooks;
    hooks.day = day;
    hooks.recordPanelBack = [this] { window_.layOutRecordPanel(true); };
    hooks.exportResults = [this](const check::CheckGrid& rows, const std::string& on) {
        exporter_->exportResults(rows, on);
    };
    hooks.wpsAddress = serviceBase_ + L"/pc/wps";
    check_ = std::make_unique<CheckPanel>(window_.handle(), receiver, std::move(hooks));

    LaterWindows& later = shell_.later;
    later.deviceNames = [this] { editor().show(); };
    later.checkTool = [this] { check_->toggle(); };
    later.exportRecords = [this](bool whole) { exporter_->exportRecords(whole); };
    later.outputRules = [this] { openOutputRules(); };
    later.clientConnected = [this] { editor(); };
    later.deviceRegistered = [this](const settings::DeviceRow& row) {
        editor().deviceRegistered(row);
    };
    later.deviceLeft = [this](const std::string& address) { editor().deviceLeft(address); };
    later.checkRowsChanged = [this] { check_->showChangedRow(); };
    later.checkInstruction = [this](const std::string& gbk) {
        check_->setInstruction(fromGbk(gbk));
    };
    later.openCheckTool = [this] { check_->openAtStart(); };
}

SideWindows::~SideWindows() {
    shell_.later = {};
    rules_.reset();
}

DeviceEditor& SideWindows::editor() {
    if (!editor_)
        editor_ = std::make_unique<DeviceEditor>(window_.handle(), shell_.receiver(),
                                                 [this] { shell_.reloadDay(); });
    return *editor_;
}

void SideWindows::openOutputRules() {
#ifdef KORVEL_WITH_OUTPUT_RULES
    receiver::Receiver& receiver = shell_.receiver();
    const input::RulesRead read = receiver.readOutputRules();
    if (!read.ok()) {
        // Saving over it would lose what the user wrote; it is theirs to mend.
        messageBox(window_.handle(), L"输出规则",
                   L"输出规则文件有误，请先改正它：\r\n" + wide(read.error), MB_ICONWARNING);
        return;
    }
    std::vector<std::string> phones;
    for (const std::string& id : receiver.state().deviceNames.deviceIds())
        phones.push_back(text::gbkToUtf8(id));
    // A fresh window each time, on the rules as they are stored now.
    auto window = std::make_unique<OutputRulesWindow>(
        window_.handle(), read.rules, phones,
        [&receiver](const std::vector<input::OutputRule>& rules, const std::string& barcode,
                    const std::string& device) {
            return receiver.previewOutput(rules, barcode, device);
        },
        [&receiver](const std::vector<input::OutputRule>& rules) {
            return receiver.saveOutputRules(rules);
        });
    window->show();
    rules_ = std::move(window);
#endif
}

}  // namespace korvel::app::win32
