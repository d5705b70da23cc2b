#pragma once
// The menu tick "开机启动": ticked while the autostart entry exists.
#include "app/cli/Autostart.h"

class QAction;

namespace korvel::app {

class Dialogs;

// Reads the entry's presence into the tick now and each time the item's menu opens
// (the entry can change outside the window: `korvel --autostart`, a file manager);
// a click writes or removes the entry for `launch`, and a failure is shown in a box.
void bindAutostartItem(QAction* item, Dialogs& dialogs, AutostartLaunch launch);

}  // namespace korvel::app
