#pragma once
// The record panel's add-and-search box: a line edit that shows the grey text
// "输入条码点击搜索或添加" while it holds no input. The placeholder is the box's
// real text (not Qt's placeholder), so it counts as empty everywhere; a focus
// or a mouse press turns it into an empty black box, losing the focus while
// empty brings it back. Enter asks for an add.
#include <QLineEdit>

namespace korvel::app {

class AddSearchBox : public QLineEdit {
    Q_OBJECT
public:
    explicit AddSearchBox(QWidget* parent = nullptr);

    static QString placeholder();
    // True while the box shows the placeholder or nothing at all.
    bool holdsNoInput() const;
    bool showsPlaceholder() const { return text() == placeholder(); }
    // Grey placeholder text, as after a search or an add.
    void showPlaceholder();
    // "清空": empty and focused; the colour stays as it was.
    void clearKeepingColour();
    // The text colour, grey (128,128,128) or black.
    QColor textColour() const;

signals:
    void enterPressed();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setTextColour(const QColor& colour);
    void leavePlaceholder();
};

}  // namespace korvel::app
