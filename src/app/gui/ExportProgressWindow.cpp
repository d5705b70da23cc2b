#include "app/gui/ExportProgressWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QProgressBar>
#include <algorithm>
#include <limits>

#include "app/gui/QtText.h"
#include "export/ExportTexts.h"

namespace korvel::app {
namespace {

// QProgressBar counts in int; a history past that is shown in proportion.
int barUnits(qint64 n, qint64 total) {
    constexpr qint64 kMax = std::numeric_limits<int>::max();
    if (total <= kMax) return static_cast<int>(n);
    return static_cast<int>(n * kMax / total);
}

}  // namespace

ExportProgressWindow::ExportProgressWindow(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("exportProgress"));
    setWindowTitle(fromGbk(exporting::texts::exporting()));
    setFixedSize(419, 87);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("进度条1"));
    bar_->setGeometry(8, 16, 400, 24);
    bar_->setRange(0, 1);
    bar_->setValue(0);
}

void ExportProgressWindow::setMaximum(qint64 total) {
    bar_->setRange(0, std::max(1, barUnits(total, total)));
    bar_->setValue(0);
    total_ = total;
}

void ExportProgressWindow::setValue(qint64 done) {
    bar_->setValue(std::min(bar_->maximum(), barUnits(done, std::max<qint64>(total_, 1))));
}

void ExportProgressWindow::closeEvent(QCloseEvent* event) { event->ignore(); }

void ExportProgressWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return;  // no cancel: the export runs to its end
    QDialog::keyPressEvent(event);
}

}  // namespace korvel::app
