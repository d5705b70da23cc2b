// The start-up sequence: delivery, then the three start-up threads.
#include <chrono>
#include <system_error>

#include "announce/ConnectionCode.h"
#include "link/LinkHandler.h"
#include "platform/net/TcpServer.h"
#include "receiver/Receiver.h"
#include "settings/SettingsFile.h"
#include "store/HistoryStore.h"

namespace korvel::receiver {

void Receiver::start() {
    // The first-run test must see the storage folder before the database step
    // creates it.
    std::error_code ec;
    const bool firstRun = !std::filesystem::is_directory(config_.storage, ec);
    if (firstRun && !config_.firewallTool.empty() && config_.startProgram &&
        std::filesystem::is_regular_file(config_.firewallTool, ec))
        config_.startProgram(config_.firewallTool);

    if (config_.openDelivery) delivery_ = config_.openDelivery();
    if (!delivery_.route.empty())
        executor_.post([this, how = delivery_.route] { view_.deliveryRoute(how); });
    if (auto& d = delivery_.delivery) {
        // A barcode that could not be typed is still stored and shown.
        d->onError([this](const std::string& why) {
            executor_.post([this, why] { view_.deliveryFailed(why); });
        });
        // Home picked a window: the view shows it (not stored).
        auto inFlight = capturesInFlight_;
        d->onOptionsChanged([this, inFlight](const input::DeliveryOptions& options) {
            ++*inFlight;
            executor_.post([this, inFlight, options] {
                view_.deliveryOptionsChanged(options);
                --*inFlight;
            });
        });
        d->installHotKey();   // a Home key held by another program is not reported
        followOutputRules();  // a damaged rules file is told at once
    }

    threadsRunning_ = 3;
    threads_.emplace_back([this] {
        serverStep();
        --threadsRunning_;
    });
    threads_.emplace_back([this] {
        databaseStep();
        --threadsRunning_;
    });
    threads_.emplace_back([this] {
        addressStep();
        --threadsRunning_;
    });
}

void Receiver::serverStep() {
    // The settings, what they set and the listen all run on the receiver's
    // thread in one step: no phone is served before the options are in place,
    // and nothing reads the settings while they are filled.
    executor_.runAndWait([this] {
        settings_->readAll();
        rememberKnownDevices();
        view_.settingsRead();
        if (auto& d = delivery_.delivery) {
            input::DeliveryOptions options = state_.delivery;
            options.enhanced = false;  // a window is picked anew in every run
            d->setOptions(options);
            d->setPace(state_.paceMs);
        } else if (state_.delivery.enabled) {
            view_.deliveryUnavailable(delivery_.error);
        }
        createHandler();
        {
            std::lock_guard<std::mutex> lock(stepMutex_);
            settingsApplied_ = true;
        }
        stepDone_.notify_all();
    });
    if (!config_.listenAfterDatabase || waitForDatabase(std::chrono::seconds(30)))
        executor_.runAndWait([this] { moveToPort(config_.port ? *config_.port : state_.port); });
    {
        std::lock_guard<std::mutex> lock(stepMutex_);
        listenTried_ = true;
    }
    stepDone_.notify_all();
    rebuildCode();
    serverStarted_ = true;
    executor_.post([this] { view_.serverReady(); });
}

bool Receiver::waitForSettings(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(stepMutex_);
    return stepDone_.wait_for(lock, limit, [this] { return settingsApplied_; });
}

bool Receiver::waitForDatabase(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(stepMutex_);
    stepDone_.wait_for(lock, limit, [this] { return databaseTried_; });
    return databaseOpen_.load();
}

bool Receiver::waitForListen(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(stepMutex_);
    return stepDone_.wait_for(lock, limit, [this] { return listenTried_; });
}

void Receiver::databaseStep() {
    const bool opened = store_->openOrCreate(config_.storage);
    databaseOpen_ = opened;
    {
        std::lock_guard<std::mutex> lock(stepMutex_);
        databaseTried_ = true;
    }
    stepDone_.notify_all();
    if (!opened) {
        checkForUpdate();
        executor_.post([this] { view_.databaseOpened(false); });
        return;
    }
    startSearchIndex();
    // The day's lines take their form and names from the settings: wait for them.
    waitForSettings(std::chrono::seconds(30));
    executor_.post([this] {
        view_.databaseOpened(true);
        view_.reloadDay();
    });
    checkForUpdate();
}

void Receiver::checkForUpdate() {
    if (!config_.fetch || config_.updateUrl.empty()) return;
    const std::optional<UpdateNotice> notice = parseUpdateText(config_.fetch(config_.updateUrl));
    if (!notice || !isNewerRelease(*notice)) return;
    toView([this, notice = *notice] { view_.updateFound(notice); });
}

void Receiver::addressStep() {
    if (!config_.addressEndpoints || !config_.fetch) return;
    publicAddress_->set(announce::PublicAddressLookup(*config_.addressEndpoints, config_.fetch));
    waitForListen(std::chrono::seconds(30));
    rebuildCode();
}

}  // namespace korvel::receiver
