#include "receiver/Receiver.h"

#include "announce/ConnectionCode.h"
#include "link/HistoryStoreLink.h"
#include "link/LinkHandler.h"
#include "link/TimeTexts.h"
#include "platform/net/TcpServer.h"
#include "receiver/HistoryQuery.h"
#include "settings/SettingsFile.h"
#include "store/HistoryStore.h"
#include "store/SqliteDatabase.h"
#include "text/AsciiCase.h"

namespace korvel::receiver {

namespace {
Icon toIcon(store::MessageIcon icon) {
    switch (icon) {
        case store::MessageIcon::Information:
            return Icon::Information;
        case store::MessageIcon::Question:
            return Icon::Question;
        case store::MessageIcon::Warning:
            return Icon::Warning;
        case store::MessageIcon::Error:
            return Icon::Error;
    }
    return Icon::NoIcon;
}
}  // namespace

// The core's seams, turned into the view's events. Calls from other threads
// (code builds, the database step) reach the view through the executor.
class Receiver::Seams final : public link::LinkHost,
                              public store::StoreUi,
                              public settings::SettingsPanels,
                              public announce::ConnectionCodeView {
public:
    explicit Seams(Receiver& r) : r_(r) {}

    // link::LinkHost (receiver's thread)
    void appendHistory(const std::string& line) override { r_.view_.historyLine(line); }
    void setStatus(int part, const std::string& text) override {
        if (part == 0) {
            r_.view_.connectionSummary(text);
            r_.view_.rosterChanged();
        } else {
            r_.view_.uploadProgress(text);
        }
    }
    void setClipboard(const std::string& text) override { r_.setClipboard(text); }
    void deliver(const std::string& deviceId, const std::string& barcode) override {
        r_.deliver(deviceId, barcode);
    }
    std::string displayName(const std::string& deviceId) override {
        return r_.state_.deviceNames.displayName(deviceId);
    }
    // A registering phone joins the device-name map in memory, so later
    // history lines can name it; the editor stores it.
    void recordDevice(const link::DeviceConnection& c) override {
        r_.state_.deviceNames.addDeviceIfMissing(c.deviceId, c.displayName);
        r_.view_.deviceRegistered(c);
    }
    void ensureDeviceEditor() override {}
    void deviceLeft(const std::string& address) override { r_.view_.deviceLeft(address); }
    void reloadDay() override { r_.view_.reloadDay(); }

    // store::StoreUi
    void setStatusPart1(const std::string& text) override {
        r_.toView([this, text] { r_.view_.uploadProgress(text); });
    }
    // Always later: a failed batch's box must not open while the batch still
    // holds the database and the handler, or every phone would wait for it.
    void showMessage(const std::string& title, const std::string& text,
                     store::MessageIcon icon) override {
        later([this, title, text, icon] { r_.view_.message(title, text, toIcon(icon)); });
    }
    void showNotice(const std::string& text) override {
        r_.toView([this, text] { r_.view_.notice(text); });
    }
    // Inserts run on the receiver's thread, where the view lives.
    bool scannedCheckVisible() override { return r_.view_.scannedCheckVisible(); }
    void markScanned(const std::string& barcode) override { r_.view_.markScanned(barcode); }
    void processEvents() override {
        if (!r_.executor_.onThread()) return;
        r_.view_.processEvents();
        r_.executor_.processEvents();
    }

    // settings::SettingsPanels (receiver's thread: reads and writes run there)
    void showMessage(std::string_view text, std::string_view title) override {
        r_.view_.message(std::string(title), std::string(text), Icon::Information);
    }
    void setKeyListVisible(bool visible) override { r_.view_.keyListVisible(visible); }
    void setUsageText(std::string_view text) override { r_.view_.usageText(std::string(text)); }
    void setUsageVisible(bool visible) override { r_.view_.usageVisible(visible); }
    void applyRecordPanel(bool shown) override { r_.view_.recordPanelShown(shown); }
    void setCheckInstruction(std::string_view text) override {
        r_.view_.checkInstruction(std::string(text));
    }
    void openCheckPanel() override { r_.view_.openCheckPanel(); }

    // announce::ConnectionCodeView (any thread). Always later, in call order:
    // a build holds its lock and never waits for the screen.
    void showMessage(const std::string& text, const std::string& title) override {
        later([this, text, title] { r_.view_.message(title, text, Icon::NoIcon); });
    }
    void setBuildFailedVisible(bool visible) override {
        later([this, visible] { r_.view_.codeBuildFailed(visible); });
    }
    void showPicture(const std::vector<uint8_t>& bmp, const std::string& payload) override {
        later([this, bmp, payload] { r_.view_.codePicture(bmp, payload); });
    }
    void hideBuildingLabel() override {
        later([this] { r_.view_.codeBuildEnded(); });
    }
    void setStatusText(const std::string& text) override {
        later([this, text] { r_.view_.connectionSummary(text); });
    }
    void qrFailed(const qr::QrError& error) override {
        later([this, error] { r_.view_.qrFailed(error); });
    }

private:
    void later(std::function<void()> f) { r_.executor_.post(std::move(f)); }
    Receiver& r_;
};

Receiver::Receiver(ReceiverConfig config, ReceiverView& view, Executor& executor,
                   platform::NetLoop& net)
    : config_(std::move(config)), view_(view), executor_(executor), net_(net) {
    seams_ = std::make_unique<Seams>(*this);
    settings_ =
        std::make_unique<settings::SettingsFile>(config_.storage / "config.ini", state_, *seams_);
    db_ = std::make_unique<store::SqliteDatabase>();
    db_->setUi(seams_.get());
    store_ = std::make_unique<store::HistoryStore>(*db_, seams_.get());
    storeLink_ = std::make_unique<link::HistoryStoreLink>(*store_);
    server_ = std::make_unique<platform::TcpServer>(
        net_, [this](std::function<void()> f) { executor_.post(std::move(f)); });
    server_->setEvents({
        [this](const std::string& a) {
            view_.clientConnected(a);
            if (handler_) handler_->onClientConnected(a);
        },
        [this](const std::string& a, const std::string& bytes) {
            if (handler_) handler_->onDataArrived(a, bytes);
            view_.rosterChanged();
        },
        [this](const std::string& a) {
            if (handler_) handler_->onClientLeft(a);
            view_.rosterChanged();
        },
    });
    publicAddress_ = std::make_shared<announce::PublicAddress>();
    announce::ConnectionCode::Sources sources;
    sources.port = [this] { return port_.load(); };
    if (config_.localAddresses) sources.localAddresses = config_.localAddresses;
    if (config_.picture) sources.picture = config_.picture;
    sources.pictureSize = config_.pictureSize;
    code_ = std::make_unique<announce::ConnectionCode>(*seams_, publicAddress_, sources);
}

Receiver::~Receiver() {
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
    // Typing ends before the server and the store it could still be fed from.
    delivery_ = {};
    server_.reset();
}

void Receiver::rememberKnownDevices() {
    knownDevices_.clear();
    for (const std::string& id : state_.deviceNames.deviceIds())
        knownDevices_.insert(text::lowerAscii(id));
    storedNames_ = state_.deviceNames;
}

std::optional<std::string> Receiver::addByHand(const std::string& gbkText) {
    const link::LocalTime now = clock_.now();
    const std::string date = link::recordDate(now);
    const std::string time = link::recordTime(now);
    std::string barcode = gbkText;
    if (!store_->insertRecord(date, time, "PC", barcode, "")) return std::nullopt;
    return handAddedLine(date, time, gbkText);
}

bool Receiver::allowDevice(const std::string& deviceId) {
    knownDevices_.insert(text::lowerAscii(deviceId));
    state_.deviceNames.addDeviceIfMissing(deviceId, deviceId);
    // Stored: the names read at start plus this device. The map in memory also
    // holds every phone seen in this run, and storing those would make each of
    // them known at the next start.
    storedNames_.addDeviceIfMissing(deviceId, deviceId);
    settings::SettingsState stored = state_;
    stored.deviceNames = storedNames_;
    settings::SettingsPanels quiet;
    return settings::SettingsFile(config_.storage / "config.ini", stored, quiet)
        .writeOne(settings::WriteName::deviceNames);
}

bool Receiver::storeKnownDeviceNames() {
    // The map in memory also holds every phone that registered in this run: an
    // edit in the editor stores the known phones' entries alone, or each of
    // those phones would type from the next start without being asked.
    storedNames_ = state_.deviceNames.only(
        [this](std::string_view id) { return knownDevices_.count(text::lowerAscii(id)) > 0; });
    knownDevices_.clear();  // a phone cleared in the editor is no longer known
    for (const std::string& id : storedNames_.deviceIds())
        knownDevices_.insert(text::lowerAscii(id));
    settings::SettingsState stored = state_;
    stored.deviceNames = storedNames_;
    settings::SettingsPanels quiet;
    return settings::SettingsFile(config_.storage / "config.ini", stored, quiet)
        .writeOne(settings::WriteName::deviceNames);
}

void Receiver::createHandler() {
    link::LinkOptions options;
    options.linkKey = state_.linkKey;
    options.showSourceDevice = state_.showSourceDevice;
    handler_ = std::make_unique<link::LinkHandler>(options, *server_, *seams_, *storeLink_, clock_,
                                                   roster_);
    server_->setPacketCheck(
        [key = state_.linkKey](std::string_view b) { return link::packetCompleteness(b, key); });
}

void Receiver::toView(std::function<void()> f) {
    if (executor_.onThread())
        f();
    else
        executor_.post(std::move(f));
}

bool Receiver::writeSetting(const std::string& writeName) {
    if (state_.knownDevicesOnly &&
        settings::writeNameFromText(writeName) == settings::WriteName::deviceNames)
        return storeKnownDeviceNames();
    const bool stored = settings_->writeOne(writeName);
    applyShowSourceDevice();
    // The stored map is what "known devices" means from now on.
    if (stored && settings::writeNameFromText(writeName) == settings::WriteName::deviceNames)
        rememberKnownDevices();
    return stored;
}

void Receiver::applyShowSourceDevice() {
    if (handler_) handler_->setShowSourceDevice(state_.showSourceDevice);
}

link::PortChoice Receiver::moveToPort(int wanted) {
    const link::PortChoice choice = server_->listen(wanted);
    // Whatever happened, the state names the port that really listens; with
    // nothing listening (a first listen that failed) it keeps the wanted one.
    state_.port = server_->isListening() ? server_->port() : choice.port;
    port_ = server_->port();
    view_.listening(choice);
    return choice;
}

int Receiver::listeningPort() const { return server_->port(); }

link::LinkTransport& Receiver::transport() { return *server_; }

std::string Receiver::codeAddressText() const { return code_->addressText(); }

void Receiver::rebuildCode() { code_->rebuildConnectionCode(); }

void Receiver::exitBroadcast(std::function<void()> done) {
    roster_.broadcastLoginOut(*server_);
    // The phones get their "loginout" before the end, never waiting long for it.
    server_->shutdown(1000, std::move(done));
}

void Receiver::release() {
    db_->close();
    if (delivery_.delivery) delivery_.delivery->removeHotKey();
}

void Receiver::shutDownDelivery() { delivery_ = {}; }

// ---- delivery ------------------------------------------------------------------

void Receiver::setClipboard(const std::string& text) {
    if (delivery_.delivery && delivery_.ownClipboard) {
        // Delivery's own clipboard owner: the paste that follows waits for it.
        delivery_.delivery->setClipboard(text);
        return;
    }
    view_.clipboardText(text);
}

void Receiver::deliver(const std::string& deviceId, const std::string& barcode) {
    if (!delivery_.delivery) return;
    if (state_.knownDevicesOnly && !knownDevices_.count(text::lowerAscii(deviceId))) {
        // Stored and shown as always, never typed; the user is asked once a run.
        if (askedDevices_.insert(deviceId).second)
            executor_.post([this, deviceId] { view_.unknownDeviceWantsToType(deviceId); });
        return;
    }
    // A barcode right after a Home press goes to the picked window, not by paste.
    if (capturesInFlight_->load() == 0)
        if (auto options = view_.currentDeliveryOptions()) delivery_.delivery->setOptions(*options);
    delivery_.delivery->deliver(barcode);
}

}  // namespace korvel::receiver
