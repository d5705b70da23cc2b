#pragma once
#include <QIcon>

namespace korvel::app {
// The program's picture (window, tray and about window), drawn once.
QIcon appIcon();
QPixmap appPicture(int size);
}  // namespace korvel::app
