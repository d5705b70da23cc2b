#pragma once
// The record panel "结果显示" at work: the day view, the search button, adding
// by hand, the live search, and the menu items that steer them. The rules
// (which query, how lines look, when a live search starts) are the receiver's;
// this only moves texts between the widgets and the receiver.
#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace korvel::receiver {
class Receiver;
}  // namespace korvel::receiver
namespace korvel::settings {
enum class WriteName;
}

namespace korvel::app {

class Dialogs;
class MainWindow;

class HistoryPanel : public QObject {
    Q_OBJECT
public:
    // `writeSetting` stores one setting from the menu ticks.
    HistoryPanel(MainWindow& window, Dialogs& dialogs, receiver::Receiver& receiver,
                 std::function<void(settings::WriteName)> writeSetting);
    ~HistoryPanel() override;

    // The calendar's day into the history box, whichever box is in front.
    void showDay();
    void search();     // "搜索"
    void addByHand();  // "添加" or Enter
    void textChanged();
    // "显示来源设备" was flipped and stored: ask whether to reload the day.
    void askReload();

private:
    void showResults(const std::string& gbkText);  // into the live-search box, in front
    void showHistoryBox();

    MainWindow& window_;
    Dialogs& dialogs_;
    receiver::Receiver& receiver_;
    std::function<void(settings::WriteName)> writeSetting_;
};

}  // namespace korvel::app
