// The main window's form: menus, controls at their places, the status bar.
#include "app/gui/MainWindow.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDate>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>

#include "app/gui/AddSearchBox.h"
#include "app/gui/AppIcon.h"
#include "app/gui/DeliveryPanel.h"
#include "app/gui/QtText.h"
#include "app/gui/StatusStrip.h"
#include "app/gui/UiTexts.h"

namespace korvel::app {

namespace {

QAction* item(QMenu* menu, const char* text, bool tick = false) {
    QAction* a = menu->addAction(QString::fromUtf8(text));
    a->setCheckable(tick);
    return a;
}

QLabel* centredLabel(QWidget* parent, const char* name, const char* text, QRect place) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(place);
    return label;
}

QPlainTextEdit* textBox(QWidget* parent, const char* name, QRect place) {
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setReadOnly(true);
    box->setGeometry(place);
    return box;
}

}  // namespace

MainWindow::MainWindow(Dialogs& dialogs, QWidget* parent) : QMainWindow(parent), dialogs_(dialogs) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QString::fromUtf8(ui::kCaption));
    setWindowIcon(appIcon());
    buildMenus();
    buildForm();
    setGeometry(50, 50, 760, 454);
    setFixedSize(760, 454);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenus() {
    Actions& a = actions_;
    programMenu_ = menuBar()->addMenu(QStringLiteral("程序"));
    a.showWindow = item(programMenu_, "显示界面");
    a.minimizeToTray = item(programMenu_, "最小化至托盘", true);
    programMenu_->addSeparator();
    a.about = item(programMenu_, "关于");
    a.quit = item(programMenu_, "退出");
    connect(a.showWindow, &QAction::triggered, this, &MainWindow::showWindow);
    connect(a.minimizeToTray, &QAction::triggered, this, &MainWindow::trayTickChanged);
    connect(a.about, &QAction::triggered, this, &MainWindow::aboutWanted);
    connect(a.quit, &QAction::triggered, this, &MainWindow::askExit);

    QMenu* view = menuBar()->addMenu(QStringLiteral("查看"));
    a.recordPanel = item(view, "显示右侧记录框", true);
    view->addSeparator();
    a.viewHistory = item(view, "查看历史记录");
    a.exportDay = item(view, "导出当日记录");
    a.exportAll = item(view, "导出全部记录");
    view->addSeparator();
    a.fetchAll = item(view, "取设备所有记录");
    view->addSeparator();
    a.showCode = item(view, "显示二维码连接");
    // Qt has flipped the tick already when triggered fires.
    connect(a.recordPanel, &QAction::triggered, this, [this](bool shown) {
        layOutRecordPanel(shown);
        emit recordPanelToggled();
    });
    connect(a.viewHistory, &QAction::triggered, this, [this] {
        if (actions_.recordPanel->isChecked()) {
            setFixedSize(760, height());
            status_->setPartWidths(300, 300);
        }
        showCodeArea(false);
        emit dayChosen();
    });
    connect(a.fetchAll, &QAction::triggered, this, &MainWindow::fetchAllWanted);
    connect(a.showCode, &QAction::triggered, this, [this] { showCodeArea(true); });

    QMenu* settings = menuBar()->addMenu(QStringLiteral("设置"));
    a.changePort = item(settings, "更换端口");
    a.liveSearch = item(settings, "实时搜索", true);
    settings->addSeparator();
    a.showSource = item(settings, "显示来源设备", true);
    a.knownOnly = item(settings, "只接受已知设备", true);
    a.deviceNames = item(settings, "定义来源代号");
    a.autostart = item(settings, "开机启动", true);
#ifdef KORVEL_WITH_OUTPUT_RULES
    a.outputRules = item(settings, "输出规则…");
    connect(a.outputRules, &QAction::triggered, this, &MainWindow::outputRulesWanted);
#endif
    a.pace = item(settings, "输入间隔…");
    connect(a.pace, &QAction::triggered, this, &MainWindow::paceWanted);
    settings->addSeparator();
    a.help = item(settings, "帮助");
    connect(a.changePort, &QAction::triggered, this, &MainWindow::portChangeWanted);
    connect(a.help, &QAction::triggered, this, &MainWindow::helpWanted);
    connect(a.deviceNames, &QAction::triggered, this, &MainWindow::deviceNamesWanted);

    QMenu* other = menuBar()->addMenu(QStringLiteral("其他功能"));
    a.checkTool = item(other, "检测所给条码是否扫描");
}

void MainWindow::buildForm() {
    auto* form = new QWidget(this);
    form->setObjectName(QStringLiteral("form"));
    setCentralWidget(form);

    // Top left: the connection code, or the calendar in its place.
    calendar_ = new QCalendarWidget(form);
    calendar_->setObjectName(QStringLiteral("月历1"));
    // The locale goes first, and the first weekday is set again after it: the grid's
    // selection otherwise keeps the old weekday order and marks the wrong day.
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    calendar_->setLocale(chinese);
    calendar_->setFirstDayOfWeek(chinese.firstDayOfWeek());
    calendar_->setSelectedDate(QDate::currentDate().addDays(1));
    calendar_->setSelectedDate(QDate::currentDate());
    calendar_->setGeometry(21, 13, 192, 152);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    calendar_->setGridVisible(false);
    calendar_->hide();
    // A click reloads its day, even the one already shown. A day reached with the
    // keys or the month arrows loads as well, a moment later: a click that moved
    // the selection has loaded it by then, and it is not loaded twice.
    connect(calendar_, &QCalendarWidget::clicked, this, [this] {
        selectionToLoad_ = false;
        emit dayChosen();
    });
    connect(calendar_, &QCalendarWidget::activated, this, &MainWindow::dayChosen);
    connect(calendar_, &QCalendarWidget::selectionChanged, this, [this] {
        if (QGuiApplication::mouseButtons() != Qt::NoButton) return;  // its click loads it
        selectionToLoad_ = true;
        QTimer::singleShot(0, this, [this] {
            if (!selectionToLoad_) return;
            selectionToLoad_ = false;
            emit dayChosen();
        });
    });

    picture_ = new QLabel(form);
    picture_->setObjectName(QStringLiteral("图片框1"));
    picture_->setGeometry(57, 27, 110, 110);
    picture_->setAlignment(Qt::AlignCenter);
    picture_->installEventFilter(this);
    pendingLabel_ = centredLabel(form, "标签_初始化二维码", ui::kQrPending, {56, 80, 120, 32});
    failedLabel_ = centredLabel(form, "标签_生成二维码失败", ui::kQrFailed, {56, 80, 120, 32});
    pendingLabel_->hide();
    failedLabel_->hide();

    auto* line = new QFrame(form);
    line->setObjectName(QStringLiteral("分组框3"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(-8, 6, 242, 2);

    // The usage text and the phone list share the panel's lower half; the usage text,
    // while shown, lies over the list.
    usage_ = new QPlainTextEdit(form);
    usage_->setObjectName(QStringLiteral("编辑框_说明"));
    usage_->setReadOnly(true);
    usage_->setGeometry(11 + 5, 174 + 98, 192, 96);
    delivery_ = new DeliveryPanel(usage_, form);
    delivery_->setGeometry(11, 174, 208, 202);
    phones_ = new QListWidget(form);
    phones_->setObjectName(QStringLiteral("列表框1"));
    phones_->setGeometry(12, 264, 208, 112);
    delivery_->lower();
    usage_->raise();
    // The usage text covers the list; a list edge peeking out above it would only confuse.
    usage_->installEventFilter(this);
    phones_->setVisible(usage_->isHidden());

    recordPanel_ = new QGroupBox(QStringLiteral("结果显示"), form);
    recordPanel_->setObjectName(QStringLiteral("分组框2"));
    recordPanel_->setGeometry(233, 0, 512, 376);
    sidePanels_.emplace_back(recordPanel_, true);
    addSearch_ = new AddSearchBox(recordPanel_);
    addSearch_->setObjectName(QStringLiteral("编辑框_添加搜索"));
    addSearch_->setGeometry(10, 19, 366, 24);
    auto button = [this](const char* name, const char* caption, QRect place) {
        auto* b = new QPushButton(QString::fromUtf8(caption), recordPanel_);
        b->setObjectName(QString::fromUtf8(name));
        b->setGeometry(place);
        b->setFocusPolicy(Qt::NoFocus);  // the box keeps what the user typed in focus
        return b;
    };
    clear_ = button("按钮_清空", "清空", {387, 19, 32, 24});
    search_ = button("按钮_搜索", "搜索", {428, 19, 32, 24});
    add_ = button("按钮_添加", "添加", {470, 19, 32, 24});
    history_ = textBox(recordPanel_, "编辑框_历史", {10, 51, 494, 313});
    liveSearch_ = textBox(form, "编辑框_实时搜索", {243, 51, 494, 313});
    liveSearch_->hide();

    status_ = new StatusStrip(this);
    setStatusBar(status_);
    status_->setPart(2, QString::fromUtf8(ui::kVersionPart));
}

void MainWindow::showCodeArea(bool code) {
    picture_->setVisible(code);
    pendingLabel_->setVisible(code && codePending_);
    failedLabel_->setVisible(code && codeFailed_);
    calendar_->setVisible(!code);
}

void MainWindow::setCodePending(bool shown) {
    codePending_ = shown;
    pendingLabel_->setVisible(shown && calendar_->isHidden());
}

void MainWindow::setCodeFailed(bool shown) {
    codeFailed_ = shown;
    failedLabel_->setVisible(shown && calendar_->isHidden());
}

void MainWindow::toggleRecordPanel() {
    QAction* tick = actions_.recordPanel;
    tick->setChecked(!tick->isChecked());
    layOutRecordPanel(tick->isChecked());
}

void MainWindow::layOutRecordPanel(bool shown) {
    setFixedSize(shown ? 760 : 238, height());
    if (shown)
        status_->setPartWidths(300, 300);
    else
        status_->setPartWidths(238, 0);
    fitSidePanels();
}

void MainWindow::setSidePanelWanted(QWidget* panel, bool wanted) {
    const auto known = std::find_if(sidePanels_.begin(), sidePanels_.end(),
                                    [panel](const auto& p) { return p.first == panel; });
    if (known == sidePanels_.end())
        sidePanels_.emplace_back(panel, wanted);
    else
        known->second = wanted;
    fitSidePanels();
}

void MainWindow::fitSidePanels() {
    // The form fills the window's width from x = 0.
    for (const auto& [panel, wanted] : sidePanels_)
        panel->setVisible(wanted && panel->geometry().right() < width());
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    fitSidePanels();
}

namespace {
QString withoutLineEnd(QString text) {
    while (text.endsWith('\n') || text.endsWith('\r')) text.chop(1);
    return text;
}

}  // namespace

void MainWindow::appendHistoryLine(const QString& line) {
    // Follows new lines only while the user looks at the end; someone reading
    // further up keeps their place.
    QScrollBar* bar = history_->verticalScrollBar();
    const bool atEnd = bar->value() >= bar->maximum();
    const int kept = bar->value();
    history_->appendPlainText(clippedLines(withoutLineEnd(line)));
    bar->setValue(atEnd ? bar->maximum() : kept);
}

void MainWindow::prependHistoryLine(const QString& line) {
    QScrollBar* bar = history_->verticalScrollBar();
    QTextCursor cursor(history_->document());
    cursor.movePosition(QTextCursor::Start);
    const bool empty = history_->document()->isEmpty();
    const QString shown = clippedLines(withoutLineEnd(line));
    cursor.insertText(empty ? shown : shown + '\n');
    // The line the user just added is what they look for.
    bar->setValue(0);
}

void MainWindow::setHistoryText(const QString& text, ViewAt at) {
    history_->setPlainText(clippedLines(withoutLineEnd(text)));
    QScrollBar* bar = history_->verticalScrollBar();
    bar->setValue(at == ViewAt::Start ? 0 : bar->maximum());
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == usage_ &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        phones_->setVisible(event->type() == QEvent::HideToParent);
    if (watched == picture_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        emit codeClicked();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace korvel::app
