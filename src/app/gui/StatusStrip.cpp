#include "app/gui/StatusStrip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace korvel::app {

StatusStrip::StatusStrip(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("状态条1"));
    setSizeGripEnabled(false);
    // Parts are laid out by hand so that their widths are exact pixels from the left.
    setContentsMargins(0, 0, 0, 0);
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < 3; ++i) {
        parts_[i] = new QLabel(row);
        parts_[i]->setObjectName(QStringLiteral("状态条1_%1").arg(i));
        parts_[i]->setFrameShape(QFrame::StyledPanel);
        parts_[i]->setFrameShadow(QFrame::Sunken);
        parts_[i]->setIndent(4);
        layout->addWidget(parts_[i], i == 2 ? 1 : 0);
    }
    addWidget(row, 1);
    setPartWidths(300, 300);
}

void StatusStrip::setPart(int index, const QString& text) {
    if (index >= 0 && index < 3) parts_[index]->setText(text);
}

QString StatusStrip::part(int index) const {
    return index >= 0 && index < 3 ? parts_[index]->text() : QString();
}

void StatusStrip::setPartWidths(int first, int second) {
    parts_[0]->setFixedWidth(first);
    parts_[1]->setFixedWidth(second);
    parts_[1]->setVisible(second > 0);
    parts_[2]->setVisible(second > 0);
}

void StatusStrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit pressedAt(event->position().toPoint().x());
    QStatusBar::mousePressEvent(event);
}

}  // namespace korvel::app
