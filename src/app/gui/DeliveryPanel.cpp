#include "app/gui/DeliveryPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>

#include "input/KeyTable.h"
#include "text/Gbk.h"

namespace korvel::app {

namespace {
QCheckBox* checkBox(QWidget* parent, const char* name, const char* caption, QRect place) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setGeometry(place);
    return box;
}
}  // namespace

DeliveryPanel::DeliveryPanel(QPlainTextEdit* usageBox, QWidget* parent)
    : QGroupBox(QStringLiteral("无线传码（鼠标先点击打字处）"), parent), usageBox_(usageBox) {
    setObjectName(QStringLiteral("分组框1"));
    enable_ = checkBox(this, "选择框_同步条码", "开启功能", {25, 21, 88, 24});
    enhanced_ = checkBox(this, "选择框_同步条码Plus", "增强输入", {112, 21, 73, 24});
    trailing_ = checkBox(this, "选择框_模拟回车", "输出后模拟按键：", {24, 45, 160, 24});
    keys_ = new QComboBox(this);
    keys_->setObjectName(QStringLiteral("组合框1"));
    // Right of the trailing box's caption, so that the caption stays readable.
    keys_->setGeometry(141, 47, 64, 21);
    for (const auto& entry : input::kKeyTable)
        keys_->addItem(QString::fromUtf8(entry.labelUtf8.data(),
                                         static_cast<qsizetype>(entry.labelUtf8.size())));
    keys_->setCurrentIndex(input::kDefaultKeyIndex);
    usage_ = checkBox(this, "选择框_显示说明", "显示使用说明", {24, 71, 160, 24});

    // The key list sits on the trailing box's caption; keep it in front.
    keys_->raise();

    // Each click runs its rule on the panel's plain state; the result goes back onto
    // the controls, then its writes and message go out in order.
    connect(enable_, &QCheckBox::clicked, this,
            [this](bool on) { carryOut(input::clickEnabled(state(), on)); });
    connect(trailing_, &QCheckBox::clicked, this,
            [this](bool on) { carryOut(input::clickTrailingKeyOn(state(), on)); });
    connect(enhanced_, &QCheckBox::clicked, this,
            [this](bool on) { carryOut(input::clickEnhanced(state(), on)); });
    connect(usage_, &QCheckBox::clicked, this,
            [this](bool on) { carryOut(input::clickShowUsage(state(), on)); });
    connect(keys_, &QComboBox::activated, this,
            [this](int index) { carryOut(input::chooseKey(state(), index)); });
}

int DeliveryPanel::chosenKeyIndex() const {
    const std::string label = keys_->currentText().toStdString();
    for (int i = 0; i < static_cast<int>(input::kKeyTable.size()); ++i)
        if (input::kKeyTable[i].labelUtf8 == label) return i;
    return -1;
}

void DeliveryPanel::switchOnEnhanced() {
    enhanced_->setChecked(true);
    enable_->setChecked(true);
}

input::DeliveryPanelState DeliveryPanel::state() const {
    input::DeliveryPanelState p;
    p.options.enabled = enable_->isChecked();
    p.options.enhanced = enhanced_->isChecked();
    p.options.trailingKeyOn = trailing_->isChecked();
    p.options.trailingKey = trailingKey_;
    p.trailingKeyBoxEnabled = trailing_->isEnabled();
    p.keyListVisible = !keys_->isHidden();
    p.keyListIndex = keys_->currentIndex();
    p.showUsage = usage_->isChecked();
    return p;
}

void DeliveryPanel::apply(const input::DeliveryPanelState& p) {
    enable_->setChecked(p.options.enabled);
    enhanced_->setChecked(p.options.enhanced);
    trailing_->setChecked(p.options.trailingKeyOn);
    trailing_->setEnabled(p.trailingKeyBoxEnabled);
    trailingKey_ = p.options.trailingKey;
    keys_->setVisible(p.keyListVisible);
    keys_->setCurrentIndex(p.keyListIndex);
    usage_->setChecked(p.showUsage);
    usageBox_->setVisible(p.showUsage);
}

void DeliveryPanel::carryOut(const input::PanelChange& change) {
    apply(change.panel);
    for (const std::string& name : change.writes)
        emit writeRequested(QString::fromUtf8(text::gbkToUtf8(name).c_str()));
    if (change.message) emit messageWanted(change.message->text, change.message->title);
}

}  // namespace korvel::app
