#pragma once
// "设置" → "输出规则…": the output rules in order, edited in place (add, edit,
// remove, move up, move down), with a test line that shows exactly what would
// be typed for a barcode of a phone, keys in braces. A bad rule is refused
// with its reason before anything is saved. The rules, the test and the save
// are the receiver's; the dialog only shows and forwards.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "input/OutputRules.h"
#include "receiver/OutputPreview.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace korvel::app {

class OutputRulesDialog : public QDialog {
    Q_OBJECT
public:
    using Preview = std::function<receiver::OutputPreview(const std::vector<input::OutputRule>&,
                                                          const std::string& barcode,
                                                          const std::string& device)>;
    // The reason when the rules could not be saved.
    using Save = std::function<std::string(const std::vector<input::OutputRule>&)>;

    OutputRulesDialog(const std::vector<input::OutputRule>& rules, const QStringList& phones,
                      Preview preview, Save save, QWidget* parent = nullptr);

    // The rules as the table holds them now.
    std::vector<input::OutputRule> rules() const;

    QTableWidget* table() const { return table_; }
    QLineEdit* testBarcode() const { return testBarcode_; }
    QComboBox* testPhone() const { return testPhone_; }
    QLabel* testResult() const { return testResult_; }
    QLabel* refusal() const { return refusal_; }

public slots:
    void addRule();
    void editRule();
    void removeRule();
    void moveUp();
    void moveDown();
    void accept() override;  // saves, or stays open with the reason

private:
    void setRow(int row, const input::OutputRule& rule);
    void moveRow(int from, int to);
    void refreshTest();

    Preview preview_;
    Save save_;
    QTableWidget* table_ = nullptr;
    QLineEdit* testBarcode_ = nullptr;
    QComboBox* testPhone_ = nullptr;
    QLabel* testResult_ = nullptr;
    QLabel* refusal_ = nullptr;
};

}  // namespace korvel::app
