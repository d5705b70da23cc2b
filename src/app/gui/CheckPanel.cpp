#include "app/gui/CheckPanel.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSignalBlocker>
#include <QUrl>

#include "app/gui/QtText.h"

namespace korvel::app {

CheckGridWidget::CheckGridWidget(QWidget* parent) : QTableWidget(parent) {
    setObjectName(QStringLiteral("高级表格1"));
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(24);
    // Only the user's edits: showing rows blocks the widget's signals.
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* cell) {
        emit cellTyped(cell->row() + 1, cell->column(), cell->text());
    });
}

void CheckGridWidget::showRows(const check::CheckGrid& grid) {
    const QSignalBlocker quiet(this);
    QStringList header;
    for (const std::string& h : grid.rows[0]) header << fromGbk(h);
    setHorizontalHeaderLabels(header);
    setRowCount(grid.rowCount() - 1);
    for (int r = 1; r < grid.rowCount(); ++r) showRow(grid, r);
}

void CheckGridWidget::showRow(const check::CheckGrid& grid, int r) {
    const QSignalBlocker quiet(this);
    const check::CheckRow& row = grid.rows[static_cast<size_t>(r)];
    for (int c = 0; c < check::kCheckColumns; ++c) {
        const QString text = fromGbk(row[static_cast<size_t>(c)]);
        QTableWidgetItem* cell = item(r - 1, c);
        if (!cell) {
            setItem(r - 1, c, cell = new QTableWidgetItem);
            // The numbers are the refresh's own.
            if (c == 0) cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
        }
        if (cell->text() != text) cell->setText(text);
    }
}

void CheckGridWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QTableWidget::keyPressEvent(event);
        return;
    }
    int row = currentRow() + 1, column = std::max(0, currentColumn());
    if (row >= rowCount()) {
        row = 0;
        column = std::min(column + 1, columnCount() - 1);
    }
    setCurrentCell(row, column);
}

void CheckGridWidget::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CheckGridWidget::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CheckGridWidget::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        paths << (url.isLocalFile() ? url.toLocalFile() : url.toString());
    event->acceptProposedAction();
    emit filesDropped(paths);
}

CheckPanel::CheckPanel(QWidget* parent)
    : QGroupBox(QStringLiteral("检测所给条码是否扫描"), parent) {
    setObjectName(QStringLiteral("分组框4"));
    setGeometry(755, 0, 344, 376);
    grid_ = new CheckGridWidget(this);
    grid_->setGeometry(8, 18, 320, 302);
    instruction_ = new QLabel(this);
    instruction_->setObjectName(QStringLiteral("定制_是否已扫功能_标签1"));
    instruction_->setGeometry(48, 176, 240, 80);
    instruction_->setWordWrap(true);
    instruction_->setAttribute(Qt::WA_TransparentForMouseEvents);  // drops reach the grid
    auto button = [this](const char* name, const char* text, int x, int width) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromUtf8(name));
        b->setGeometry(x, 328, width, 32);
        return b;
    };
    paste_ = button("定制_是否已扫功能_按钮_粘贴", "粘贴", 16, 64);
    refresh_ = button("定制_是否已扫功能_按钮_刷新", "刷新", 80, 64);
    copy_ = button("定制_是否已扫功能_按钮_复制结果", "复制结果", 152, 88);
    export_ = button("定制_是否已扫功能_按钮_导出结果", "导出结果", 240, 88);
    hide();
}

}  // namespace korvel::app
