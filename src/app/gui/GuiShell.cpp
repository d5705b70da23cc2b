#include "app/gui/GuiShell.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProcess>
#include <cstdio>

#include "app/gui/CheckTool.h"
#include "app/gui/CodeView.h"
#include "app/gui/DeliveryPanel.h"
#include "app/gui/DeviceEditorWindow.h"
#include "app/gui/Dialogs.h"
#include "app/gui/HistoryPanel.h"
#include "app/gui/MainWindow.h"
#ifdef KORVEL_WITH_OUTPUT_RULES
#include "app/gui/OutputRulesDialog.h"
#endif
#include "app/gui/QtExecutor.h"
#include "app/gui/QtText.h"
#include "app/gui/StatusStrip.h"
#include "app/gui/UiTexts.h"
#include "app/gui/UpdateCheck.h"
#include "platform/delivery/DesktopDelivery.h"
#include "platform/net/NetLoop.h"
#include "receiver/Receiver.h"
#include "settings/SettingsState.h"

namespace korvel::app {

namespace {
BoxIcon toBoxIcon(receiver::Icon icon) {
    switch (icon) {
        case receiver::Icon::Information:
            return BoxIcon::Information;
        case receiver::Icon::Question:
            return BoxIcon::Question;
        case receiver::Icon::Warning:
            return BoxIcon::Warning;
        case receiver::Icon::Error:
            return BoxIcon::Error;
        case receiver::Icon::NoIcon:
            break;
    }
    return BoxIcon::NoIcon;
}

// Typing needs the desktop the window is on (X11, or Wayland with X11 through
// Xwayland as the last resort); without one barcodes are only stored, shown
// and put on the clipboard.
receiver::DeliveryHandle openTyping(const std::filesystem::path& storage) {
    const QString platform = QGuiApplication::platformName();
    if (platform != QStringLiteral("xcb") && platform != QStringLiteral("wayland")) return {};
    receiver::DeliveryHandle handle = platform::openDesktopDelivery(storage);
    if (!handle.delivery)
        std::fprintf(stderr, "korvel: no keystroke delivery: %s\n", handle.error.c_str());
    return handle;
}
}  // namespace

GuiShell::GuiShell(GuiConfig config, MainWindow& window, Dialogs& dialogs)
    : config_(std::move(config)), window_(window), dialogs_(dialogs) {
    if (!config_.exitProgram) config_.exitProgram = [](int code) { QCoreApplication::exit(code); };
    codeView_ = std::make_unique<CodeView>(window_, dialogs_, config_.exitProgram);
    executor_ = std::make_unique<QtExecutor>(this);
    // The network loop runs on a thread of its own; every server event is
    // handed to this (the UI) thread, where the handler runs.
    net_ = std::make_unique<platform::NetLoop>();
    net_->startThread();

    receiver::ReceiverConfig rc;
    rc.storage = config_.storage;
    rc.port = config_.port;
    rc.fetch = config_.fetch;
    if (config_.fetch)
        rc.updateUrl = serviceAddress(config_.serviceBase, "/pc/newver.txt").toStdString();
    rc.addressEndpoints = config_.addressEndpoints;
    rc.localAddresses = config_.localAddresses;
    rc.picture = config_.picture;
    rc.pictureSize = {110, 110};
    rc.firewallTool = config_.programFolder / ui::kFirewallTool;
    rc.startProgram = [](const std::filesystem::path& program) {
        QProcess::startDetached(QString::fromStdString(program.string()), {});
    };
    rc.openDelivery = [storage = config_.storage] { return openTyping(storage); };
    receiver_ = std::make_unique<receiver::Receiver>(std::move(rc), *this, *executor_, *net_);
    history_ = std::make_unique<HistoryPanel>(
        window_, dialogs_, *receiver_, [this](settings::WriteName name) { writeSetting(name); });
    CheckToolHooks hooks;
    hooks.syncState = [this] { syncStateFromControls(); };
    hooks.spreadsheetNoticeOnce = [this] { showSpreadsheetNoticeOnce(); };
    hooks.exportFolder = [this] { return exportFolder(); };
    hooks.serviceAddress = [this](const char* path) {
        return serviceAddress(config_.serviceBase, path);
    };
    check_ = std::make_unique<CheckTool>(window_, dialogs_, *receiver_, std::move(hooks));
    connectWindow();
}

GuiShell::~GuiShell() {
    check_.reset();
    history_.reset();
    receiver_.reset();
    net_->stop();
}

void GuiShell::connectWindow() {
    DeliveryPanel* panel = window_.deliveryPanel();
    // The panel's rules name the settings they change by their stored key.
    connect(panel, &DeliveryPanel::writeRequested, this, [this](const QString& key) {
        if (auto name = settings::writeNameFromText(toGbk(key))) writeSetting(*name);
    });
    connect(panel, &DeliveryPanel::messageWanted, this,
            [this](const std::string& text, const std::string& title) {
                dialogs_.message(fromGbk(title), fromGbk(text), BoxIcon::Information);
            });
    const MainWindow::Actions& actions = window_.actions();
    connect(&window_, &MainWindow::trayTickChanged, this,
            [this] { writeSetting(settings::WriteName::minimizeToTray); });
    connect(&window_, &MainWindow::recordPanelToggled, this,
            [this] { writeSetting(settings::WriteName::recordPanel); });
    connect(actions.knownOnly, &QAction::triggered, this,
            [this] { writeSetting(settings::WriteName::knownDevicesOnly); });
    connect(&window_, &MainWindow::fetchAllWanted, this, &GuiShell::fetchAll);
    connect(&window_, &MainWindow::portChangeWanted, this, &GuiShell::changePort);
    connect(&window_, &MainWindow::paceWanted, this, &GuiShell::choosePace);
    connect(&window_, &MainWindow::helpWanted, this, &GuiShell::showHelp);
    connect(&window_, &MainWindow::aboutWanted, this, &GuiShell::showAbout);
    connect(&window_, &MainWindow::codeClicked, this, &GuiShell::codeClicked);
    connect(&window_, &MainWindow::dayChosen, this, &GuiShell::showDay);
    connect(&window_, &MainWindow::deviceNamesWanted, this, &GuiShell::openDeviceEditor);
    connect(&window_, &MainWindow::outputRulesWanted, this, [this] { openOutputRules(); });
    connect(actions.exportDay, &QAction::triggered, this, [this] { exportRecords(false); });
    connect(actions.exportAll, &QAction::triggered, this, [this] { exportRecords(true); });
    connect(window_.status(), &StatusStrip::pressedAt, this, &GuiShell::statusPressed);
    connect(&window_, &MainWindow::exitConfirmed, this, [this] {
        release();
        exitBroadcast();
    });
    connect(&window_, &MainWindow::closeConfirmed, this, [this] {
        release();
        config_.exitProgram(0);
    });
}

// ---- start-up ------------------------------------------------------------------

void GuiShell::start() {
    window_.setCodePending(true);
    window_.codePicture()->show();
    receiver_->start();
}

bool GuiShell::serverStarted() const { return receiver_->serverStarted(); }
bool GuiShell::startupThreadsDone() const { return receiver_->startupThreadsDone(); }
bool GuiShell::deliveryReady() const { return receiver_->deliveryReady(); }
int GuiShell::listeningPort() const { return receiver_->listeningPort(); }
settings::SettingsState& GuiShell::state() { return receiver_->state(); }
const link::DeviceRoster& GuiShell::roster() const { return receiver_->roster(); }

bool GuiShell::waitForStartup(int timeoutMs) {
    // The threads hand work to this thread, so keep its events running meanwhile.
    QDeadlineTimer deadline(timeoutMs);
    while (!startupThreadsDone() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();  // effects the threads queued last
    return startupThreadsDone();
}

void GuiShell::release() { receiver_->release(); }
void GuiShell::shutDownDelivery() { receiver_->shutDownDelivery(); }
void GuiShell::checkForUpdate() { receiver_->checkForUpdate(); }

// ---- settings ------------------------------------------------------------------

void GuiShell::writeSetting(settings::WriteName name) {
    syncStateFromControls();
    receiver_->writeSetting(name);
    window_.deliveryPanel()->setTrailingKey(receiver_->state().delivery.trailingKey);
}

void GuiShell::syncStateFromControls() {
    // The settings write from the state; the state follows the controls.
    settings::SettingsState& state = receiver_->state();
    DeliveryPanel* panel = window_.deliveryPanel();
    state.delivery.enabled = panel->enableBox()->isChecked();
    state.delivery.enhanced = panel->enhancedBox()->isChecked();
    state.delivery.trailingKeyOn = panel->trailingBox()->isChecked();
    state.keyListIndex = panel->chosenKeyIndex();
    state.showUsage = panel->usageSwitch()->isChecked();
    const MainWindow::Actions& a = window_.actions();
    state.minimizeToTray = a.minimizeToTray->isChecked();
    state.recordPanel = a.recordPanel->isChecked();
    state.liveSearch = a.liveSearch->isChecked();
    state.showSourceDevice = a.showSource->isChecked();
    state.knownDevicesOnly = a.knownOnly->isChecked();
}

void GuiShell::syncControlsFromState() {
    const settings::SettingsState& state = receiver_->state();
    const MainWindow::Actions& a = window_.actions();
    a.minimizeToTray->setChecked(state.minimizeToTray);
    a.liveSearch->setChecked(state.liveSearch);
    a.showSource->setChecked(state.showSourceDevice);
    a.knownOnly->setChecked(state.knownDevicesOnly);
}

void GuiShell::settingsRead() {
    const settings::SettingsState& state = receiver_->state();
    DeliveryPanel* panel = window_.deliveryPanel();
    input::DeliveryPanelState p = panel->state();
    p.options.enabled = state.delivery.enabled;
    p.options.trailingKeyOn = state.delivery.trailingKeyOn;
    p.options.trailingKey = state.delivery.trailingKey;
    p.keyListIndex = state.keyListIndex;
    p.keyListVisible = state.keyListVisible;
    p.showUsage = state.showUsage;
    panel->apply(p);
    syncControlsFromState();
}

void GuiShell::trailingKeyChoiceOffered(bool visible) {
    window_.deliveryPanel()->keyList()->setVisible(visible);
}

void GuiShell::usageGuide(const std::string& text) {
    window_.deliveryPanel()->usageBox()->setPlainText(forDisplay(fromGbk(text)));
}

void GuiShell::usageGuideWanted(bool visible) {
    window_.deliveryPanel()->usageBox()->setVisible(visible);
}

void GuiShell::historyWanted(bool shown) {
    QAction* tick = window_.actions().recordPanel;
    // The window's toggle flips the tick; set it so that the flip lands on `shown`.
    tick->setChecked(!shown);
    window_.toggleRecordPanel();
}

// ---- what the receiver reports -------------------------------------------------

void GuiShell::historyLine(const std::string& line) { window_.appendHistoryLine(fromGbk(line)); }

void GuiShell::connectionSummary(const std::string& text) {
    window_.status()->setPart(0, fromGbk(text));
}

void GuiShell::uploadProgress(const std::string& text) {
    window_.status()->setPart(1, fromGbk(text));
}

void GuiShell::notice(const std::string& text) { window_.status()->setPart(1, fromGbk(text)); }

void GuiShell::rosterChanged() {
    QListWidget* list = window_.phoneList();
    QStringList lines;
    for (const link::RosterEntry& e : receiver_->roster().entries())
        lines << QString::fromStdString(e.address);
    QStringList shown;
    for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
    if (shown == lines) return;
    list->clear();
    list->addItems(lines);
}

void GuiShell::reloadDay() { showDay(); }

void GuiShell::clipboardText(const std::string& text) {
    QGuiApplication::clipboard()->setText(fromGbk(text));
}

void GuiShell::message(const std::string& title, const std::string& text, receiver::Icon icon) {
    dialogs_.message(fromGbk(title), fromGbk(text), toBoxIcon(icon));
}

void GuiShell::listening(const link::PortChoice& choice) {
    if (choice.bound) return;
    // A port that cannot be bound must not pass unnoticed: the phones could not connect.
    window_.status()->setPart(1, QStringLiteral("端口%1无法监听：%2")
                                     .arg(choice.port)
                                     .arg(QString::fromStdString(choice.failure)));
}

void GuiShell::serverReady() { emit startedListening(); }

void GuiShell::databaseOpened(bool ok) {
    if (ok) return;
    dialogs_.message(QString::fromUtf8(ui::kTitleNotice), QString::fromUtf8(ui::kDatabaseFailed),
                     BoxIcon::NoIcon);
    exitBroadcast();
}

void GuiShell::updateFound(const receiver::UpdateNotice& notice) {
    StatusStrip* status = window_.status();
    if (status->part(2).contains(QString::fromUtf8(ui::kNewReleaseWord))) return;
    status->setPart(2, status->part(2) + QString::fromUtf8(ui::kNewReleaseMarker));
    dialogs_.message(QString::fromUtf8(ui::kUpdateTitle), fromGbk(notice.message), BoxIcon::NoIcon);
    dialogs_.openUrl(serviceAddress(config_.serviceBase, "/pc/pc.zip"));
}

void GuiShell::codeBuildFailed(bool visible) { codeView_->setBuildFailedVisible(visible); }
void GuiShell::codePicture(const std::vector<uint8_t>& bmp, const std::string& payload) {
    codeView_->showPicture(bmp, payload);
}
void GuiShell::codeBuildEnded() { codeView_->hideBuildingLabel(); }
void GuiShell::qrFailed(const qr::QrError& error) { codeView_->qrFailed(error); }

// ---- delivery --------------------------------------------------------------------

void GuiShell::deliveryRoute(const std::string& how) {
    std::fprintf(stderr, "korvel: %s\n", how.c_str());
    window_.status()->setPart(1, QString::fromStdString(how));
}

void GuiShell::deliveryFailed(const std::string& why) {
    // A barcode that could not be typed is still stored and shown; the user learns why.
    std::fprintf(stderr, "korvel: delivery: %s\n", why.c_str());
    window_.status()->setPart(1, QStringLiteral("键盘输出失败：") + QString::fromStdString(why));
}

void GuiShell::ask(const receiver::Question& question, std::function<void(bool)> answer) {
    answer(dialogs_.yesNo(fromGbk(question.title), fromGbk(question.text), BoxIcon::Question));
}

void GuiShell::deliveryOptionsChanged(const input::DeliveryOptions& options) {
    // Home picked a window: both boxes show it (not stored).
    DeliveryPanel* panel = window_.deliveryPanel();
    panel->enhancedBox()->setChecked(options.enhanced);
    panel->enableBox()->setChecked(options.enabled);
}

std::optional<input::DeliveryOptions> GuiShell::currentDeliveryOptions() {
    return window_.deliveryPanel()->state().options;
}

// ---- scanned-check tool ------------------------------------------------------------

void GuiShell::checkRowsChanged() {
    if (check_) check_->showChangedRow();
}
void GuiShell::checkInstruction(const std::string& text) {
    if (check_) check_->setInstruction(fromGbk(text));
}
void GuiShell::openCheckTool() {
    if (check_) check_->openAtStart();
}

// ---- day view ----------------------------------------------------------------------

void GuiShell::showDay() { history_->showDay(); }

// ---- device-name editor ----------------------------------------------------------

DeviceEditorWindow& GuiShell::ensureDeviceEditor() {
    if (!editor_)
        editor_ = new DeviceEditorWindow(
            *receiver_, dialogs_, [this] { showDay(); }, &window_);
    return *editor_;
}

void GuiShell::openDeviceEditor() {
    DeviceEditorWindow& editor = ensureDeviceEditor();
    editor.show();
    editor.raise();
    editor.activateWindow();
}

QDialog* GuiShell::openOutputRules() {
#ifdef KORVEL_WITH_OUTPUT_RULES
    const input::RulesRead read = receiver_->readOutputRules();
    if (!read.ok()) {
        // Saving over it would lose what the user wrote; it is theirs to mend.
        dialogs_.message(QStringLiteral("输出规则"),
                         QStringLiteral("输出规则文件有误，请先改正它：\n%1")
                             .arg(QString::fromStdString(read.error)),
                         BoxIcon::Warning);
        return nullptr;
    }
    QStringList phones;
    for (const std::string& id : receiver_->state().deviceNames.deviceIds()) phones << fromGbk(id);
    auto* dialog = new OutputRulesDialog(
        read.rules, phones,
        [this](const std::vector<input::OutputRule>& rules, const std::string& barcode,
               const std::string& device) {
            return receiver_->previewOutput(rules, barcode, device);
        },
        [this](const std::vector<input::OutputRule>& rules) {
            return receiver_->saveOutputRules(rules);
        },
        &window_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();
    return dialog;
#else
    return nullptr;
#endif
}

void GuiShell::clientConnected(const std::string&) { ensureDeviceEditor(); }

void GuiShell::deviceRegistered(const link::DeviceConnection& c) {
    ensureDeviceEditor().deviceRegistered({c.address, c.deviceId, c.displayName, c.connectionTime});
}

void GuiShell::deviceLeft(const std::string& address) { ensureDeviceEditor().deviceLeft(address); }

}  // namespace korvel::app
