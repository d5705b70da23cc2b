#pragma once
// The small window shown while records are exported: caption
// "正在导出，请稍候......", 419x87, a bar of 400x24 at 8,16 that starts at 0.
// Owned by the main window, not modal (the main window is disabled instead),
// and without behaviour of its own: it cannot be closed by the user.
#include <QDialog>

class QProgressBar;

namespace korvel::app {

class ExportProgressWindow : public QDialog {
    Q_OBJECT
public:
    explicit ExportProgressWindow(QWidget* owner);
    void setMaximum(qint64 total);
    void setValue(qint64 done);
    QProgressBar* bar() const { return bar_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QProgressBar* bar_;
    qint64 total_ = 0;
};

}  // namespace korvel::app
