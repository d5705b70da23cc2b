#include "app/gui/AppIcon.h"

#include <QDir>

namespace korvel::app {

QIcon appIcon() {
    // One folder per size, named by it: every size the build drew is offered.
    QIcon icon;
    const QDir sizes(QStringLiteral(":/icons"));
    for (const QString& name : sizes.entryList(QDir::Dirs)) {
        bool number = false;
        const int size = name.toInt(&number);
        if (number)
            icon.addFile(sizes.filePath(name + QStringLiteral("/korvel.png")), QSize(size, size));
    }
    return icon;
}

}  // namespace korvel::app
