#pragma once
#include <QIcon>

namespace korvel::app {
// The program's icon (window, tray and about window): the PNGs drawn from
// packaging/korvel.svg at build time, compiled in as the resources :/icons/<size>/korvel.png.
QIcon appIcon();
}  // namespace korvel::app
