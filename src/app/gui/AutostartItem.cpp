#include "app/gui/AutostartItem.h"

#include <QAction>
#include <QMenu>

#include "app/cli/AutostartCommand.h"
#include "app/gui/Dialogs.h"

namespace korvel::app {

void bindAutostartItem(QAction* item, Dialogs& dialogs, AutostartLaunch launch) {
    item->setChecked(autostartIsOn());
    if (auto* menu = qobject_cast<QMenu*>(item->parent()))
        QObject::connect(menu, &QMenu::aboutToShow, item,
                         [item] { item->setChecked(autostartIsOn()); });
    QObject::connect(item, &QAction::triggered, item, [item, &dialogs, launch](bool on) {
        const std::string error = setAutostart(on, launch);
        if (!error.empty())
            dialogs.message(item->text(), QString::fromStdString(error), BoxIcon::Error);
        item->setChecked(autostartIsOn());
    });
}

}  // namespace korvel::app
