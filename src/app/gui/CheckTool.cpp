#include "app/gui/CheckTool.h"

#include <QAction>
#include <QCalendarWidget>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTime>
#include <algorithm>

#include "app/gui/CheckPanel.h"
#include "app/gui/Dialogs.h"
#include "app/gui/HistoryPanel.h"
#include "app/gui/MainWindow.h"
#include "app/gui/QtText.h"
#include "app/gui/StatusStrip.h"
#include "check/BarcodeList.h"
#include "check/CheckResultsExport.h"
#include "check/CheckTexts.h"
#include "check/DropRules.h"
#include "export/ExportTexts.h"
#include "receiver/HistoryQuery.h"
#include "receiver/Receiver.h"

namespace korvel::app {
namespace {

constexpr int kColumnWidths[check::kCheckColumns] = {30, 125, 60, 100};

// Disables the main window while a step runs, as every step of the tool does.
class Busy {
public:
    explicit Busy(QWidget& w) : w_(w), was_(w.isEnabled()) { w_.setEnabled(false); }
    ~Busy() { w_.setEnabled(was_); }

private:
    QWidget& w_;
    bool was_;
};

}  // namespace

CheckTool::CheckTool(MainWindow& window, Dialogs& dialogs, receiver::Receiver& receiver,
                     HistoryPanel& history, std::filesystem::path storage, CheckToolHooks hooks)
    : window_(window),
      dialogs_(dialogs),
      receiver_(receiver),
      history_(history),
      hooks_(std::move(hooks)),
      panel_(new CheckPanel(window.centralWidget())),
      trace_(check::traceFileIn(storage)) {
    connect(panel_->pasteButton(), &QPushButton::clicked, this, &CheckTool::paste);
    connect(panel_->refreshButton(), &QPushButton::clicked, this, &CheckTool::refresh);
    connect(panel_->copyButton(), &QPushButton::clicked, this, &CheckTool::copyResults);
    connect(panel_->exportButton(), &QPushButton::clicked, this, &CheckTool::exportResults);
    connect(panel_->grid(), &CheckGridWidget::filesDropped, this, &CheckTool::importDropped);
    if (QAction* a = window_.menuItem(QStringLiteral("检测所给条码是否扫描")))
        connect(a, &QAction::triggered, this, &CheckTool::toggle);
}

CheckTool::~CheckTool() { history_.setRecordSink({}); }

bool CheckTool::isOpen() const { return !panel_->isHidden(); }

std::string CheckTool::calendarDay() const {
    return window_.calendar()->selectedDate().toString(QStringLiteral("yyyyMMdd")).toStdString();
}

void CheckTool::show(bool open) {
    panel_->setVisible(open);
    // Every history query while the panel is open adds its records to the set.
    if (open)
        history_.setRecordSink(
            [this](const store::BarcodeRecord& r) { set_.add(r.tiaoma, r.time); });
    else
        history_.setRecordSink({});
}

void CheckTool::init() {
    check::initCheckGrid(grid_, set_, &trace_);
    layOut();
}

void CheckTool::layOut() {
    show(true);
    window_.setFixedSize(1105, window_.height());
    window_.status()->setPartWidths(300, 600);
    CheckGridWidget* grid = panel_->grid();
    grid->setColumnCount(check::kCheckColumns);
    for (int c = 0; c < check::kCheckColumns; ++c) grid->setColumnWidth(c, kColumnWidths[c]);
    render();
}

void CheckTool::render() {
    CheckGridWidget* grid = panel_->grid();
    QStringList header;
    for (const std::string& h : grid_.rows[0]) header << fromGbk(h);
    grid->setHorizontalHeaderLabels(header);
    grid->setRowCount(grid_.rowCount() - 1);
    for (int r = 1; r < grid_.rowCount(); ++r) {
        for (int c = 0; c < check::kCheckColumns; ++c) {
            const QString text =
                fromGbk(grid_.rows[static_cast<size_t>(r)][static_cast<size_t>(c)]);
            QTableWidgetItem* item = grid->item(r - 1, c);
            if (!item) grid->setItem(r - 1, c, item = new QTableWidgetItem);
            if (item->text() != text) item->setText(text);
        }
    }
}

void CheckTool::toggle() {
    if (!isOpen()) {
        init();
        hooks_.writeSetting(QStringLiteral("检测条码扫描状态_开启"));
        return;
    }
    show(false);
    if (QAction* tick = window_.menuItem(QStringLiteral("显示右侧记录框"))) tick->setChecked(true);
    window_.layOutRecordPanel(true);
    hooks_.writeSetting(QStringLiteral("检测条码扫描状态_关闭"));
}

void CheckTool::openAtStart() {
    init();
    panel_->instruction()->show();
}

void CheckTool::setInstruction(const QString& text) { panel_->instruction()->setText(text); }

void CheckTool::paste() { pasteText(toGbk(QGuiApplication::clipboard()->text())); }

void CheckTool::pasteText(const std::string& gbk) {
    panel_->instruction()->hide();
    Busy busy(window_);
    check::pasteBarcodes(grid_, set_, &trace_, gbk);
    layOut();
    refresh();
    // Column 1 as wide as its first barcode needs, never narrower than designed.
    CheckGridWidget* grid = panel_->grid();
    if (grid_.rowCount() > 1) {
        const int text = QFontMetrics(grid->font()).horizontalAdvance(fromGbk(grid_.rows[1][1]));
        grid->setColumnWidth(1, std::max(125, static_cast<int>(text * 1.25 + 1)));
    }
}

void CheckTool::refresh() {
    Busy busy(window_);
    // The day query's text is not shown; its records join the set (the sink).
    receiver::HistoryCriteria criteria;
    criteria.date = calendarDay();
    receiver::queryHistory(receiver_.history(), criteria, {},
                           [this](const store::BarcodeRecord& r) { set_.add(r.tiaoma, r.time); });
    check::refreshCheck(grid_, set_);
    render();
}

void CheckTool::markScanned(const std::string& gbkBarcode) {
    if (!isOpen()) return;
    Busy busy(window_);
    const std::string now = QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toStdString();
    if (check::markScanned(grid_, gbkBarcode, now)) render();
}

void CheckTool::copyResults() {
    refresh();
    QGuiApplication::clipboard()->setText(fromGbk(check::copyCheckResults(grid_)));
}

void CheckTool::exportResults() {
    Busy busy(window_);
    refresh();
    const auto choice =
        dialogs_.saveFile(hooks_.exportFolder(), fromGbk(check::defaultResultsName(calendarDay())),
                          {fromGbk(exporting::texts::workbookFilter())});
    if (!choice) return;
    const check::ResultsExport result =
        check::exportCheckResults(grid_, choice->file.toStdString());
    if (result.fellBack) hooks_.spreadsheetNoticeOnce();
    if (!result.ok) {
        dialogs_.message(fromGbk(exporting::texts::exportFailedTitle()),
                         QString::fromStdString(result.error), BoxIcon::Error);
        return;
    }
    dialogs_.message(QString(), fromGbk(exporting::texts::exported()), BoxIcon::Information);
    dialogs_.openFile(QString::fromStdString(result.written.string()));
}

void CheckTool::importDropped(const QStringList& paths) {
    panel_->instruction()->hide();
    std::vector<std::filesystem::path> files;
    for (const QString& p : paths) files.emplace_back(p.toStdString());
    const auto file = check::acceptedDrop(files);
    if (!file) {
        dialogs_.message(fromGbk(exporting::texts::reminder()), fromGbk(check::texts::onlyExcel()),
                         BoxIcon::Information);
        return;
    }
    const check::BarcodeList list = check::readBarcodeList(*file);
    if (!list.ok) {
        dialogs_.message(fromGbk(exporting::texts::reminder()),
                         fromGbk(check::texts::openFailed()) + hooks_.serviceAddress("/pc/wps"),
                         BoxIcon::Information);
        return;
    }
    // Straight into the paste rules: the user's clipboard stays as it was.
    pasteText(check::joinForPaste(list.barcodes));
}

}  // namespace korvel::app
