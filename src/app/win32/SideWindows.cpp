#include "app/win32/SideWindows.h"

#include "app/win32/CheckPanel.h"
#include "app/win32/ControlText.h"
#include "app/win32/DeviceEditor.h"
#include "app/win32/MainWindow.h"
#include "app/win32/RecordExporter.h"
#include "app/win32/Win32Shell.h"
#include "receiver/Receiver.h"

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

SideWindows::~SideWindows() { shell_.later = {}; }

DeviceEditor& SideWindows::editor() {
    if (!editor_)
        editor_ = std::make_unique<DeviceEditor>(window_.handle(), shell_.receiver(),
                                                 [this] { shell_.reloadDay(); });
    return *editor_;
}

}  // namespace korvel::app::win32
