#include "platform/desktop/StorageFolder.h"

#include <QDir>
#include <QStandardPaths>

namespace korvel::platform {

std::filesystem::path storageFolder(const std::string& override) {
    std::filesystem::path folder;
    if (!override.empty()) {
        folder = std::filesystem::path(override);
    } else {
        QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (documents.isEmpty()) documents = QDir::homePath();
        folder = std::filesystem::path(documents.toStdString()) / "Korvel";
    }
    if (!folder.has_filename()) return folder;  // already ends in a separator
    return folder / "";
}

}  // namespace korvel::platform
