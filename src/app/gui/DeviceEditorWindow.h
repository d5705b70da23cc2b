#pragma once
// "来源信息设置": every device of the device-name map with the address and
// connection time of those that connected in this run; a click on a row
// renames the device or, with an empty name, removes it. The window is not
// modal, belongs to the main window, and closing it only hides it: its list
// keeps gathering registrations while hidden.
#include <QWidget>
#include <functional>
#include <vector>

#include "settings/DeviceEditorRows.h"

class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;

namespace korvel::receiver {
class Receiver;
}

namespace korvel::app {

class Dialogs;

class DeviceEditorWindow : public QWidget {
    Q_OBJECT
public:
    // `showDay` reloads the main window's history box (a refresh does that first).
    DeviceEditorWindow(receiver::Receiver& receiver, Dialogs& dialogs,
                       std::function<void()> showDay, QWidget* parent);

    // The list follows the map's devices in order (rows that kept their place
    // keep their address and time).
    void resync();
    void deviceRegistered(const settings::DeviceRow& row);
    void deviceLeft(const std::string& address);
    // A click on row `index`: asks for the new nickname, stores the map.
    void editRow(int index);
    // "刷新来源信息": asks first, then reloads the day and re-syncs.
    void refresh();

    QTreeWidget* list() const { return list_; }
    QPushButton* refreshButton() const { return refresh_; }
    const std::vector<settings::DeviceRow>& rows() const { return rows_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showRows();

    receiver::Receiver& receiver_;
    Dialogs& dialogs_;
    std::function<void()> showDay_;
    std::vector<settings::DeviceRow> rows_;  // GBK, what the list shows
    QTreeWidget* list_ = nullptr;
    QPushButton* refresh_ = nullptr;
};

}  // namespace korvel::app
