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
#include "receiver/LiveSearch.h"
#include "receiver/Receiver.h"
#include "settings/SettingsState.h"
#include "store/HistoryStore.h"

namespace korvel::app {

HistoryPanel::HistoryPanel(MainWindow& window, Dialogs& dialogs, receiver::Receiver& receiver,
                           receiver::Executor& executor,
                           std::function<void(const QString&)> writeSetting)
    : window_(window),
      dialogs_(dialogs),
      receiver_(receiver),
      writeSetting_(std::move(writeSetting)),
      live_(std::make_unique<receiver::LiveSearch>(
          store::HistoryStore::databasePath(receiver.storageFolder()), executor)) {
    AddSearchBox* box = window_.addSearchBox();
    connect(window_.clearButton(), &QPushButton::clicked, box, &AddSearchBox::clearKeepingColour);
    connect(window_.searchButton(), &QPushButton::clicked, this, &HistoryPanel::search);
    connect(window_.addButton(), &QPushButton::clicked, this, &HistoryPanel::addByHand);
    connect(box, &AddSearchBox::enterPressed, this, &HistoryPanel::addByHand);
    connect(box, &QLineEdit::textChanged, this, &HistoryPanel::textChanged);
    if (QAction* a = window_.menuItem(QStringLiteral("实时搜索")))
        connect(a, &QAction::triggered, this,
                [this] { writeSetting_(QStringLiteral("实时搜索")); });
    if (QAction* a = window_.menuItem(QStringLiteral("显示来源设备")))
        connect(a, &QAction::triggered, this, [this] {
            writeSetting_(QStringLiteral("显示来源设备"));
            askReload();
        });
}

HistoryPanel::~HistoryPanel() = default;

receiver::LineForm HistoryPanel::lineForm() const {
    const settings::SettingsState& state = receiver_.state();
    receiver::LineForm form;
    QAction* tick = window_.menuItem(QStringLiteral("显示来源设备"));
    form.showSource = tick ? tick->isChecked() : state.showSourceDevice;
    form.displayName = [&state](const std::string& user) {
        return state.deviceNames.displayName(user);
    };
    return form;
}

void HistoryPanel::showDay() {
    receiver::HistoryCriteria day;
    day.date =
        window_.calendar()->selectedDate().toString(QStringLiteral("yyyyMMdd")).toStdString();
    const std::string text = receiver::queryHistory(receiver_.history(), day, lineForm(), sink_);
    window_.setHistoryText(forDisplay(fromGbk(text)));
}

void HistoryPanel::search() {
    AddSearchBox* box = window_.addSearchBox();
    if (box->holdsNoInput()) return;
    live_->cancel();  // a live result still on its way would replace this one
    receiver::HistoryCriteria part;
    part.barcodePart = toGbk(box->text());
    showResults(receiver::queryHistory(receiver_.history(), part, lineForm(), sink_));
    box->showPlaceholder();
}

void HistoryPanel::showResults(const std::string& gbkText) {
    QPlainTextEdit* results = window_.liveSearchBox();
    QString text = forDisplay(fromGbk(gbkText));
    if (text.endsWith('\n')) text.chop(1);
    results->setPlainText(text);
    results->show();
    results->raise();
    window_.historyBox()->hide();
}

void HistoryPanel::showHistoryBox() {
    window_.historyBox()->show();
    window_.liveSearchBox()->hide();
}

void HistoryPanel::addByHand() {
    live_->cancel();   // a late live result would bring its box back in front
    showHistoryBox();  // even when nothing is added
    AddSearchBox* box = window_.addSearchBox();
    if (box->holdsNoInput()) return;
    const std::optional<std::string> line = receiver_.addByHand(toGbk(box->text()));
    if (!line) return;  // the typed text stays for another try
    window_.prependHistoryLine(fromGbk(*line));
    box->showPlaceholder();
}

void HistoryPanel::textChanged() {
    AddSearchBox* box = window_.addSearchBox();
    QAction* tick = window_.menuItem(QStringLiteral("实时搜索"));
    if (!receiver::startsLiveSearch(tick && tick->isChecked(), toGbk(box->text()),
                                    toGbk(AddSearchBox::placeholder())))
        return;
    live_->search(toGbk(box->text()), [this](const std::vector<store::BarcodeRecord>& records) {
        showResults(receiver::resultText(records, lineForm()));
    });
}

void HistoryPanel::askReload() {
    if (dialogs_.yesNo(QString::fromUtf8(ui::kTitleNotice),
                       QStringLiteral("更新右侧显示结果？\r\n\r\n【格式】序号, 日期, 时间, "
                                      "[来源设备ID（或代号）, ]条码内容"),
                       BoxIcon::Question))
        showDay();
}

}  // namespace korvel::app
