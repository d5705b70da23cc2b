#include "app/gui/HistoryPanel.h"

#include <QAction>
#include <QCalendarWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include "app/gui/AddSearchBox.h"
#include "app/gui/Dialogs.h"
#include "app/gui/MainWindow.h"
#include "app/gui/QtText.h"
#include "app/gui/UiTexts.h"
#include "receiver/HistoryQuery.h"
#include "receiver/Receiver.h"
#include "settings/SettingsFile.h"

namespace korvel::app {

HistoryPanel::HistoryPanel(MainWindow& window, Dialogs& dialogs, receiver::Receiver& receiver,
                           std::function<void(settings::WriteName)> writeSetting)
    : window_(window),
      dialogs_(dialogs),
      receiver_(receiver),
      writeSetting_(std::move(writeSetting)) {
    AddSearchBox* box = window_.addSearchBox();
    connect(window_.clearButton(), &QPushButton::clicked, box, &AddSearchBox::clearKeepingColour);
    connect(window_.searchButton(), &QPushButton::clicked, this, &HistoryPanel::search);
    connect(window_.addButton(), &QPushButton::clicked, this, &HistoryPanel::addByHand);
    connect(box, &AddSearchBox::enterPressed, this, &HistoryPanel::addByHand);
    connect(box, &QLineEdit::textChanged, this, &HistoryPanel::textChanged);
    const MainWindow::Actions& actions = window_.actions();
    connect(actions.liveSearch, &QAction::triggered, this,
            [this] { writeSetting_(settings::WriteName::liveSearch); });
    connect(actions.showSource, &QAction::triggered, this, [this] {
        writeSetting_(settings::WriteName::showSourceDevice);
        askReload();
    });
}

HistoryPanel::~HistoryPanel() = default;

void HistoryPanel::showDay() {
    const std::string day =
        window_.calendar()->selectedDate().toString(QStringLiteral("yyyyMMdd")).toStdString();
    const std::string text = receiver_.dayText(day);
    window_.setHistoryText(forDisplay(fromGbk(text)), receiver::startsWithOverflowNotice(text)
                                                          ? MainWindow::ViewAt::Start
                                                          : MainWindow::ViewAt::End);
}

void HistoryPanel::search() {
    AddSearchBox* box = window_.addSearchBox();
    if (box->holdsNoInput()) return;
    showResults(receiver_.searchText(toGbk(box->text())));
    box->showPlaceholder();
}

void HistoryPanel::showResults(const std::string& gbkText) {
    QPlainTextEdit* results = window_.liveSearchBox();
    QString text = forDisplay(fromGbk(gbkText));
    if (text.endsWith('\n')) text.chop(1);
    results->setPlainText(clippedLines(text));
    results->show();
    results->raise();
    window_.historyBox()->hide();
}

void HistoryPanel::showHistoryBox() {
    window_.historyBox()->show();
    window_.liveSearchBox()->hide();
}

void HistoryPanel::addByHand() {
    showHistoryBox();  // even when nothing is added
    AddSearchBox* box = window_.addSearchBox();
    if (box->holdsNoInput()) return;
    const QString typed = box->text();
    receiver_.addByHand(toGbk(typed), [this, typed](std::optional<std::string> line) {
        if (!line) return;  // the typed text stays for another try
        window_.prependHistoryLine(fromGbk(*line));
        // Stored after an upload batch, the box may hold new typing by now.
        AddSearchBox* box = window_.addSearchBox();
        if (box->text() == typed) box->showPlaceholder();
    });
}

void HistoryPanel::textChanged() {
    AddSearchBox* box = window_.addSearchBox();
    if (!receiver::startsLiveSearch(window_.actions().liveSearch->isChecked(), toGbk(box->text()),
                                    toGbk(AddSearchBox::placeholder())))
        return;
    receiver_.liveSearch(toGbk(box->text()),
                         [this](const std::string& lines) { showResults(lines); });
}

void HistoryPanel::askReload() {
    if (dialogs_.yesNo(QString::fromUtf8(ui::kTitleNotice),
                       QStringLiteral("更新右侧显示结果？\r\n\r\n【格式】序号, 日期, 时间, "
                                      "[来源设备ID（或代号）, ]条码内容"),
                       BoxIcon::Question))
        showDay();
}

}  // namespace korvel::app
