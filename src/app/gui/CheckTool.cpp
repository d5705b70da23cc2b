#include "app/gui/CheckTool.h"

#include <QAction>
#include <QCalendarWidget>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "app/gui/CheckPanel.h"
#include "app/gui/Dialogs.h"
#include "app/gui/ExportProgressWindow.h"
#include "app/gui/MainWindow.h"
#include "app/gui/QtText.h"
#include "app/gui/StatusStrip.h"
#include "app/gui/WorkerRun.h"
#include "check/CheckTexts.h"
#include "export/ExportTexts.h"
#include "receiver/Receiver.h"
#include "receiver/workbooks/CheckTool.h"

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
                     CheckToolHooks hooks)
    : window_(window),
      dialogs_(dialogs),
      hooks_(std::move(hooks)),
      panel_(new CheckPanel(window.centralWidget())),
      tool_(std::make_unique<receiver::CheckTool>(receiver)) {
    connect(panel_->pasteButton(), &QPushButton::clicked, this, &CheckTool::paste);
    connect(panel_->refreshButton(), &QPushButton::clicked, this, &CheckTool::refresh);
    connect(panel_->copyButton(), &QPushButton::clicked, this, &CheckTool::copyResults);
    connect(panel_->exportButton(), &QPushButton::clicked, this, &CheckTool::exportResults);
    connect(panel_->grid(), &CheckGridWidget::filesDropped, this, &CheckTool::importDropped);
    // A typed barcode joins the list: a refresh keeps it and a stored record marks it.
    connect(panel_->grid(), &CheckGridWidget::cellTyped, this,
            [this](int row, int column, const QString& text) {
                tool_->editCell(row, column, toGbk(text));
            });
    connect(window_.actions().checkTool, &QAction::triggered, this, &CheckTool::toggle);
}

CheckTool::~CheckTool() = default;

const check::CheckGrid& CheckTool::grid() const { return tool_->grid(); }
const check::ScannedSet& CheckTool::scannedSet() const { return tool_->scannedSet(); }

bool CheckTool::isOpen() const { return tool_->isOpen(); }

std::string CheckTool::calendarDay() const {
    return window_.calendar()->selectedDate().toString(QStringLiteral("yyyyMMdd")).toStdString();
}

void CheckTool::layOut() {
    window_.setFixedSize(1105, window_.height());
    // Open but out of sight while the window is narrower than the panel's place.
    window_.setSidePanelWanted(panel_, true);
    window_.status()->setPartWidths(300, 600);
    CheckGridWidget* grid = panel_->grid();
    grid->setColumnCount(check::kCheckColumns);
    for (int c = 0; c < check::kCheckColumns; ++c) grid->setColumnWidth(c, kColumnWidths[c]);
    render();
}

void CheckTool::render() { panel_->grid()->showRows(tool_->grid()); }

void CheckTool::showChangedRow() {
    // One row changes; a long list is not drawn again for it.
    if (const std::optional<int> row = tool_->changedRow())
        panel_->grid()->showRow(tool_->grid(), *row);
}

void CheckTool::toggle() {
    hooks_.syncState();
    const bool wasOpen = tool_->isOpen();
    tool_->toggle();
    if (!wasOpen) {
        layOut();
        return;
    }
    window_.setSidePanelWanted(panel_, false);
    window_.actions().recordPanel->setChecked(true);
    window_.layOutRecordPanel(true);
}

void CheckTool::openAtStart() {
    tool_->openAtStart();
    layOut();
    panel_->instruction()->show();
}

void CheckTool::setInstruction(const QString& text) { panel_->instruction()->setText(text); }

void CheckTool::paste() { pasteText(toGbk(QGuiApplication::clipboard()->text())); }

void CheckTool::pasteText(const std::string& gbk) {
    panel_->instruction()->hide();
    Busy busy(window_);
    tool_->pasteText(gbk, calendarDay());
    showPasted();
}

void CheckTool::showPasted() {
    layOut();
    // Column 1 as wide as its first barcode needs, never narrower than designed.
    const check::CheckGrid& g = tool_->grid();
    CheckGridWidget* grid = panel_->grid();
    if (g.rowCount() > 1) {
        const int text = QFontMetrics(grid->font()).horizontalAdvance(fromGbk(g.rows[1][1]));
        grid->setColumnWidth(1, std::max(125, static_cast<int>(text * 1.25 + 1)));
    }
}

void CheckTool::refresh() {
    Busy busy(window_);
    tool_->refresh(calendarDay());
    render();
}

void CheckTool::copyResults() {
    QGuiApplication::clipboard()->setText(fromGbk(tool_->copyText(calendarDay())));
    render();
}

void CheckTool::exportResults() {
    Busy busy(window_);
    tool_->refresh(calendarDay());
    render();
    const auto choice = dialogs_.saveFile(
        hooks_.exportFolder(), fromGbk(check::defaultResultsName(calendarDay())),
        {fromGbk(exporting::texts::workbookFilter()), fromGbk(exporting::texts::textFilter())});
    if (!choice) return;
    const auto target =
        receiver::CheckTool::resultsTarget(choice->file.toStdString(), choice->filter == 1);
    // The rows as they are now, written on a worker while phones are served;
    // stored records may mark the grid meanwhile.
    check::CheckGrid rows;
    rows.rows = tool_->grid().rows;
    ExportProgressWindow progress(&window_);
    progress.show();
    const check::ResultsExport result = runOnWorker<check::ResultsExport>(
        [&rows, &target] { return receiver::CheckTool::writeResults(rows, target); });
    progress.hide();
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
    switch (tool_->importFiles(files, calendarDay())) {
        case receiver::CheckTool::Drop::NotAWorkbook:
            dialogs_.message(fromGbk(exporting::texts::reminder()),
                             fromGbk(check::texts::onlyExcel()), BoxIcon::Information);
            return;
        case receiver::CheckTool::Drop::Unreadable: {
            QString text = fromGbk(check::texts::openFailed()) + hooks_.serviceAddress("/pc/wps");
            // A list beyond what a list holds says so on a line of its own.
            if (!tool_->dropRefusal().empty())
                text += QStringLiteral("\r\n\r\n") + QString::fromStdString(tool_->dropRefusal());
            dialogs_.message(fromGbk(exporting::texts::reminder()), text, BoxIcon::Information);
            return;
        }
        case receiver::CheckTool::Drop::Pasted:
            showPasted();
            return;
    }
}

}  // namespace korvel::app
