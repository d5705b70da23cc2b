// Qt's own texts in Chinese: what the standard buttons of a message box read.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>
#include <memory>

#include "GuiTestSupport.h"
#include "app/gui/QtTranslation.h"
#include "support/TempFolder.h"

using namespace korvel;

namespace {

QString translationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

TEST(QtChinese, StandardButtonsReadChinese) {
    std::unique_ptr<QTranslator> chinese(app::installQtChinese(test::app(), translationsFolder()));
    ASSERT_NE(chinese, nullptr) << "no qtbase_zh_CN.qm in " << translationsFolder().toStdString();
    const struct {
        QMessageBox::StandardButton button;
        const char* text;
    } cases[] = {
        // The letter in brackets is the keyboard shortcut, shown as Chinese
        // Windows shows it.
        {QMessageBox::Yes, "是(&Y)"},
        {QMessageBox::No, "否(&N)"},
        {QMessageBox::Ok, "确定"},
        {QMessageBox::Cancel, "取消"},
    };
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_NE(box.button(c.button), nullptr);
        EXPECT_EQ(box.button(c.button)->text().toStdString(), c.text);
    }
}

TEST(QtChinese, AMissingTranslationInstallsNothing) {
    testsupport::TempFolder empty;
    EXPECT_EQ(app::installQtChinese(test::app(), QString::fromStdString(empty.path().string())),
              nullptr);
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().toStdString(), "&Yes");
}

}  // namespace
