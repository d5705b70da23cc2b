#pragma once
// The scanned-check panel "检测所给条码是否扫描" (分组框4) on the right of the main
// window: the grid (高级表格1) that also takes dropped files, the instruction
// label over it and the four buttons. It only shows and forwards; the rules
// are check/CheckGrid, driven by CheckTool.
#include <QGroupBox>
#include <QStringList>
#include <QTableWidget>

#include "check/CheckGrid.h"

class QLabel;
class QPushButton;

namespace korvel::app {

// The grid: Enter moves down (at the last row, to the top of the next column),
// and dropped files are handed on as local paths.
class CheckGridWidget : public QTableWidget {
    Q_OBJECT
public:
    explicit CheckGridWidget(QWidget* parent);

    // The grid's rows as the rules left them: all of them, or one data row
    // (r >= 1) that changed.
    void showRows(const check::CheckGrid& grid);
    void showRow(const check::CheckGrid& grid, int r);

signals:
    void filesDropped(const QStringList& paths);
    // The user typed into a cell: its grid row (data rows from 1), column and text.
    void cellTyped(int row, int column, const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

class CheckPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit CheckPanel(QWidget* parent);

    CheckGridWidget* grid() const { return grid_; }
    QLabel* instruction() const { return instruction_; }
    QPushButton* pasteButton() const { return paste_; }
    QPushButton* refreshButton() const { return refresh_; }
    QPushButton* copyButton() const { return copy_; }
    QPushButton* exportButton() const { return export_; }

private:
    CheckGridWidget* grid_;
    QLabel* instruction_;
    QPushButton* paste_;
    QPushButton* refresh_;
    QPushButton* copy_;
    QPushButton* export_;
};

}  // namespace korvel::app
