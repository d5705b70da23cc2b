#pragma once
// A receiver on its own for tests: a real storage folder and TCP server on
// loopback, a recording keyboard behind delivery, a fake view and an executor
// that the test thread runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "link/LinkCodec.h"
#include "phone/PhoneConnection.h"
#include "platform/net/NetLoop.h"
#include "receiver/Receiver.h"
#include "settings/LinkKey.h"
#include "support/FreePort.h"
#include "support/PumpedExecutor.h"
#include "support/TempFolder.h"
#include "support/input/EventLog.h"
#include "support/input/RecordingClipboard.h"
#include "support/input/RecordingKeyboard.h"
#include "text/Gbk.h"

namespace korvel::receiver::fixture {

using testsupport::PumpedExecutor;

inline constexpr const char* kNoConfig = "";  // a first start: no config.ini
inline constexpr const char* kTypingConfig = "[同步条码]\r\n同步条码=真\r\n";

struct FakeView : ReceiverView {
    std::vector<std::string> lines, unknownDevices, notices;
    link::PortChoice listened;
    bool ready = false;
    void historyLine(const std::string& line) override { lines.push_back(line); }
    void listening(const link::PortChoice& choice) override { listened = choice; }
    void serverReady() override { ready = true; }
    int checkChanges = 0;
    void checkRowsChanged() override { ++checkChanges; }
    // Records each question and gives the next prepared answer (no when none
    // is left, as a front end without a user would).
    std::deque<bool> answers;
    // A question box runs events while it is open (`whileAsked`); how many
    // questions were open at once.
    std::function<void(const std::string&)> whileAsked;
    int open = 0, mostOpen = 0;
    void ask(const Question& q, std::function<void(bool)> answer) override {
        unknownDevices.push_back(q.subject);
        mostOpen = std::max(mostOpen, ++open);
        if (whileAsked) whileAsked(q.subject);
        --open;
        bool yes = false;
        if (!answers.empty()) {
            yes = answers.front();
            answers.pop_front();
        }
        answer(yes);
    }
    void notice(const std::string& text) override { notices.push_back(text::gbkToUtf8(text)); }
    std::vector<std::string> deliveryFailures;
    void deliveryFailed(const std::string& why) override { deliveryFailures.push_back(why); }
};

// Keyboard and clipboard that record, behind real delivery.
struct RecordedDesktop {
    input::EventLog log;
    input::RecordingKeyboard keyboard{log};
    input::RecordingClipboard clipboard{log};
    input::KeystrokeDelivery delivery{keyboard, &clipboard};
};

class ReceiverTest : public ::testing::Test {
protected:
    void SetUp() override { net.startThread(); }
    void TearDown() override {
        stop();
        net.stop();
    }
    void stop() {
        executor.drain();
        receiver.reset();
    }

    // `configUtf8`: config.ini to start with; empty: the one the last run left.
    void start(const std::string& configUtf8) {
        if (!configUtf8.empty())
            std::ofstream(folder.path() / "config.ini", std::ios::binary)
                << text::utf8ToGbk(configUtf8);
        ReceiverConfig config;
        config.storage = folder.path();
        config.port = testsupport::freeLoopbackPort();
        config.localAddresses = [] { return std::vector<std::string>{"192.168.1.5"}; };
        desktop = std::make_shared<RecordedDesktop>();
        config.openDelivery = [d = desktop] {
            return DeliveryHandle{
                std::shared_ptr<input::KeystrokeDelivery>(d, &d->delivery), true, {}, {}};
        };
        view = FakeView{};
        receiver = std::make_unique<Receiver>(config, view, executor, net);
        receiver->start();
        ASSERT_TRUE(
            executor.pumpUntil([&] { return view.ready && receiver->startupThreadsDone(); }));
        ASSERT_TRUE(view.listened.bound) << view.listened.failure;
    }

    // Sends one add from `device` and runs the receiver until its history line is out.
    void add(const std::string& device, const std::string& barcode) {
        phone::PhoneConnection phone;
        ASSERT_TRUE(phone.open("127.0.0.1", receiver->listeningPort(), 2000)) << phone.error();
        const std::string key(settings::kDefaultLinkKey);
        const size_t before = view.lines.size();
        ASSERT_TRUE(
            phone.sendBytes(link::encodePacket(key + "$#$" + std::to_string(barcode.size()) +
                                                   "$#$" + device + "$#$" + barcode + "$#$add",
                                               key)));
        ASSERT_TRUE(executor.pumpUntil([&] { return view.lines.size() > before; }));
        EXPECT_EQ(phone.receive(2000).bytes, "success");
        ASSERT_TRUE(desktop->delivery.waitIdle(std::chrono::seconds(3)));
    }
    // How many pastes reached the keyboard (Ctrl+V: V down).
    size_t pastes() const {
        const auto lines = desktop->log.lines();
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), "keybd_event 86 down"));
    }

    testsupport::TempFolder folder;
    platform::NetLoop net;
    PumpedExecutor executor;
    FakeView view;
    std::shared_ptr<RecordedDesktop> desktop;
    std::unique_ptr<Receiver> receiver;
};

}  // namespace korvel::receiver::fixture
