#pragma once
// The delivery panel `分组框1`: the three delivery check boxes, the key list and the
// usage-text switch, with their click rules. Each stored change is announced by
// the write name the settings file knows it by.
#include <QGroupBox>

#include "input/DeliveryPanelRules.h"

class QCheckBox;
class QComboBox;
class QPlainTextEdit;

namespace korvel::app {

class DeliveryPanel : public QGroupBox {
    Q_OBJECT
public:
    // `usageBox` lies outside the panel (over the phone list) but belongs to it.
    DeliveryPanel(QPlainTextEdit* usageBox, QWidget* parent);

    QCheckBox* enableBox() const { return enable_; }
    QCheckBox* enhancedBox() const { return enhanced_; }
    QCheckBox* trailingBox() const { return trailing_; }
    QCheckBox* usageSwitch() const { return usage_; }
    QComboBox* keyList() const { return keys_; }
    QPlainTextEdit* usageBox() const { return usageBox_; }

    int trailingKey() const { return trailingKey_; }
    void setTrailingKey(int virtualKey) { trailingKey_ = virtualKey; }

    // The key list index whose stored value "模拟按键设置" writes (-1 when none).
    int chosenKeyIndex() const;

    // Home pressed over a window: both boxes ticked, not stored.
    void switchOnEnhanced();

    // The panel as plain state, and back onto the controls.
    input::DeliveryPanelState state() const;
    void apply(const input::DeliveryPanelState& panel);

signals:
    // A change to store, by write name ("选择框_同步条码", "选择框_模拟回车",
    // "选择框_显示说明", "模拟按键设置"), in the order they must be written.
    void writeRequested(const QString& writeName);
    // A message box to show (GBK texts), e.g. how enhanced delivery is switched on.
    void messageWanted(const std::string& gbkText, const std::string& gbkTitle);

private:
    void carryOut(const input::PanelChange& change);

    QCheckBox* enable_;
    QCheckBox* enhanced_;
    QCheckBox* trailing_;
    QComboBox* keys_;
    QCheckBox* usage_;
    QPlainTextEdit* usageBox_;
    int trailingKey_ = 13;
};

}  // namespace korvel::app
