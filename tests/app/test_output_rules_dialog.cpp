// The output rules' dialog: the test line shows exactly what would be typed,
// a bad rule is refused with its reason before anything is saved, and the
// rules are saved in the order the table shows, each with its options.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "GuiTestSupport.h"
#include "app/gui/OutputRulesDialog.h"
#include "settings/DeviceNameMap.h"
#include "text/Gbk.h"

using namespace korvel;
using input::ControlMode;
using input::OutputRule;

namespace {

class OutputRulesDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::app();
        state.deviceNames.setText(text::utf8ToGbk("866-a=收货台#*#"));
        state.delivery.trailingKeyOn = true;
        state.delivery.trailingKey = 13;
        dialog = std::make_unique<app::OutputRulesDialog>(
            std::vector<OutputRule>{
                {R"(^\d{13}$)", "", ControlMode::Keep, "{barcode}{TAB}1{ENTER}"},
                {"^SHELF", "", ControlMode::Keep, ""},
                {"", "866-a", ControlMode::Keep, "{device}:{barcode}{ENTER}", {{"pace", "30"}}},
            },
            QStringList{"866-a", "866-b"},
            [this](const std::vector<OutputRule>& rules, const std::string& barcode,
                   const std::string& device) {
                return receiver::previewOutput(rules, barcode, device, state,
                                               {2026, 3, 1, 8, 15, 2});
            },
            [this](const std::vector<OutputRule>& rules) {
                saved.push_back(rules);
                return std::string();
            });
        dialog->show();
    }

    QString shown(const QString& barcode, const QString& phone) {
        dialog->testPhone()->setCurrentText(phone);
        dialog->testBarcode()->setText(barcode);
        return dialog->testResult()->text();
    }

    void click(const char* name) {
        auto* button = dialog->findChild<QPushButton*>(QString::fromUtf8(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }

    settings::SettingsState state;
    std::vector<std::vector<OutputRule>> saved;
    std::unique_ptr<app::OutputRulesDialog> dialog;
};

TEST_F(OutputRulesDialogTest, TheTestLineShowsWhatWouldBeTyped) {
    struct Row {
        const char* barcode;
        const char* phone;
        const char* result;
    };
    const Row rows[] = {
        {"4006381333931", "866-b", "4006381333931{TAB}1{ENTER}    （第1条规则）"},
        {"SHELF-1", "866-a", "（不输入）    （第2条规则）"},
        {"A{1}", "866-a", "收货台:A{{1}}{ENTER}    （第3条规则）"},
        {"A1", "866-b", "A1{ENTER}    （没有匹配的规则，按原方式输出）"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.barcode);
        EXPECT_EQ(shown(row.barcode, row.phone), QString::fromUtf8(row.result));
    }
    // A change of the control-character choice shows at once.
    dialog->table()->item(0, 0)->setText(QStringLiteral("\\x1D"));
    qobject_cast<QComboBox*>(dialog->table()->cellWidget(0, 2))->setCurrentIndex(2);
    EXPECT_EQ(shown(QStringLiteral("01\x1D"
                                   "17"),
                    QStringLiteral("866-b")),
              QStringLiteral("01{{GS}}17{TAB}1{ENTER}    （第1条规则）"));
}

TEST_F(OutputRulesDialogTest, ABadRuleIsRefusedWithItsReasonAndNothingIsSaved) {
    click("添加");
    ASSERT_EQ(dialog->table()->rowCount(), 4);
    dialog->table()->item(3, 0)->setText(QStringLiteral("^(a)$"));
    dialog->table()->item(3, 3)->setText(QStringLiteral("{2}"));
    EXPECT_TRUE(dialog->refusal()->text().startsWith(QStringLiteral("第4条规则有误：")))
        << dialog->refusal()->text().toStdString();
    click("保存");
    EXPECT_TRUE(saved.empty());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->refusal()->text().contains(QStringLiteral("expression has only 1 group")))
        << dialog->refusal()->text().toStdString();

    dialog->table()->item(3, 3)->setText(QStringLiteral("{1}"));
    EXPECT_EQ(dialog->refusal()->text(), QString());
    click("保存");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].back(), (OutputRule{"^(a)$", "", ControlMode::Keep, "{1}"}));
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(OutputRulesDialogTest, MovedAndRemovedRulesAreSavedInTheTablesOrder) {
    dialog->table()->setCurrentCell(2, 0);
    click("上移");
    click("上移");
    click("上移");  // already first: stays
    dialog->table()->setCurrentCell(1, 0);
    click("下移");
    dialog->table()->setCurrentCell(2, 0);
    click("删除");
    click("保存");
    ASSERT_EQ(saved.size(), 1u);
    // A rule's options have no column and still go with it.
    const std::vector<OutputRule> want = {
        {"", "866-a", ControlMode::Keep, "{device}:{barcode}{ENTER}", {{"pace", "30"}}},
        {"^SHELF", "", ControlMode::Keep, ""},
    };
    EXPECT_EQ(saved[0], want);
}

}  // namespace
