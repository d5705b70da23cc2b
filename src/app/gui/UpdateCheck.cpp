#include "app/gui/UpdateCheck.h"

#include "app/gui/UiTexts.h"

namespace korvel::app {

StatusClick statusClickTarget(int x, const QString& versionPart) {
    if (x > 600)
        return versionPart.indexOf(QString::fromUtf8(ui::kNewReleaseWord)) > 0
                   ? StatusClick::DownloadPage
                   : StatusClick::ProgramPage;
    if (x < 300) return StatusClick::DeviceNames;
    return StatusClick::Nothing;
}

QString serviceAddress(const QString& base, const char* path) {
    QString b = base;
    while (b.endsWith('/')) b.chop(1);
    return b + QString::fromUtf8(path);
}

}  // namespace korvel::app
