// A form of another program with two text fields, for output-rule tests:
// Tab moves from the first field to the second; Return in either appends
// "first|second" as one UTF-8 line to the file named on the command line,
// clears both and puts the cursor back into the first. Prints its window id
// once it is shown, then "active" once it has the keyboard focus.
#include <QApplication>
#include <QFile>
#include <QFormLayout>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>

#include "x11/SayWhenActive.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    QWidget window;
    window.setWindowTitle(QString::fromLocal8Bit(argv[2]));
    auto* layout = new QFormLayout(&window);
    auto* code = new QLineEdit(&window);
    auto* quantity = new QLineEdit(&window);
    code->setMinimumWidth(360);
    layout->addRow("Code", code);
    layout->addRow("Quantity", quantity);
    auto submit = [&] {
        QFile file(path);
        if (file.open(QIODevice::Append)) {
            file.write((code->text() + "|" + quantity->text()).toUtf8() + "\n");
            file.close();
        }
        code->clear();
        quantity->clear();
        code->setFocus();
    };
    QObject::connect(code, &QLineEdit::returnPressed, submit);
    QObject::connect(quantity, &QLineEdit::returnPressed, submit);
    window.resize(460, 120);
    window.show();
    code->setFocus();
    sayWhenActive(app, window);
    return app.exec();
}
