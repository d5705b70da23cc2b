#pragma once
// The scanned-check tool's panel in the window: it shows the receiver's
// check tool (receiver/workbooks/CheckTool) and forwards clicks, the paste,
// dropped files and the results export's dialogs to it.
#include <QObject>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "check/CheckGrid.h"
#include "check/ScannedSet.h"

namespace korvel::receiver {
class Receiver;
class CheckTool;
}  // namespace korvel::receiver

namespace korvel::app {

class CheckPanel;
class Dialogs;
class MainWindow;

struct CheckToolHooks {
    std::function<void()> syncState;              // the state follows the window's controls
    std::function<void()> spreadsheetNoticeOnce;  // the workbook could not be written
    std::function<QString()> exportFolder;
    std::function<QString(const char* path)> serviceAddress;  // on the product web service
};

class CheckTool : public QObject {
    Q_OBJECT
public:
    CheckTool(MainWindow& window, Dialogs& dialogs, receiver::Receiver& receiver,
              CheckToolHooks hooks);
    ~CheckTool() override;

    CheckPanel& panel() { return *panel_; }
    const check::CheckGrid& grid() const;
    const check::ScannedSet& scannedSet() const;
    bool isOpen() const;

    void toggle();                                 // the menu item
    void openAtStart();                            // left open last time
    void setInstruction(const QString& text);      // read with the settings
    void paste();                                  // "粘贴": the clipboard's text
    void pasteText(const std::string& gbk);        // a list as the paste takes it
    void refresh();                                // "刷新"
    void render();                                 // the grid as the receiver holds it
    void showChangedRow();                         // the row a stored barcode just marked
    void copyResults();                            // "复制结果"
    void exportResults();                          // "导出结果"
    void importDropped(const QStringList& paths);  // files dropped on the grid

private:
    void init();        // a fresh grid, laid out
    void layOut();      // the panel shown, the window widened, the grid's columns
    void showPasted();  // laid out after a paste, column 1 as wide as its barcode
    std::string calendarDay() const;

    MainWindow& window_;
    Dialogs& dialogs_;
    CheckToolHooks hooks_;
    CheckPanel* panel_;  // a child of the main window's form
    std::unique_ptr<receiver::CheckTool> tool_;
};

}  // namespace korvel::app
