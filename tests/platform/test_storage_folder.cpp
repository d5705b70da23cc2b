#include <gtest/gtest.h>

#include <QStandardPaths>

#include "platform/desktop/StorageFolder.h"

using korvel::platform::storageFolder;

TEST(StorageFolder, OptionOrDocumentsFolderEndingInSeparator) {
    EXPECT_EQ(storageFolder("/tmp/x"), std::filesystem::path("/tmp/x/"));
    EXPECT_EQ(storageFolder("/tmp/x/"), std::filesystem::path("/tmp/x/"));
    const std::string docs =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
    ASSERT_FALSE(docs.empty());
    EXPECT_EQ(storageFolder(), std::filesystem::path(docs) / "Korvel" / "");
}
