#include "app/gui/DeviceEditorWindow.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "app/gui/AppIcon.h"
#include "app/gui/Dialogs.h"
#include "app/gui/QtText.h"
#include "app/gui/UiTexts.h"
#include "receiver/Receiver.h"
#include "settings/SettingsState.h"

namespace korvel::app {

DeviceEditorWindow::DeviceEditorWindow(receiver::Receiver& receiver, Dialogs& dialogs,
                                       std::function<void()> showDay, QWidget* parent)
    : QWidget(parent, Qt::Window),
      receiver_(receiver),
      dialogs_(dialogs),
      showDay_(std::move(showDay)) {
    setObjectName(QStringLiteral("来源信息设置"));
    setWindowTitle(QStringLiteral("来源信息设置"));
    setWindowIcon(appIcon());
    setFixedSize(560, 330);

    auto* group = new QGroupBox(QStringLiteral("设置（扫码来自哪台设备的）代号"), this);
    group->setGeometry(10, 6, 540, 232);
    list_ = new QTreeWidget(group);
    list_->setObjectName(QStringLiteral("客户列表框"));
    list_->setGeometry(10, 22, 520, 200);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setColumnCount(5);
    list_->setHeaderLabels({QString(), QStringLiteral("IP"), QStringLiteral("来源设备ID"),
                            QStringLiteral("来源代号"), QStringLiteral("连接时间")});
    const int widths[] = {8, 130, 130, 100, 140};
    for (int c = 0; c < 5; ++c) list_->setColumnWidth(c, widths[c]);
    list_->header()->setStretchLastSection(true);
    connect(list_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { editRow(list_->indexOfTopLevelItem(item)); });

    auto* label = new QLabel(
        QStringLiteral("操作说明：\n\n点击行修改来源设备代号，清空代号删除当条记录。"), this);
    label->setObjectName(QStringLiteral("标签1"));
    label->setGeometry(20, 244, 380, 76);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    refresh_ = new QPushButton(QStringLiteral("刷新来源信息"), this);
    refresh_->setObjectName(QStringLiteral("按钮1"));
    refresh_->setGeometry(420, 270, 120, 32);
    connect(refresh_, &QPushButton::clicked, this, &DeviceEditorWindow::refresh);

    resync();
}

void DeviceEditorWindow::resync() {
    settings::resyncRows(rows_, receiver_.state().deviceNames);
    showRows();
}

void DeviceEditorWindow::deviceRegistered(const settings::DeviceRow& row) {
    settings::recordRegistration(rows_, row);
    showRows();
}

void DeviceEditorWindow::deviceLeft(const std::string& address) {
    settings::recordDeviceLeft(rows_, address);
    showRows();
}

void DeviceEditorWindow::showRows() {
    // Rows are rewritten in place, so the list keeps its scroll position.
    while (list_->topLevelItemCount() > static_cast<int>(rows_.size()))
        delete list_->takeTopLevelItem(list_->topLevelItemCount() - 1);
    for (size_t i = 0; i < rows_.size(); ++i) {
        QTreeWidgetItem* item = list_->topLevelItem(static_cast<int>(i));
        if (!item) item = new QTreeWidgetItem(list_);
        const settings::DeviceRow& r = rows_[i];
        item->setText(1, fromGbk(r.address));
        item->setText(2, fromGbk(r.deviceId));
        item->setText(3, fromGbk(r.displayName));
        item->setText(4, fromGbk(r.connectionTime));
    }
}

void DeviceEditorWindow::editRow(int index) {
    if (index < 0 || index >= static_cast<int>(rows_.size())) return;
    settings::SettingsState& state = receiver_.state();
    const settings::NicknameEdit edit =
        settings::beginNicknameEdit(state.deviceNames, rows_[static_cast<size_t>(index)].deviceId);
    const std::optional<QString> typed =
        dialogs_.textInput(QStringLiteral("更改来源设备代号"), fromGbk(edit.oldNickname));
    if (!typed) return;
    settings::finishNicknameEdit(state.deviceNames, edit, toGbk(*typed));
    receiver_.storeDeviceNames();
    resync();
}

void DeviceEditorWindow::refresh() {
    if (!dialogs_.yesNo(
            QString::fromUtf8(ui::kTitleNotice),
            QStringLiteral("刷新过程中可能引起接收条码功能短暂失效，建议空闲时刷新或不刷"
                           "新。\r\n\r\n继续确认刷新？"),
            BoxIcon::Question))
        return;
    showDay_();
    resync();
}

void DeviceEditorWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    hide();
}

}  // namespace korvel::app
