#pragma once
// The main window `MainWindow`: its form (menus, controls at their places, the
// three-part status bar), the tray icon and the window's life: show, hide to the
// tray, the close confirmation and the exit question.
#include <QMainWindow>
#include <functional>
#include <utility>
#include <vector>

class QAction;
class QCalendarWidget;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSystemTrayIcon;

namespace korvel::app {

class AddSearchBox;
class DeliveryPanel;
class Dialogs;
class StatusStrip;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(Dialogs& dialogs, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Form.
    StatusStrip* status() const { return status_; }
    DeliveryPanel* deliveryPanel() const { return delivery_; }
    QPlainTextEdit* historyBox() const { return history_; }
    QPlainTextEdit* liveSearchBox() const { return liveSearch_; }
    AddSearchBox* addSearchBox() const { return addSearch_; }
    QPushButton* clearButton() const { return clear_; }
    QPushButton* searchButton() const { return search_; }
    QPushButton* addButton() const { return add_; }
    QListWidget* phoneList() const { return phones_; }
    QLabel* codePicture() const { return picture_; }
    QLabel* codePendingLabel() const { return pendingLabel_; }
    QLabel* codeFailedLabel() const { return failedLabel_; }
    QCalendarWidget* calendar() const { return calendar_; }
    // The connection code's labels as its builds leave them: "正在生成二维码" while
    // one is under way, "生成二维码失败" after one found no address. They show
    // while the code area does; the calendar in its place hides them, not their state.
    void setCodePending(bool shown);
    void setCodeFailed(bool shown);
    QGroupBox* recordPanel() const { return recordPanel_; }
    QMenu* programMenu() const { return programMenu_; }
    // Every menu item, by what it does; the ticks are checkable.
    struct Actions {
        QAction* showWindow = nullptr;      // 显示界面
        QAction* minimizeToTray = nullptr;  // 最小化至托盘 (tick)
        QAction* about = nullptr;           // 关于
        QAction* quit = nullptr;            // 退出
        QAction* recordPanel = nullptr;     // 显示右侧记录框 (tick)
        QAction* viewHistory = nullptr;     // 查看历史记录
        QAction* exportDay = nullptr;       // 导出当日记录
        QAction* exportAll = nullptr;       // 导出全部记录
        QAction* fetchAll = nullptr;        // 取设备所有记录
        QAction* showCode = nullptr;        // 显示二维码连接
        QAction* changePort = nullptr;      // 更换端口
        QAction* liveSearch = nullptr;      // 实时搜索 (tick)
        QAction* showSource = nullptr;      // 显示来源设备 (tick)
        QAction* knownOnly = nullptr;       // 只接受已知设备 (tick)
        QAction* deviceNames = nullptr;     // 定义来源代号
        QAction* autostart = nullptr;       // 开机启动 (tick)
        QAction* outputRules = nullptr;     // 输出规则… (only with the output rules)
        QAction* pace = nullptr;            // 输入间隔…
        QAction* help = nullptr;            // 帮助
        QAction* checkTool = nullptr;       // 检测所给条码是否扫描
    };
    const Actions& actions() const { return actions_; }

    // Life.
    void showWindow();  // restore, bring forward, clear the hidden-in-tray flag
    void hideToTray();  // minimise and hide; set the flag
    bool hiddenInTray() const { return hiddenInTray_; }
    // Another start of the program asked for us: come forward unless hidden in the tray.
    void bringForwardFromOtherStart();
    // Record panel shown (760 wide) or not (238 wide), with the status bar parts.
    void toggleRecordPanel();
    void layOutRecordPanel(bool shown);
    // A panel at the form's right side (the record panel, the check panel)
    // shows only while wanted and wholly inside the window: a narrower window
    // hides it rather than leaving a strip of its frame at the edge.
    void setSidePanelWanted(QWidget* panel, bool wanted);
    // Removes the tray icon (the exit broadcast's last step before the end).
    void removeTrayIcon();
    QSystemTrayIcon* trayIcon() const { return tray_; }
    // False when the desktop has no tray: hiding would lose the window for good.
    static bool trayAvailable();

    // The history box: one line appended at the end or put in front (its line
    // end dropped; the view then shows it), or all of its text replaced (the
    // view then shows its start or its end).
    void appendHistoryLine(const QString& line);
    void prependHistoryLine(const QString& line);
    enum class ViewAt { Start, End };
    void setHistoryText(const QString& text, ViewAt at = ViewAt::End);

signals:
    // Menu "退出" answered Yes: release, broadcast "loginout", end with code 0.
    void exitConfirmed();
    // Close confirmed with "确认退出": end without the broadcast.
    void closeConfirmed();
    void helpWanted();
    void aboutWanted();
    void fetchAllWanted();
    void portChangeWanted();
    void codeClicked();
    void dayChosen();
    void trayTickChanged();  // "最小化至托盘" flipped: store it
    void recordPanelToggled();
    void deviceNamesWanted();  // "定义来源代号"
    void outputRulesWanted();  // "输出规则…"
    void paceWanted();         // "输入间隔…"

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildMenus();
    void buildForm();
    void ensureTrayIcon();
    void askExit();
    void toggleFromTray();
    void showCodeArea(bool code);  // false: the calendar takes the top left
    void fitSidePanels();

    Dialogs& dialogs_;
    StatusStrip* status_ = nullptr;
    DeliveryPanel* delivery_ = nullptr;
    QPlainTextEdit* history_ = nullptr;
    QPlainTextEdit* liveSearch_ = nullptr;
    AddSearchBox* addSearch_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* search_ = nullptr;
    QPushButton* add_ = nullptr;
    QPlainTextEdit* usage_ = nullptr;
    QListWidget* phones_ = nullptr;
    QLabel* picture_ = nullptr;
    QLabel* pendingLabel_ = nullptr;
    QLabel* failedLabel_ = nullptr;
    QCalendarWidget* calendar_ = nullptr;
    bool selectionToLoad_ = false;  // a day chosen without a click, not loaded yet
    QGroupBox* recordPanel_ = nullptr;
    std::vector<std::pair<QWidget*, bool>> sidePanels_;  // panel, wanted
    QMenu* programMenu_ = nullptr;
    Actions actions_;
    QSystemTrayIcon* tray_ = nullptr;
    bool codePending_ = false;
    bool codeFailed_ = false;
    bool hiddenInTray_ = false;
    bool closing_ = false;
};

}  // namespace korvel::app
