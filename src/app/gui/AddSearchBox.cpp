#include "app/gui/AddSearchBox.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace korvel::app {

namespace {
const QColor kGrey(128, 128, 128);
const QColor kBlack(0, 0, 0);
}  // namespace

AddSearchBox::AddSearchBox(QWidget* parent) : QLineEdit(parent) { showPlaceholder(); }

QString AddSearchBox::placeholder() { return QStringLiteral("输入条码点击搜索或添加"); }

bool AddSearchBox::holdsNoInput() const { return text().isEmpty() || showsPlaceholder(); }

void AddSearchBox::showPlaceholder() {
    setTextColour(kGrey);
    setText(placeholder());
}

void AddSearchBox::clearKeepingColour() {
    clear();
    setFocus();
}

QColor AddSearchBox::textColour() const { return palette().color(QPalette::Text); }

void AddSearchBox::setTextColour(const QColor& colour) {
    QPalette p = palette();
    p.setColor(QPalette::Text, colour);
    setPalette(p);
}

void AddSearchBox::leavePlaceholder() {
    if (!showsPlaceholder()) return;
    clear();
    setTextColour(kBlack);
}

void AddSearchBox::focusInEvent(QFocusEvent* event) {
    leavePlaceholder();
    QLineEdit::focusInEvent(event);
}

void AddSearchBox::focusOutEvent(QFocusEvent* event) {
    if (text().isEmpty()) showPlaceholder();
    QLineEdit::focusOutEvent(event);
}

void AddSearchBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) leavePlaceholder();
    QLineEdit::mousePressEvent(event);
}

void AddSearchBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit enterPressed();
        return;
    }
    // After a search or an add the box keeps the focus while showing the
    // placeholder: typing starts a new text rather than extending that one.
    if (!event->text().isEmpty() && event->text().at(0).isPrint()) leavePlaceholder();
    QLineEdit::keyPressEvent(event);
}

}  // namespace korvel::app
