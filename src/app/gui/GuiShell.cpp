#include "app/gui/GuiShell.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QThread>

#include "app/gui/DayView.h"
#include "app/gui/DeliveryPanel.h"
#include "app/gui/Dialogs.h"
#include "app/gui/MainWindow.h"
#include "app/gui/CodeView.h"
#include "app/gui/QtText.h"
#include "app/gui/StatusStrip.h"
#include "app/gui/UiTexts.h"
#include "link/HistoryStoreLink.h"
#include "link/LinkHandler.h"
#include "input/KeystrokeDelivery.h"
#include "platform/net/TcpServer.h"
#include "platform/x11/X11Clipboard.h"
#include "platform/x11/X11Keyboard.h"
#include "settings/SettingsFile.h"
#include "store/HistoryStore.h"
#include "store/SqliteDatabase.h"

namespace korvel::app {

namespace {
BoxIcon toBoxIcon(store::MessageIcon icon) {
    switch (icon) {
        case store::MessageIcon::Information: return BoxIcon::Information;
        case store::MessageIcon::Question: return BoxIcon::Question;
        case store::MessageIcon::Warning: return BoxIcon::Warning;
        case store::MessageIcon::Error: return BoxIcon::Error;
    }
    return BoxIcon::NoIcon;
}
}  // namespace

GuiShell::GuiShell(GuiConfig config, MainWindow& window, Dialogs& dialogs)
    : config_(std::move(config)), window_(window), dialogs_(dialogs) {
    settings_ = std::make_unique<settings::SettingsFile>(config_.storage / "config.ini", state_,
                                                         *this);
    db_ = std::make_unique<store::SqliteDatabase>();
    db_->setUi(this);
    store_ = std::make_unique<store::HistoryStore>(*db_, this);
    storeLink_ = std::make_unique<link::HistoryStoreLink>(*store_);
    server_ = std::make_unique<platform::TcpServer>();
    if (!config_.exitProgram) config_.exitProgram = [](int code) { QCoreApplication::exit(code); };
    publicAddress_ = std::make_shared<announce::PublicAddress>();
    codeView_ = std::make_unique<CodeView>(window_, dialogs_, config_.exitProgram);
    announce::ConnectionCode::Sources sources;
    sources.port = [this] { return port_.load(); };
    if (config_.localAddresses) sources.localAddresses = config_.localAddresses;
    if (config_.picture) sources.picture = config_.picture;
    sources.pictureSize = {110, 110};
    code_ = std::make_unique<announce::ConnectionCode>(*codeView_, publicAddress_, sources);
    connectWindow();
}

GuiShell::~GuiShell() {
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
}

void GuiShell::onUiThread(const std::function<void()>& f) {
    if (QThread::currentThread() == thread())
        f();
    else
        QMetaObject::invokeMethod(this, f, Qt::BlockingQueuedConnection);
}

void GuiShell::connectWindow() {
    DeliveryPanel* panel = window_.deliveryPanel();
    connect(panel, &DeliveryPanel::writeRequested, this, &GuiShell::writeSetting);
    connect(panel, &DeliveryPanel::messageWanted, this,
            [this](const std::string& text, const std::string& title) {
                dialogs_.message(fromGbk(title), fromGbk(text), BoxIcon::Information);
            });
    connect(&window_, &MainWindow::trayTickChanged, this,
            [this] { writeSetting(QStringLiteral("最小化至托盘")); });
    connect(&window_, &MainWindow::recordPanelToggled, this,
            [this] { writeSetting(QStringLiteral("显示右侧记录框")); });
    if (QAction* a = window_.menuItem(QStringLiteral("实时搜索")))
        connect(a, &QAction::triggered, this, [this] { writeSetting(QStringLiteral("实时搜索")); });
    if (QAction* a = window_.menuItem(QStringLiteral("显示来源设备")))
        connect(a, &QAction::triggered, this,
                [this] { writeSetting(QStringLiteral("显示来源设备")); });
    connect(&window_, &MainWindow::fetchAllWanted, this, &GuiShell::fetchAll);
    connect(&window_, &MainWindow::portChangeWanted, this, &GuiShell::changePort);
    connect(&window_, &MainWindow::helpWanted, this, &GuiShell::showHelp);
    connect(&window_, &MainWindow::aboutWanted, this, &GuiShell::showAbout);
    connect(&window_, &MainWindow::codeClicked, this, &GuiShell::codeClicked);
    connect(&window_, &MainWindow::dayChosen, this, &GuiShell::showDay);
    connect(window_.status(), &StatusStrip::pressedAt, this, &GuiShell::statusPressed);
    connect(&window_, &MainWindow::exitConfirmed, this, [this] {
        release();
        exitBroadcast();
    });
    connect(&window_, &MainWindow::closeConfirmed, this, [this] {
        release();
        config_.exitProgram(0);
    });

    connect(server_.get(), &platform::TcpServer::clientConnected, this, [this](const std::string& a) {
        if (handler_) handler_->onClientConnected(a);
    });
    connect(server_.get(), &platform::TcpServer::dataArrived, this,
            [this](const std::string& a, const std::string& bytes) {
                if (handler_) handler_->onDataArrived(a, bytes);
                showRoster();
            });
    connect(server_.get(), &platform::TcpServer::clientLeft, this, [this](const std::string& a) {
        if (handler_) handler_->onClientLeft(a);
        showRoster();
    });
}

// ---- settings ----------------------------------------------------------------

void GuiShell::writeSetting(const QString& writeName) {
    // The settings write from the state; the state follows the controls.
    DeliveryPanel* panel = window_.deliveryPanel();
    state_.delivery.enabled = panel->enableBox()->isChecked();
    state_.delivery.enhanced = panel->enhancedBox()->isChecked();
    state_.delivery.trailingKeyOn = panel->trailingBox()->isChecked();
    state_.delivery.keyListIndex = panel->chosenKeyIndex();
    state_.showUsage = panel->usageSwitch()->isChecked();
    auto tick = [this](const char* text) {
        QAction* a = window_.menuItem(QString::fromUtf8(text));
        return a && a->isChecked();
    };
    state_.minimizeToTray = tick("最小化至托盘");
    state_.recordPanel = tick("显示右侧记录框");
    state_.liveSearch = tick("实时搜索");
    state_.showSourceDevice = tick("显示来源设备");
    settings_->writeOne(toGbk(writeName));
    panel->setTrailingKey(state_.delivery.trailingKey);
    if (handler_) handler_->setShowSourceDevice(state_.showSourceDevice);
}

void GuiShell::applyStateToWindow() {
    DeliveryPanel* panel = window_.deliveryPanel();
    input::DeliveryPanel p = panel->state();
    p.options.enabled = state_.delivery.enabled;
    p.options.trailingKeyOn = state_.delivery.trailingKeyOn;
    p.options.trailingKey = state_.delivery.trailingKey;
    p.keyListIndex = state_.delivery.keyListIndex;
    p.keyListVisible = state_.keyListVisible;
    p.showUsage = state_.showUsage;
    panel->apply(p);
    auto setTick = [this](const char* text, bool on) {
        if (QAction* a = window_.menuItem(QString::fromUtf8(text))) a->setChecked(on);
    };
    setTick("最小化至托盘", state_.minimizeToTray);
    setTick("实时搜索", state_.liveSearch);
    setTick("显示来源设备", state_.showSourceDevice);
}

void GuiShell::showMessage(std::string_view text, std::string_view title) {
    onUiThread([&] {
        dialogs_.message(fromGbk(title), fromGbk(text), BoxIcon::Information);
    });
}

void GuiShell::setKeyListVisible(bool visible) {
    onUiThread([&] { window_.deliveryPanel()->keyList()->setVisible(visible); });
}

void GuiShell::setUsageText(std::string_view text) {
    onUiThread([&] { window_.deliveryPanel()->usageBox()->setPlainText(forDisplay(fromGbk(text))); });
}

void GuiShell::setUsageVisible(bool visible) {
    onUiThread([&] { window_.deliveryPanel()->usageBox()->setVisible(visible); });
}

void GuiShell::applyRecordPanel(bool shown) {
    onUiThread([&] {
        QAction* tick = window_.menuItem(QStringLiteral("显示右侧记录框"));
        // The window's toggle flips the tick; set it so that the flip lands on `shown`.
        tick->setChecked(!shown);
        window_.toggleRecordPanel();
    });
}

// ---- link host ---------------------------------------------------------------

void GuiShell::appendHistory(const std::string& line) { window_.appendHistoryLine(fromGbk(line)); }

void GuiShell::setStatus(int part, const std::string& text) {
    window_.status()->setPart(part, fromGbk(text));
    if (part == 0) showRoster();
}


std::string GuiShell::displayName(const std::string& deviceId) {
    return state_.deviceNames.displayName(deviceId);
}

// Until the device-name editor exists, a registering phone only joins the map
// in memory, so later history lines can name it.
void GuiShell::recordDevice(const link::DeviceConnection& c) {
    state_.deviceNames.addDeviceIfMissing(c.deviceId, c.displayName);
}
void GuiShell::ensureDeviceEditor() {}
void GuiShell::deviceLeft(const std::string&) {}
void GuiShell::reloadDay() { showDay(); }

void GuiShell::showRoster() {
    QListWidget* list = window_.phoneList();
    QStringList lines;
    for (const link::RosterEntry& e : roster_.entries()) lines << QString::fromStdString(e.address);
    QStringList shown;
    for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
    if (shown == lines) return;
    list->clear();
    list->addItems(lines);
}

// ---- store hand-offs -----------------------------------------------------------

void GuiShell::setStatusPart1(const std::string& gbkText) {
    onUiThread([&] { window_.status()->setPart(1, fromGbk(gbkText)); });
}

void GuiShell::showNotice(const std::string& gbkText) { setStatusPart1(gbkText); }

void GuiShell::showMessage(const std::string& gbkTitle, const std::string& gbkText,
                           store::MessageIcon icon) {
    onUiThread([&] { dialogs_.message(fromGbk(gbkTitle), fromGbk(gbkText), toBoxIcon(icon)); });
}

void GuiShell::processEvents() {
    if (QThread::currentThread() == thread()) QCoreApplication::processEvents();
}

// ---- day view ------------------------------------------------------------------

void GuiShell::showDay() {
    onUiThread([this] {
        const QDate day = window_.calendar()->selectedDate();
        const std::string date = day.toString(QStringLiteral("yyyyMMdd")).toStdString();
        const std::string text =
            queryDay(*db_, date, state_.showSourceDevice,
                     [this](const std::string& user) { return displayName(user); });
        QString shown = forDisplay(fromGbk(text));
        if (shown.endsWith('\n')) shown.chop(1);  // appended lines follow without a gap
        window_.historyBox()->setPlainText(shown);
    });
}

int GuiShell::listeningPort() const { return server_->port(); }

}  // namespace korvel::app
