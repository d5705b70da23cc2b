#pragma once
// What the store hands to the main window. Every hand-off defaults to doing
// nothing, so a front end overrides only what it shows. Texts are GBK.
#include <string>

namespace korvel::store {

enum class MessageIcon { Information, Question, Warning, Error };

class StoreUi {
public:
    virtual ~StoreUi() = default;

    // The main window's status-bar part 1; an empty text clears it.
    virtual void setStatusPart1(const std::string& gbkText) { (void)gbkText; }

    // A message box with an OK button.
    virtual void showMessage(const std::string& gbkTitle, const std::string& gbkText,
                             MessageIcon icon) {
        (void)gbkTitle;
        (void)gbkText;
        (void)icon;
    }

    // A note the user should see once, without a box to close (status bar,
    // console).
    virtual void showNotice(const std::string& gbkText) { (void)gbkText; }

    // Lets the UI handle pending events in the middle of long database work.
    // May be called from any thread that uses the database; an implementation
    // acts only when called on the UI thread.
    virtual void processEvents() {}

    // True while the scanned-check panel is open.
    virtual bool scannedCheckVisible() { return false; }

    // Marks a stored barcode in the scanned-check panel.
    virtual void markScanned(const std::string& gbkBarcode) { (void)gbkBarcode; }
};

}  // namespace korvel::store
