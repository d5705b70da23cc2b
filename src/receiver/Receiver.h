#pragma once
// The receiver: everything the window and the headless program share, owned
// once. The settings file and state, the history database, the phone link with
// its roster and clock, the TCP server, keystroke delivery, the connection code
// with the public-address lookup, the start-up sequence and the exit broadcast.
// It reports to its front end through one ReceiverView, and runs its work on
// the receiver's thread (Executor); the network loop is the front end's.
//
// Start-up: start() begins three threads at once, none waiting for another:
//   1. the server: settings read (on the receiver's thread, together with the
//      handler and the listen, so no phone is served before the options are
//      in place), then the first connection code;
//   2. the database: open or create, then (once the settings are read) the
//      day reload and the update check; a failure is told to the view;
//   3. the public address: looked up, then the code is built again (after
//      the listen, so a code never carries a port that is not yet open).
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "link/DeviceRoster.h"
#include "link/LinkPorts.h"
#include "link/PortChoice.h"
#include "receiver/Executor.h"
#include "receiver/HistoryQuery.h"
#include "receiver/ReceiverConfig.h"
#include "receiver/ReceiverView.h"
#include "settings/SettingsFile.h"
#ifdef KORVEL_WITH_OUTPUT_RULES
#include "input/RulesFile.h"
#include "receiver/OutputPreview.h"
#include "receiver/OutputRulesSource.h"
#endif
#include "settings/SettingsState.h"

namespace korvel::store {
class SqliteDatabase;
class HistoryStore;
class SearchIndexer;
}  // namespace korvel::store
namespace korvel::link {
class LinkHandler;
class HistoryStoreLink;
}  // namespace korvel::link
namespace korvel::platform {
class NetLoop;
class TcpServer;
}  // namespace korvel::platform

namespace korvel::receiver {

class LiveSearch;

// Who else wants the records history queries return and the barcodes stored
// (the scanned-check tool while it is open). Either may be empty.
struct RecordWatcher {
    std::function<void(const store::BarcodeRecord&)> queried;
    std::function<void(const std::string& barcode)> stored;
};

// "全部获取": whether there was any phone, and the notice for each phone too
// old to be asked (title, text); the others were asked for their records.
struct FetchAllResult {
    bool noPhones = false;
    std::vector<std::pair<std::string, std::string>> oldVersionNotices;
};

class Receiver {
public:
    // `view`, `executor` and `net` must outlive the receiver.
    Receiver(ReceiverConfig config, ReceiverView& view, Executor& executor, platform::NetLoop& net);
    ~Receiver();
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    // Opens delivery (with the Home hot key) and begins the start-up threads.
    // Call on the receiver's thread, once.
    void start();
    bool serverStarted() const { return serverStarted_.load(); }
    bool databaseOpen() const { return databaseOpen_.load(); }
    bool startupThreadsDone() const { return threadsRunning_.load() == 0; }

    // The settings state the controls bind to, and its single write path.
    settings::SettingsState& state() { return state_; }
    // Stores one setting from the state; false when it could not.
    bool writeSetting(settings::WriteName name);
    // The handler follows the state's "显示来源设备".
    void applyShowSourceDevice();

    // Listens from `wanted` on (a change never stays on the current port). The
    // state's port is the one really listened on afterwards, and the code is
    // built again; the result tells the view what happened.
    link::PortChoice moveToPort(int wanted);
    int listeningPort() const;

    // Starts the firewall tool before a port change; false when it is not there.
    bool startFirewallTool();
    // A port change the user confirmed: listens from `start` on, builds the code
    // again and stores the port really listened on.
    link::PortChoice changePort(int start);

    // "全部获取": asks every phone that can for all its records.
    FetchAllResult fetchAll();

    const link::DeviceRoster& roster() const { return roster_; }
    const std::filesystem::path& storageFolder() const { return config_.storage; }
    ReceiverView& view() { return view_; }
    Executor& executor() { return executor_; }
    platform::TcpServer& server() { return *server_; }
    store::SqliteDatabase& database() { return *db_; }
    store::HistoryStore& history() { return *store_; }
    link::LocalTime now() { return clock_.now(); }

    // ---- the history as the record panel shows it
    // How result lines look now ("显示来源设备", the device names).
    LineForm lineForm();
    // The numbered result lines of a query ("空" when it cannot run); the
    // records also reach the watcher.
    std::string queryHistoryText(const HistoryCriteria& criteria);
    // The lines of one day ("yyyyMMdd").
    std::string dayText(const std::string& day);
    // Barcodes containing `part`, newest first.
    std::string searchText(const std::string& part);
    // A live search for `text`: `done` gets the result lines on the receiver's
    // thread unless a newer search or a cancel came first.
    void liveSearch(const std::string& text, std::function<void(const std::string&)> done);
    void cancelLiveSearch();
    void setRecordWatcher(RecordWatcher watcher) { watcher_ = std::move(watcher); }
    // The connection code's address text ("a.b.c.d:port") and payload.
    std::string codeAddressText() const;
    void rebuildCode();

    bool deliveryReady() const { return delivery_.delivery != nullptr; }
    // The user let an unknown device type: it joins the device-name map, which
    // is stored, and types from now on.
    bool allowDevice(const std::string& deviceId);
    // The device-name editor changed the map in the state: stored.
    bool storeDeviceNames() { return writeSetting(settings::WriteName::deviceNames); }

    // A barcode typed into the add-and-search box, stored as a record of "PC" at
    // the moment it is stored: at once, or after an upload batch being stored
    // (never inside it). `stored` then gets the line the history box shows for
    // it (built from the text as typed), or none when it could not be stored.
    void addByHand(const std::string& gbkText,
                   std::function<void(std::optional<std::string>)> stored);

#ifdef KORVEL_WITH_OUTPUT_RULES
    // The output rules of rules.txt, for a front end to show and edit (UTF-8).
    input::RulesRead readOutputRules() const;
    // Stores the rules (all checked first; nothing is written when one is
    // bad) and types by them from the next barcode on. The reason when not.
    std::string saveOutputRules(const std::vector<input::OutputRule>& rules);
    // What `rules` would type for this barcode of this phone now.
    OutputPreview previewOutput(const std::vector<input::OutputRule>& rules,
                                const std::string& barcodeUtf8, const std::string& deviceId);
#endif

    // Asks the product web service for a newer release (blocking: a worker's
    // job, or a test's); a newer one reaches the view.
    void checkForUpdate();

    // "loginout" to every phone, then the server closes; `done` runs on the
    // receiver's thread once the phones were told (at most about a second).
    void exitBroadcast(std::function<void()> done);
    // The database connection and the hot key go (the window-destroy step).
    void release();
    // Ends typing and gives the keyboard back as it was, for an end that
    // skips destructors.
    void shutDownDelivery();

private:
    class Seams;

    void createHandler();
    void serverStep();
    void databaseStep();
    void startSearchIndex();
    void addressStep();
    bool waitForSettings(std::chrono::milliseconds limit);
    bool waitForListen(std::chrono::milliseconds limit);
    bool waitForDatabase(std::chrono::milliseconds limit);
    void toView(std::function<void()> f);
    void deliver(const std::string& deviceId, const std::string& barcode);
    void recordStored(const std::string& barcode);
    void askToType(const std::string& deviceId);
    void rememberKnownDevices();
    void askAboutNextDevice();
    void knowDevicesOf(const settings::DeviceNameMap& names);
    bool mayChangeHistory(const std::string& deviceId) const;
    bool storeKnownDeviceNames();
    void setClipboard(const std::string& text);
    // Delivery types by the rules of rules.txt as they are now.
    void followOutputRules();

    ReceiverConfig config_;
    ReceiverView& view_;
    Executor& executor_;
    platform::NetLoop& net_;
    std::unique_ptr<Seams> seams_;
    settings::SettingsState state_;
    std::unique_ptr<settings::SettingsFile> settings_;
    std::unique_ptr<store::SqliteDatabase> db_;
    std::unique_ptr<store::HistoryStore> store_;
    std::unique_ptr<store::SearchIndexer> indexer_;  // ends before the store and the file
    std::unique_ptr<link::HistoryStoreLink> storeLink_;
    link::DeviceRoster roster_;
    link::SystemClock clock_;
    std::unique_ptr<platform::TcpServer> server_;
    std::unique_ptr<link::LinkHandler> handler_;
    std::shared_ptr<announce::PublicAddress> publicAddress_;
    std::unique_ptr<announce::ConnectionCode> code_;
    std::unique_ptr<LiveSearch> live_;
    RecordWatcher watcher_;
    std::atomic<int> port_{0};  // the listening port, read by code builds on any thread
    DeliveryHandle delivery_;
#ifdef KORVEL_WITH_OUTPUT_RULES
    std::unique_ptr<OutputRulesSource> outputRules_;
#endif
    // Devices that may type while "只接受已知设备" is on: those of the stored
    // device-name map, and those the user allowed; the ones already asked about.
    std::set<std::string> knownDevices_;
    std::set<std::string> askedDevices_;
    // Unknown devices that typed while a question about another was open.
    static constexpr size_t kMostDeviceQuestionsInTurn = 3;
    std::deque<std::string> waitingDevices_;
    bool askingAboutDevice_ = false;
    settings::DeviceNameMap storedNames_;
    // Home picks told by delivery that the view has not applied yet: until
    // then delivery's own options are newer than the view's.
    std::shared_ptr<std::atomic<int>> capturesInFlight_ = std::make_shared<std::atomic<int>>(0);
    std::atomic<bool> serverStarted_{false};
    std::atomic<bool> databaseOpen_{false};
    std::atomic<int> threadsRunning_{0};
    std::mutex stepMutex_;
    std::condition_variable stepDone_;
    bool settingsApplied_ = false;  // under stepMutex_
    bool listenTried_ = false;      // under stepMutex_
    bool databaseTried_ = false;    // under stepMutex_
    std::vector<std::thread> threads_;
};

}  // namespace korvel::receiver
