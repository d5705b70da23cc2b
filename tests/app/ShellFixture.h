#pragma once
// The window and its shell on a real receiver: a storage folder of its own,
// a recording Dialogs, loopback phones, and config.ini read and written as the
// program does.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <optional>

#include "GuiTestSupport.h"
#include "app/gui/GuiShell.h"
#include "app/gui/MainWindow.h"
#include "settings/IniFile.h"
#include "settings/LinkKey.h"
#include "text/Gbk.h"

namespace korvel::test {

using namespace korvel;

inline const std::string kKey(settings::kDefaultLinkKey);

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::app();
        ASSERT_TRUE(dir.isValid());
        storage = std::filesystem::path(dir.path().toStdString()) / "Korvel";
        programFolder = std::filesystem::path(dir.path().toStdString()) / "bin";
        std::filesystem::create_directories(programFolder);
    }
    void TearDown() override {
        shell.reset();
        window.reset();
    }

    app::GuiConfig config(std::optional<int> port) {
        app::GuiConfig c;
        c.storage = storage;
        c.port = port;
        c.serviceBase = QStringLiteral("http://service.test");
        c.programFolder = programFolder;
        c.fetch = [this](const std::string& url) {
            fetched.push_back(url);
            return text::utf8ToGbk(updateText);
        };
        c.exitProgram = [this](int code) { exitCodes.push_back(code); };
        c.localAddresses = [] { return std::vector<std::string>{"192.168.1.5"}; };
        if (picture) c.picture = picture;
        c.portChangeStart = portChangeStart;
        return c;
    }

    void create(std::optional<int> port) {
        window = std::make_unique<app::MainWindow>(dialogs);
        shell = std::make_unique<app::GuiShell>(config(port), *window, dialogs);
        window->show();
    }

    void startAndWait() {
        create(test::freePort());
        shell->start();
        ASSERT_TRUE(shell->waitForStartup(15000));
        ASSERT_GT(shell->listeningPort(), 0);
    }

    void installFirewallTool(const char* script) {
        QFile tool(QString::fromStdString((programFolder / "端口放行").string()));
        ASSERT_TRUE(tool.open(QIODevice::WriteOnly | QIODevice::Truncate));
        tool.write(script);
        tool.close();
        tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void writeConfig(const char* section, const char* key, const char* valueUtf8) {
        ASSERT_TRUE(settings::writeIniString(storage / "config.ini", text::utf8ToGbk(section),
                                             text::utf8ToGbk(key), text::utf8ToGbk(valueUtf8)));
    }
    std::string readConfig(const char* section, const char* key) {
        return text::gbkToUtf8(settings::readIniString(
            storage / "config.ini", text::utf8ToGbk(section), text::utf8ToGbk(key), "<none>"));
    }

    std::unique_ptr<test::TestPhone> registeredPhone(const std::string& device, int version,
                                                     const char* from = "127.0.0.1") {
        auto phone = std::make_unique<test::TestPhone>(kKey, from);
        EXPECT_TRUE(phone->connectTo(shell->listeningPort()));
        phone->registerAs(device, version);
        EXPECT_TRUE(phone->waitFor("loginin"));
        return phone;
    }

    QTemporaryDir dir;
    std::filesystem::path storage;
    std::filesystem::path programFolder;
    test::FakeDialogs dialogs;
    std::string updateText;
    std::vector<std::string> fetched;
    std::vector<int> exitCodes;
    std::function<qr::QrResult<std::vector<uint8_t>>(std::string_view, announce::PictureSize)>
        picture;
    std::function<int()> portChangeStart;
    std::unique_ptr<app::MainWindow> window;
    std::unique_ptr<app::GuiShell> shell;
};

}  // namespace korvel::test
