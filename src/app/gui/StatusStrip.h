#pragma once
// The three-part status bar `状态条1`; a left press reports its x position.
#include <QStatusBar>
#include <array>

class QLabel;

namespace korvel::app {

class StatusStrip : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusStrip(QWidget* parent = nullptr);
    void setPart(int index, const QString& text);
    QString part(int index) const;
    // Widths of parts 0 and 1; part 2 takes the rest (0, 0 hides them).
    void setPartWidths(int first, int second);

signals:
    void pressedAt(int x);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::array<QLabel*, 3> parts_{};
};

}  // namespace korvel::app
