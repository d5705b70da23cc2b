// Where config.ini and the database live: the --storage option, else the
// desktop's documents folder (user-dirs.dirs) followed by "Korvel/".
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "platform/folders/StorageFolder.h"
#include "support/TempFolder.h"

using korvel::platform::storageFolder;

TEST(StorageFolder, OptionOrDocumentsFolderEndingInSeparator) {
    EXPECT_EQ(storageFolder("/tmp/x"), std::filesystem::path("/tmp/x/"));
    EXPECT_EQ(storageFolder("/tmp/x/"), std::filesystem::path("/tmp/x/"));

    korvel::testsupport::TempFolder home;
    const std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", home.path().c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    struct Case {
        const char* name;
        const char* userDirs;  // null: no user-dirs.dirs
        std::filesystem::path documents;
    } cases[] = {
        {"no user-dirs.dirs", nullptr, home.path() / "Documents"},
        {"below $HOME", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/文档\"\n",
         home.path() / "文档"},
        {"absolute", "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n", "/srv/docs"},
        {"no documents line", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", home.path() / "Documents"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(home.path() / ".config");
        if (c.userDirs) {
            std::filesystem::create_directories(home.path() / ".config");
            std::ofstream(home.path() / ".config" / "user-dirs.dirs") << c.userDirs;
        }
        EXPECT_EQ(storageFolder(), c.documents / "Korvel" / "");
    }
    setenv("HOME", oldHome.c_str(), 1);
}
