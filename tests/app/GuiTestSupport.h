#pragma once
// Shared pieces of the window tests: one QApplication, waiting with events
// running, a recording Dialogs, and a phone on a real loopback socket.
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/gui/Dialogs.h"
#include "link/LinkCodec.h"
#include "text/Gbk.h"

namespace korvel::test {

inline QApplication& app() {
    static int argc = 1;
    static char name[] = "gui-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

// The menu item a user sees under this caption (first match over all menus),
// or null: tests reach the window's menus as a user does, by their captions.
inline QAction* menuAction(const QMainWindow& window, const QString& caption) {
    for (QAction* top : window.menuBar()->actions())
        if (QMenu* menu = top->menu())
            for (QAction* a : menu->actions())
                if (a->text() == caption) return a;
    return nullptr;
}

// Runs events until `done` holds or `ms` pass; the last value of `done`.
inline bool waitUntil(const std::function<bool()>& done, int ms = 5000) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// A port nothing listens on right now.
inline int freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

struct ShownBox {
    QString kind;  // "message", "okCancel", "yesNo", "close", "input" (text: the initial one)
    QString title;
    QString text;
    app::BoxIcon icon = app::BoxIcon::NoIcon;
};

// Records every box and answers from a queue (default: Cancel / No / "最小化").
class FakeDialogs : public app::Dialogs {
public:
    void message(const QString& title, const QString& text, app::BoxIcon icon) override {
        boxes.push_back({"message", title, text, icon});
        // While "open", as a modal box would be: the event loop runs meanwhile.
        if (whileMessageOpen) whileMessageOpen(boxes.back());
    }
    bool okCancel(const QString& title, const QString& text, app::BoxIcon icon) override {
        boxes.push_back({"okCancel", title, text, icon});
        return next();
    }
    bool yesNo(const QString& title, const QString& text, app::BoxIcon icon) override {
        boxes.push_back({"yesNo", title, text, icon});
        return next();
    }
    bool confirmClose() override {
        boxes.push_back({"close", {}, {}, app::BoxIcon::NoIcon});
        return next();
    }
    std::optional<QString> textInput(const QString& title, const QString& initial) override {
        boxes.push_back({"input", title, initial, app::BoxIcon::NoIcon});
        if (inputs.empty()) return std::nullopt;
        std::optional<QString> typed = inputs.front();
        inputs.pop_front();
        return typed;
    }
    void openUrl(const QString& url) override { urls.push_back(url); }
    std::optional<SaveChoice> saveFile(const QString& folder, const QString& name,
                                       const QStringList& filters) override {
        saveDialogs.push_back({folder, name, filters});
        if (saves.empty()) return std::nullopt;
        std::optional<SaveChoice> chosen = saves.front();
        saves.pop_front();
        return chosen;
    }
    void openFile(const QString& file) override { openedFiles.push_back(file); }

    // Answers of input boxes in order; none: Cancel (also when the queue is empty).
    std::deque<std::optional<QString>> inputs;

    std::deque<bool> answers;
    std::vector<ShownBox> boxes;
    std::function<void(const ShownBox&)> whileMessageOpen;
    std::vector<QString> urls;
    // Save dialogs as asked (folder, name, filters) and answered from `saves`
    // (none, also when the queue is empty: Cancel); files opened afterwards.
    struct SaveDialog {
        QString folder, name;
        QStringList filters;
    };
    std::vector<SaveDialog> saveDialogs;
    std::deque<std::optional<SaveChoice>> saves;
    std::vector<QString> openedFiles;

private:
    bool next() {
        if (answers.empty()) return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
};

// A phone speaking the wire protocol over loopback, never blocking the event loop
// (the server under test runs on this same thread).
class TestPhone {
public:
    // `from`: the loopback address to connect from (the roster keeps one phone per address).
    explicit TestPhone(std::string key, const char* from = "127.0.0.1") : key_(std::move(key)) {
        socket_.bind(QHostAddress(QString::fromLatin1(from)), 0);
    }
    bool connectTo(int port) {
        socket_.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        return waitUntil([&] { return socket_.state() == QAbstractSocket::ConnectedState; });
    }
    void sendText(const std::string& gbk) {
        const std::string wire = link::encodePacket(gbk, key_);
        socket_.write(wire.data(), static_cast<qint64>(wire.size()));
        socket_.flush();
    }
    void registerAs(const std::string& device, int version) {
        sendText("check_connect$#$" + device + "$#$" + std::to_string(version));
    }
    void add(const std::string& device, const std::string& barcodeUtf8) {
        const std::string barcode = text::utf8ToGbk(barcodeUtf8);
        int chars = 0;
        for (size_t i = 0; i < barcode.size(); ++i, ++chars)
            if (static_cast<unsigned char>(barcode[i]) >= 0x80) ++i;
        sendText(key_ + "$#$" + std::to_string(chars) + "$#$" + device + "$#$" + barcode +
                 "$#$add");
    }
    // Waits until `word` has arrived.
    bool waitFor(const QByteArray& word, int ms = 5000) {
        return waitUntil(
            [&] {
                received_ += socket_.readAll();
                return received_.contains(word);
            },
            ms);
    }
    const QByteArray& received() {
        received_ += socket_.readAll();
        return received_;
    }
    QTcpSocket& socket() { return socket_; }

private:
    std::string key_;
    QTcpSocket socket_;
    QByteArray received_;
};

}  // namespace korvel::test
