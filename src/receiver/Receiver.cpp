#include "receiver/Receiver.h"

#include <cstdio>

#include "announce/ConnectionCode.h"
#include "link/HistoryStoreLink.h"
#include "link/LinkHandler.h"
#include "link/LinkTexts.h"
#include "link/TimeTexts.h"
#include "platform/net/TcpServer.h"
#include "receiver/HistoryQuery.h"
#include "receiver/LiveSearch.h"
#include "receiver/ReceiverTexts.h"
#include "settings/SettingsFile.h"
#include "store/HistoryStore.h"
#include "store/SearchIndexer.h"
#include "store/SqliteDatabase.h"
#include "store/StoreTexts.h"
#include "text/AsciiCase.h"
#include "text/Gbk.h"

namespace korvel::receiver {

// The core's seams, turned into the view's events. Calls from other threads
// (code builds, the database step) reach the view through the executor.
class Receiver::Seams final : public link::LinkHost,
                              public store::StoreEvents,
                              public settings::SettingsPanels,
                              public announce::ConnectionCodeView {
public:
    explicit Seams(Receiver& r) : r_(r) {}

    // link::LinkHost (receiver's thread)
    void historyLine(const std::string& line) override { r_.view_.historyLine(line); }
    void connectionsChanged(const std::string& summary) override {
        r_.view_.connectionSummary(summary);
        r_.view_.rosterChanged();
    }
    void uploadStatus(const std::string& text) override { r_.view_.uploadProgress(text); }
    void historyChanged() override { r_.view_.reloadDay(); }
    // A registering phone joins the device-name map in memory, so later
    // history lines can name it; the editor stores it.
    void deviceRegistered(const link::DeviceConnection& c) override {
        r_.state_.deviceNames.addDeviceIfMissing(c.deviceId, c.displayName);
        r_.view_.deviceRegistered(c);
    }
    void deviceLeft(const std::string& address) override { r_.view_.deviceLeft(address); }
    void setClipboard(const std::string& text) override { r_.setClipboard(text); }
    void deliver(const std::string& deviceId, const std::string& barcode) override {
        r_.deliver(deviceId, barcode);
    }
    std::string displayName(const std::string& deviceId) override {
        return r_.state_.deviceNames.displayName(deviceId);
    }
    bool mayChangeHistory(const std::string& deviceId) override {
        return r_.mayChangeHistory(deviceId);
    }

    // store::StoreEvents (the receiver's thread, or the database step's)
    void recordStored(const std::string& barcode) override { r_.recordStored(barcode); }
    void batchProgress(const std::string& deviceId, size_t done, size_t total) override {
        const std::string text = store::texts::addingRecords() + deviceId +
                                 store::texts::addingSeparator() + std::to_string(done) + "/" +
                                 std::to_string(total);
        r_.toView([this, text] { r_.view_.uploadProgress(text); });
    }
    void batchEnded() override {
        r_.toView([this] { r_.view_.uploadProgress(std::string()); });
    }
    // Always later: a failed batch's box must not open while the batch still
    // holds the database and the handler, or every phone would wait for it.
    void batchFailed(const std::string& reason) override {
        later([this, reason] {
            r_.view_.message(store::texts::systemNotice(), store::texts::batchFailed() + reason,
                             Icon::Error);
        });
    }
    void searchIndexProgress(int percent) override {
        const std::string text =
            percent < 0 ? std::string()
                        : store::texts::buildingSearchIndex() + std::to_string(percent) + "%";
        r_.toView([this, text] { r_.view_.uploadProgress(text); });
    }
    void journalFallback(const std::string& why) override {
        const std::string text = store::texts::journalFallback() + why;
        r_.toView([this, text] { r_.view_.notice(text); });
    }

    // settings::SettingsPanels (receiver's thread: reads and writes run there)
    void showMessage(std::string_view text, std::string_view title) override {
        r_.view_.message(std::string(title), std::string(text), Icon::Information);
    }
    void setKeyListVisible(bool visible) override { r_.view_.trailingKeyChoiceOffered(visible); }
    void setUsageText(std::string_view text) override { r_.view_.usageGuide(std::string(text)); }
    void setUsageVisible(bool visible) override { r_.view_.usageGuideWanted(visible); }
    void applyRecordPanel(bool shown) override { r_.view_.historyWanted(shown); }
    void setCheckInstruction(std::string_view text) override {
        r_.view_.checkInstruction(std::string(text));
    }
    void openCheckPanel() override { r_.view_.openCheckTool(); }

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
    // Long work on the shared connection (an upload batch) lets other waiting
    // work on the receiver's thread run between rows.
    db_->setBetweenRows([this] {
        if (executor_.onThread()) executor_.servePending();
    });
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

// The stored map's devices, except the placeholders of a fresh map: a phone
// calling itself "null" was approved by no one.
void Receiver::knowDevicesOf(const settings::DeviceNameMap& names) {
    knownDevices_.clear();
    for (const std::string& id : names.deviceIds())
        if (!settings::isPlaceholderEntry(id, names.displayName(id)))
            knownDevices_.insert(text::lowerAscii(id));
}

bool Receiver::mayChangeHistory(const std::string& deviceId) const {
    return !state_.knownDevicesOnly || knownDevices_.count(text::lowerAscii(deviceId)) > 0;
}

void Receiver::rememberKnownDevices() {
    knowDevicesOf(state_.deviceNames);
    storedNames_ = state_.deviceNames;
}

void Receiver::addByHand(const std::string& gbkText,
                         std::function<void(std::optional<std::string>)> stored) {
    cancelLiveSearch();  // a late live result would bring its box back in front
    auto add = [this, gbkText, stored = std::move(stored)] {
        const link::LocalTime now = clock_.now();
        const std::string date = link::recordDate(now);
        const std::string time = link::recordTime(now);
        std::string barcode = gbkText;
        if (!store_->insertRecord(date, time, "PC", barcode, "")) {
            stored(std::nullopt);
            return;
        }
        stored(handAddedLine(date, time, gbkText));
    };
    if (handler_)
        handler_->runOutsideBatch(std::move(add));
    else
        add();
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
    // The placeholders of a fresh map stay in the stored map (a shorter map
    // reads as a damaged one), known or not.
    storedNames_ = state_.deviceNames.only([this](std::string_view id) {
        return knownDevices_.count(text::lowerAscii(id)) > 0 ||
               settings::isPlaceholderEntry(id, state_.deviceNames.displayName(id));
    });
    knowDevicesOf(storedNames_);  // a phone cleared in the editor is no longer known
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
    server_->setPacketReaders(
        [key = state_.linkKey] { return std::make_unique<link::PacketScan>(key); });
}

void Receiver::toView(std::function<void()> f) {
    if (executor_.onThread())
        f();
    else
        executor_.post(std::move(f));
}

bool Receiver::writeSetting(settings::WriteName name) {
    if (state_.knownDevicesOnly && name == settings::WriteName::deviceNames)
        return storeKnownDeviceNames();
    const bool stored = settings_->writeOne(name);
    applyShowSourceDevice();
    // Typing follows a delivery setting at once, whichever front end changed it.
    if (delivery_.delivery &&
        (name == settings::WriteName::syncEnabled || name == settings::WriteName::trailingKeyOn ||
         name == settings::WriteName::trailingKeyChoice))
        delivery_.delivery->setOptions(state_.delivery);
    if (delivery_.delivery && name == settings::WriteName::pace)
        delivery_.delivery->setPace(state_.paceMs);
    // The stored map is what "known devices" means from now on.
    if (stored && name == settings::WriteName::deviceNames) rememberKnownDevices();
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

bool Receiver::startFirewallTool() {
    std::error_code ec;
    if (config_.firewallTool.empty() || !std::filesystem::is_regular_file(config_.firewallTool, ec))
        return false;
    if (config_.startProgram) config_.startProgram(config_.firewallTool);
    return true;
}

link::PortChoice Receiver::changePort(int start) {
    const link::PortChoice choice = moveToPort(start);
    rebuildCode();
    writeSetting(settings::WriteName::port);
    return choice;
}

FetchAllResult Receiver::fetchAll() {
    FetchAllResult result;
    if (roster_.empty()) {
        result.noPhones = true;
        return result;
    }
    for (const link::FetchAllStep& step : link::planFetchAll(roster_)) {
        if (step.send) {
            const link::Reply& r = link::reply::requestUploadAll();
            server_->send(step.address, r.text, r.waitSeconds);
        } else {
            result.oldVersionNotices.emplace_back(link::fetchAllOldVersionTitle(),
                                                  step.messageText);
        }
    }
    return result;
}

// ---- the history as the record panel shows it ---------------------------------

LineForm Receiver::lineForm() {
    LineForm form;
    form.showSource = state_.showSourceDevice;
    form.displayName = [this](const std::string& user) {
        return state_.deviceNames.displayName(user);
    };
    return form;
}

std::string Receiver::queryHistoryText(const HistoryCriteria& criteria) {
    return queryHistory(*store_, criteria, lineForm(), watcher_.queried);
}

std::string Receiver::dayText(const std::string& day) {
    HistoryCriteria criteria;
    criteria.date = day;
    return queryHistoryText(criteria);
}

std::string Receiver::searchText(const std::string& part) {
    cancelLiveSearch();  // a live result still on its way would replace this one
    HistoryCriteria criteria;
    criteria.barcodePart = part;
    return queryHistoryText(criteria);
}

void Receiver::liveSearch(const std::string& text, std::function<void(const std::string&)> done) {
    if (!live_)
        live_ = std::make_unique<LiveSearch>(store::HistoryStore::databasePath(config_.storage),
                                             executor_);
    live_->search(text,
                  [this, done = std::move(done)](const std::vector<store::BarcodeRecord>& records) {
                      done(resultText(records, lineForm()));
                  });
}

void Receiver::cancelLiveSearch() {
    if (live_) live_->cancel();
}

std::string Receiver::codeAddressText() const { return code_->addressText(); }

void Receiver::rebuildCode() { code_->rebuildConnectionCode(); }

void Receiver::exitBroadcast(std::function<void()> done) {
    roster_.broadcastLoginOut(*server_);
    // The phones get their "loginout" before the end, never waiting long for it.
    server_->shutdown(1000, std::move(done));
}

// Keeps the search index behind the adds from now on, building it first for a
// history that has none (its progress shows as the upload progress does).
void Receiver::startSearchIndex() {
    store::SearchIndex* index = store_->searchIndex();
    if (!index || indexer_) return;
    indexer_ = std::make_unique<store::SearchIndexer>(
        *index, store::HistoryStore::databasePath(config_.storage), seams_.get());
    indexer_->start();
}

void Receiver::release() {
    indexer_.reset();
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

void Receiver::recordStored(const std::string& barcode) {
    if (watcher_.stored) watcher_.stored(barcode);
}

// One question at a time: the view's question may run events while it is
// open, and new devices that type meanwhile wait for it to be answered. More
// than a few waiting are told in one line instead of a question each.
void Receiver::askAboutNextDevice() {
    if (askingAboutDevice_ || waitingDevices_.empty()) return;
    askingAboutDevice_ = true;
    executor_.post([this] {
        if (waitingDevices_.size() > kMostDeviceQuestionsInTurn) {
            view_.notice(text::utf8ToGbk("另有 " + std::to_string(waitingDevices_.size()) +
                                         " 台新设备请求输入条码，未获允许，只保存不输入"));
            waitingDevices_.clear();
            askingAboutDevice_ = false;
            return;
        }
        const std::string deviceId = waitingDevices_.front();
        waitingDevices_.pop_front();
        askToType(deviceId);
    });
}

void Receiver::deliver(const std::string& deviceId, const std::string& barcode) {
    if (!delivery_.delivery) return;
    if (state_.knownDevicesOnly && !knownDevices_.count(text::lowerAscii(deviceId))) {
        // Stored and shown as always, never typed; the user is asked once a run.
        if (askedDevices_.insert(deviceId).second) {
            waitingDevices_.push_back(deviceId);
            askAboutNextDevice();
        }
        return;
    }
    // A barcode right after a Home press goes to the picked window, not by paste.
    if (capturesInFlight_->load() == 0)
        if (auto options = view_.currentDeliveryOptions()) delivery_.delivery->setOptions(*options);
    followOutputRules();
    const link::LocalTime t = clock_.now();
    char date[16], time[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", t.year, t.month, t.day);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    delivery_.delivery->deliver(
        barcode, {text::gbkToUtf8(deviceId),
                  text::gbkToUtf8(state_.deviceNames.displayName(deviceId)), date, time});
}

#ifdef KORVEL_WITH_OUTPUT_RULES
input::RulesRead Receiver::readOutputRules() const {
    return input::readRulesFile(input::rulesFilePath(config_.storage));
}

std::string Receiver::saveOutputRules(const std::vector<input::OutputRule>& rules) {
    const std::string why = input::writeRulesFile(input::rulesFilePath(config_.storage), rules);
    if (why.empty()) followOutputRules();
    return why;
}

OutputPreview Receiver::previewOutput(const std::vector<input::OutputRule>& rules,
                                      const std::string& barcodeUtf8, const std::string& deviceId) {
    return receiver::previewOutput(rules, barcodeUtf8, deviceId, state_, clock_.now());
}
#endif

void Receiver::followOutputRules() {
#ifdef KORVEL_WITH_OUTPUT_RULES
    if (!delivery_.delivery) return;
    if (!outputRules_) outputRules_ = std::make_unique<OutputRulesSource>(config_.storage);
    const auto before = outputRules_->rules();
    if (const std::string why = outputRules_->refresh(); !why.empty()) {
        // Told once per change of the file; the user mends it, we keep the last good rules.
        view_.notice(text::utf8ToGbk("输出规则文件有误，未采用（" + why + "）"));
    }
    if (outputRules_->rules() != before || !before)
        delivery_.delivery->setOutputChooser(outputRules_->chooser());
#endif
}

void Receiver::askToType(const std::string& deviceId) {
    Question q;
    q.kind = Question::Kind::DeviceMayType;
    q.subject = deviceId;
    q.title = texts::notice();
    q.text = texts::deviceMayTypeQuestion(deviceId);
    // The next question only once this one is answered.
    view_.ask(q, [this, deviceId](bool yes) {
        if (yes) allowDevice(deviceId);
        askingAboutDevice_ = false;
        askAboutNextDevice();
    });
}

}  // namespace korvel::receiver
