// One program per user: a later start reaches the first and ends with 0; a lock
// left by a killed program does not block the next start.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUuid>
#include <thread>

#include "GuiTestSupport.h"
#include "link/LinkCodec.h"
#include "platform/desktop/SingleInstance.h"
#include "settings/LinkKey.h"

using namespace korvel;
using test::waitUntil;

namespace {

QString uniqueName() {
    return QStringLiteral("korvel-test-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

TEST(SingleInstance, LaterStartReachesTheFirst) {
    test::app();
    const QString name = uniqueName();
    platform::SingleInstance first(name);
    ASSERT_TRUE(first.acquire());
    QSignalSpy asked(&first, &platform::SingleInstance::activationRequested);

    platform::SingleInstance second(name);
    EXPECT_FALSE(second.acquire());
    // The first answers on this thread's event loop, so the second asks from another.
    std::atomic<int> answered{-1};
    std::thread later([&] { answered = second.notifyRunning(3000) ? 1 : 0; });
    EXPECT_TRUE(waitUntil([&] { return answered.load() >= 0; }, 5000));
    later.join();
    EXPECT_EQ(answered.load(), 1);
    EXPECT_EQ(asked.count(), 1);
}

TEST(SingleInstance, NobodyToAskWhenNoneRuns) {
    test::app();
    platform::SingleInstance lone(uniqueName());
    EXPECT_FALSE(lone.notifyRunning(500));
    EXPECT_TRUE(lone.acquire());
}

class ProgramInstances : public ::testing::Test {
protected:
    void SetUp() override {
        test::app();
        ASSERT_TRUE(dir.isValid());
        env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("KORVEL_INSTANCE_NAME", uniqueName());
    }
    void TearDown() override {
        for (QProcess* p : {&first, &second})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(3000);
            }
    }
    // Starts the program and waits until it listens with its window up.
    bool startReady(QProcess& p, const QString& readyFile) {
        QFile::remove(readyFile);
        QProcessEnvironment e = env;
        e.insert("KORVEL_READY_FILE", readyFile);
        p.setProcessEnvironment(e);
        port = test::freePort();
        p.start(KORVEL_BIN, {"--storage", dir.filePath("store"), "--port", QString::number(port),
                             "--service-url", "http://127.0.0.1:9"});
        return p.waitForStarted(5000) && waitUntil([&] { return QFile::exists(readyFile); }, 15000);
    }
    QTemporaryDir dir;
    QProcessEnvironment env;
    QProcess first, second;
    int port = 0;
};

TEST_F(ProgramInstances, SecondStartEndsWithZeroAndTheFirstStays) {
    ASSERT_TRUE(startReady(first, dir.filePath("ready1")));
    second.setProcessEnvironment(env);
    second.start(KORVEL_BIN, {"--storage", dir.filePath("store2")});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(ProgramInstances, TerminateSignalSendsLoginOutAndEndsWithZero) {
    ASSERT_TRUE(startReady(first, dir.filePath("ready1")));
    QTcpSocket phone;
    phone.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    ASSERT_TRUE(phone.waitForConnected(5000));
    phone.write(QByteArray::fromStdString(
        link::encodePacket("check_connect$#$phone9$#$62", std::string(settings::kDefaultLinkKey))));
    ASSERT_TRUE(phone.waitForReadyRead(5000));
    EXPECT_EQ(phone.readAll(), "loginin");

    first.terminate();  // SIGTERM, as at logout
    QByteArray heard;
    waitUntil(
        [&] {
            if (phone.waitForReadyRead(50)) heard += phone.readAll();
            return heard.contains("loginout");
        },
        10000);
    EXPECT_EQ(heard, "loginout");
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
}

TEST_F(ProgramInstances, LockOfAKilledProgramIsTakenOver) {
    ASSERT_TRUE(startReady(first, dir.filePath("ready1")));
    first.kill();
    ASSERT_TRUE(first.waitForFinished(5000));
    EXPECT_TRUE(startReady(second, dir.filePath("ready2")));
    EXPECT_EQ(second.state(), QProcess::Running);
}

}  // namespace
