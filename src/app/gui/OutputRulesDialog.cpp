#include "app/gui/OutputRulesDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korvel::app {
namespace {

enum Column { kMatch, kDevice, kControls, kOutput, kColumns };

// The control-character choices in list order.
const input::ControlMode kModes[] = {input::ControlMode::Keep, input::ControlMode::Drop,
                                     input::ControlMode::Name};

QString modeLabel(input::ControlMode mode) {
    switch (mode) {
        case input::ControlMode::Drop:
            return QStringLiteral("删除");
        case input::ControlMode::Name:
            return QStringLiteral("显示名称 {GS}");
        case input::ControlMode::Keep:
            break;
    }
    return QStringLiteral("保留");
}

QString cellText(const QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

}  // namespace

OutputRulesDialog::OutputRulesDialog(const std::vector<input::OutputRule>& rules,
                                     const QStringList& phones, Preview preview, Save save,
                                     QWidget* parent)
    : QDialog(parent), preview_(std::move(preview)), save_(std::move(save)) {
    setWindowTitle(QStringLiteral("输出规则"));
    setObjectName(QStringLiteral("输出规则"));
    auto* layout = new QVBoxLayout(this);
    auto* about = new QLabel(
        QStringLiteral("从上到下第一条匹配的规则决定输出内容；没有匹配的规则时按原方式输出。\n"
                       "输出中可用 {barcode} {1}…{9} {device} {date} {time}，按键 {ENTER} {TAB} "
                       "{UP} {DOWN} {LEFT} {RIGHT} {ESC} {BACKSPACE} {DELETE} {HOME} {END}，\n"
                       "控制字符 {x1D}，暂停 {WAIT:毫秒}，{{ 和 }} 表示花括号。输出为空则不输入。"),
        this);
    layout->addWidget(about);

    table_ = new QTableWidget(0, kColumns, this);
    table_->setObjectName(QStringLiteral("规则表"));
    table_->setHorizontalHeaderLabels({QStringLiteral("表达式"), QStringLiteral("手机"),
                                       QStringLiteral("控制字符"), QStringLiteral("输出")});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setColumnWidth(kMatch, 170);
    table_->setColumnWidth(kDevice, 110);
    table_->setColumnWidth(kControls, 120);
    layout->addWidget(table_);
    for (const input::OutputRule& rule : rules) {
        table_->insertRow(table_->rowCount());
        setRow(table_->rowCount() - 1, rule);
    }

    auto* buttons = new QHBoxLayout;
    const struct {
        const char* text;
        void (OutputRulesDialog::*slot)();
    } actions[] = {{"添加", &OutputRulesDialog::addRule},
                   {"编辑", &OutputRulesDialog::editRule},
                   {"删除", &OutputRulesDialog::removeRule},
                   {"上移", &OutputRulesDialog::moveUp},
                   {"下移", &OutputRulesDialog::moveDown}};
    for (const auto& a : actions) {
        auto* button = new QPushButton(QString::fromUtf8(a.text), this);
        button->setObjectName(QString::fromUtf8(a.text));
        connect(button, &QPushButton::clicked, this, a.slot);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    layout->addLayout(buttons);

    auto* test = new QGridLayout;
    testBarcode_ = new QLineEdit(this);
    testBarcode_->setObjectName(QStringLiteral("测试条码"));
    testBarcode_->setPlaceholderText(QStringLiteral("输入条码试一试"));
    testPhone_ = new QComboBox(this);
    testPhone_->setObjectName(QStringLiteral("测试手机"));
    testPhone_->setEditable(true);
    // No phone first, then the phones the rules name, then the known ones.
    QStringList choices{QString()};
    for (const input::OutputRule& rule : rules)
        if (!rule.device.empty()) choices << QString::fromStdString(rule.device);
    choices << phones;
    choices.removeDuplicates();
    testPhone_->addItems(choices);
    testPhone_->setMinimumWidth(160);
    testResult_ = new QLabel(this);
    testResult_->setObjectName(QStringLiteral("测试结果"));
    testResult_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    testResult_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    testResult_->setWordWrap(true);
    test->addWidget(new QLabel(QStringLiteral("测试条码："), this), 0, 0);
    test->addWidget(testBarcode_, 0, 1);
    test->addWidget(new QLabel(QStringLiteral("手机："), this), 0, 2);
    test->addWidget(testPhone_, 0, 3);
    test->addWidget(new QLabel(QStringLiteral("将输出："), this), 1, 0);
    test->addWidget(testResult_, 1, 1, 1, 3);
    layout->addLayout(test);

    refusal_ = new QLabel(this);
    refusal_->setObjectName(QStringLiteral("错误"));
    refusal_->setStyleSheet(QStringLiteral("color: #c00000"));
    refusal_->setWordWrap(true);
    layout->addWidget(refusal_);

    auto* box = new QDialogButtonBox(this);
    box->addButton(QStringLiteral("保存"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("保存"));
    box->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, &OutputRulesDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &OutputRulesDialog::reject);
    layout->addWidget(box);

    connect(table_, &QTableWidget::itemChanged, this, &OutputRulesDialog::refreshTest);
    connect(testBarcode_, &QLineEdit::textChanged, this, &OutputRulesDialog::refreshTest);
    connect(testPhone_, &QComboBox::currentTextChanged, this, &OutputRulesDialog::refreshTest);
    resize(760, 460);
    refreshTest();
}

void OutputRulesDialog::setRow(int row, const input::OutputRule& rule) {
    const QSignalBlocker quiet(table_);
    auto* match = new QTableWidgetItem(QString::fromStdString(rule.match));
    // The rule's options have no column; they ride along with the row so saving keeps them.
    QStringList options;
    for (const input::RuleOption& option : rule.options)
        options << QString::fromStdString(option.key) << QString::fromStdString(option.value);
    match->setData(Qt::UserRole, options);
    table_->setItem(row, kMatch, match);
    table_->setItem(row, kDevice, new QTableWidgetItem(QString::fromStdString(rule.device)));
    table_->setItem(row, kOutput, new QTableWidgetItem(QString::fromStdString(rule.output)));
    auto* modes = new QComboBox(table_);
    for (input::ControlMode mode : kModes) modes->addItem(modeLabel(mode));
    modes->setCurrentIndex(static_cast<int>(rule.controls));
    connect(modes, &QComboBox::currentIndexChanged, this, &OutputRulesDialog::refreshTest);
    table_->setCellWidget(row, kControls, modes);
}

std::vector<input::OutputRule> OutputRulesDialog::rules() const {
    std::vector<input::OutputRule> out;
    for (int row = 0; row < table_->rowCount(); ++row) {
        input::OutputRule rule;
        rule.match = cellText(table_, row, kMatch).toStdString();
        rule.device = cellText(table_, row, kDevice).toStdString();
        rule.output = cellText(table_, row, kOutput).toStdString();
        if (auto* modes = qobject_cast<QComboBox*>(table_->cellWidget(row, kControls)))
            rule.controls = kModes[std::max(0, modes->currentIndex())];
        if (const QTableWidgetItem* match = table_->item(row, kMatch)) {
            const QStringList options = match->data(Qt::UserRole).toStringList();
            for (qsizetype i = 0; i + 1 < options.size(); i += 2)
                rule.options.push_back({options[i].toStdString(), options[i + 1].toStdString()});
        }
        out.push_back(std::move(rule));
    }
    return out;
}

void OutputRulesDialog::addRule() {
    const int row = table_->rowCount();
    table_->insertRow(row);
    setRow(row, {"", "", input::ControlMode::Keep, "{barcode}{ENTER}"});
    table_->setCurrentCell(row, kMatch);
    table_->editItem(table_->item(row, kMatch));
    refreshTest();
}

void OutputRulesDialog::editRule() {
    const int row = table_->currentRow();
    if (row < 0) return;
    const int column = table_->currentColumn() == kControls || table_->currentColumn() < 0
                           ? kOutput
                           : table_->currentColumn();
    table_->editItem(table_->item(row, column));
}

void OutputRulesDialog::removeRule() {
    const int row = table_->currentRow();
    if (row < 0) return;
    table_->removeRow(row);
    refreshTest();
}

void OutputRulesDialog::moveRow(int from, int to) {
    if (from < 0 || to < 0 || to >= table_->rowCount()) return;
    const std::vector<input::OutputRule> all = rules();
    setRow(from, all[static_cast<size_t>(to)]);
    setRow(to, all[static_cast<size_t>(from)]);
    table_->setCurrentCell(to, kMatch);
    refreshTest();
}

void OutputRulesDialog::moveUp() { moveRow(table_->currentRow(), table_->currentRow() - 1); }

void OutputRulesDialog::moveDown() {
    const int row = table_->currentRow();
    if (row >= 0) moveRow(row, row + 1);
}

void OutputRulesDialog::refreshTest() {
    const std::vector<input::OutputRule> all = rules();
    refusal_->clear();
    for (size_t i = 0; i < all.size(); ++i) {
        if (const std::string why = input::ruleError(all[i]); !why.empty()) {
            refusal_->setText(
                QStringLiteral("第%1条规则有误：%2").arg(i + 1).arg(QString::fromStdString(why)));
            testResult_->clear();
            return;
        }
    }
    if (testBarcode_->text().isEmpty()) {
        testResult_->clear();
        return;
    }
    const receiver::OutputPreview p =
        preview_(all, testBarcode_->text().toStdString(), testPhone_->currentText().toStdString());
    const QString which = p.rule > 0 ? QStringLiteral("（第%1条规则）").arg(p.rule)
                                     : QStringLiteral("（没有匹配的规则，按原方式输出）");
    testResult_->setText(
        (p.shown.empty() ? QStringLiteral("（不输入）") : QString::fromStdString(p.shown)) +
        QStringLiteral("    ") + which);
}

void OutputRulesDialog::accept() {
    const std::vector<input::OutputRule> all = rules();
    for (size_t i = 0; i < all.size(); ++i) {
        if (const std::string why = input::ruleError(all[i]); !why.empty()) {
            refusal_->setText(QStringLiteral("第%1条规则有误，未保存：%2")
                                  .arg(i + 1)
                                  .arg(QString::fromStdString(why)));
            table_->setCurrentCell(static_cast<int>(i), kMatch);
            return;
        }
    }
    if (const std::string why = save_(all); !why.empty()) {
        refusal_->setText(QStringLiteral("未能保存：%1").arg(QString::fromStdString(why)));
        return;
    }
    QDialog::accept();
}

}  // namespace korvel::app
