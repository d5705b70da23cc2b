#pragma once
// Every message box and browser hand-off of the window goes through this seam, so
// tests can answer the boxes and see the addresses without a screen or a browser.
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace korvel::app {

enum class BoxIcon { NoIcon, Information, Question, Warning, Error };

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // OK only. An empty title shows "信息：".
    virtual void message(const QString& title, const QString& text, BoxIcon icon) = 0;
    // OK/Cancel; true for OK. Closing the box counts as Cancel.
    virtual bool okCancel(const QString& title, const QString& text, BoxIcon icon) = 0;
    // Yes/No with No the default; true for Yes. Closing the box counts as No.
    virtual bool yesNo(const QString& title, const QString& text, BoxIcon icon) = 0;
    // The close confirmation: true for "确认退出", false for "最小化" or a closed box.
    virtual bool confirmClose() = 0;
    // A one-line input box without a prompt, holding `initial`; the text on OK,
    // none on Cancel or a closed box.
    virtual std::optional<QString> textInput(const QString& title, const QString& initial) = 0;
    // Opens a web address in the default browser.
    virtual void openUrl(const QString& url) = 0;

    // A save dialog starting in `folder` with the file name `name`, offering
    // `filters` ("Name (*.ext)", the first chosen at the start). The chosen
    // name gets the chosen filter's extension when it has none; an existing
    // file is chosen only after the dialog's overwrite question. The file and
    // the index of its filter; none on Cancel.
    struct SaveChoice {
        QString file;
        int filter = 0;
    };
    virtual std::optional<SaveChoice> saveFile(const QString& folder, const QString& name,
                                               const QStringList& filters) {
        (void)folder;
        (void)name;
        (void)filters;
        return std::nullopt;
    }
    // Opens a file with the desktop's default handler.
    virtual void openFile(const QString& file) { (void)file; }
};

}  // namespace korvel::app
