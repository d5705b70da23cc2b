// A text field of another program, for delivery tests: every Return appends
// the field's text as one UTF-8 line to the file named on the command line,
// and each change of the text is written over `<file>.now` (what is typed
// without a Return shows there). Prints its window id once it is shown, then
// "active" once it has the keyboard focus.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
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
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    field->setMinimumWidth(360);
    QFont font = field->font();
    font.setPointSize(16);
    field->setFont(font);
    layout->addWidget(field);
    QObject::connect(field, &QLineEdit::returnPressed, [&] {
        QFile file(path);
        if (file.open(QIODevice::Append)) {
            file.write(field->text().toUtf8() + "\n");
            file.close();
        }
        field->clear();
    });
    QObject::connect(field, &QLineEdit::textChanged, [&](const QString& text) {
        QFile file(path + ".now");
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(text.toUtf8());
    });
    window.resize(420, 90);
    window.show();
    field->setFocus();
    sayWhenActive(app, window);
    return app.exec();
}
