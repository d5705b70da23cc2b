#pragma once
// The scanned-check tool at work in the window: opening and closing the panel,
// paste, refresh, marking stored barcodes, copy, the results export and
// dropped workbooks. The rules are check/ (CheckGrid, ScannedSet, the list
// readers); this moves texts between the grid widget and them.
#include <QObject>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <string>

#include "check/CheckGrid.h"
#include "check/CheckTrace.h"
#include "check/ScannedSet.h"

namespace korvel::receiver {
class Receiver;
}

namespace korvel::app {

class CheckPanel;
class Dialogs;
class HistoryPanel;
class MainWindow;

struct CheckToolHooks {
    std::function<void(const QString& writeName)> writeSetting;
    std::function<void()> spreadsheetNoticeOnce;  // the workbook could not be written
    std::function<QString()> exportFolder;
    std::function<QString(const char* path)> serviceAddress;  // on the product web service
};

class CheckTool : public QObject {
    Q_OBJECT
public:
    CheckTool(MainWindow& window, Dialogs& dialogs, receiver::Receiver& receiver,
              HistoryPanel& history, std::filesystem::path storage, CheckToolHooks hooks);
    ~CheckTool() override;

    CheckPanel& panel() { return *panel_; }
    const check::CheckGrid& grid() const { return grid_; }
    const check::ScannedSet& scannedSet() const { return set_; }
    bool isOpen() const;

    void toggle();                                    // the menu item
    void openAtStart();                               // left open last time
    void setInstruction(const QString& text);         // read with the settings
    void paste();                                     // "粘贴": the clipboard's text
    void pasteText(const std::string& gbk);           // a list as the paste takes it
    void refresh();                                   // "刷新"
    void markScanned(const std::string& gbkBarcode);  // a barcode was stored
    void copyResults();                               // "复制结果"
    void exportResults();                             // "导出结果"
    void importDropped(const QStringList& paths);     // files dropped on the grid

private:
    void init();    // a fresh grid, laid out
    void layOut();  // the panel shown, the window widened, the grid's columns
    void show(bool open);
    void render();
    std::string calendarDay() const;

    MainWindow& window_;
    Dialogs& dialogs_;
    receiver::Receiver& receiver_;
    HistoryPanel& history_;
    CheckToolHooks hooks_;
    CheckPanel* panel_;  // a child of the main window's form
    check::CheckGrid grid_;
    check::ScannedSet set_;
    check::CheckTrace trace_;
};

}  // namespace korvel::app
