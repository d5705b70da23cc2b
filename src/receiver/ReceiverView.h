#pragma once
// What the receiver tells its front end: domain events, never widgets. The
// front end decides where each appears (window, status bar, console). Every
// call comes on the receiver's thread (see Executor.h); texts are GBK. Each
// has a default that does nothing, so a front end overrides what it shows.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "input/DeliveryOptions.h"
#include "link/LinkPorts.h"
#include "link/PortChoice.h"
#include "qr/QrError.h"
#include "receiver/UpdateNotice.h"
#include "settings/SettingsState.h"

namespace korvel::receiver {

enum class Icon { NoIcon, Information, Question, Warning, Error };

// A yes/no question the receiver asks the user. `kind` and `subject` let a
// front end that cannot show it word it its own way; texts are GBK.
struct Question {
    enum class Kind { DeviceMayType };  // subject: the device id
    Kind kind = Kind::DeviceMayType;
    std::string subject;
    std::string title;
    std::string text;
};

class ReceiverView {
public:
    virtual ~ReceiverView() = default;

    // ---- phones and history
    // A stored or deleted barcode's history line, ending with CR LF.
    virtual void historyLine(const std::string& line) { (void)line; }
    // The connection summary, or the waiting text before the first phone.
    virtual void connectionSummary(const std::string& text) { (void)text; }
    // Upload progress; an empty text clears it.
    virtual void uploadProgress(const std::string& text) { (void)text; }
    // The connected phones changed (roster order in Receiver::roster()).
    virtual void rosterChanged() {}
    // A client connected (the device-name editor should exist).
    virtual void clientConnected(const std::string& address) { (void)address; }
    // A phone registered: its address, id, display name and connection time.
    virtual void deviceRegistered(const link::DeviceConnection& connection) { (void)connection; }
    // A rostered phone left.
    virtual void deviceLeft(const std::string& address) { (void)address; }
    // The history of the chosen day should be shown again.
    virtual void reloadDay() {}
    // A barcode text for the desktop's clipboard, when delivery keeps none.
    virtual void clipboardText(const std::string& text) { (void)text; }

    // ---- messages
    // A message box with an OK button.
    virtual void message(const std::string& title, const std::string& text, Icon icon) {
        (void)title, (void)text, (void)icon;
    }
    // A note to be seen once, without a box to close.
    virtual void notice(const std::string& text) { (void)text; }

    // ---- start-up and the server
    // The stored settings were read into Receiver::state(); controls follow it.
    virtual void settingsRead() {}
    // What the settings ask of a front end as they are read or written: the
    // trailing-key choice offered or not, the usage guide's text and whether
    // it is wanted, the history shown beside the controls or not.
    virtual void trailingKeyChoiceOffered(bool offered) { (void)offered; }
    virtual void usageGuide(const std::string& text) { (void)text; }
    virtual void usageGuideWanted(bool wanted) { (void)wanted; }
    virtual void historyWanted(bool wanted) { (void)wanted; }
    // The server listens (choice.bound) or could not.
    virtual void listening(const link::PortChoice& choice) { (void)choice; }
    // The listen step is over and the first connection code was built.
    virtual void serverReady() {}
    // The history database opened (or could not: the program should end).
    virtual void databaseOpened(bool ok) { (void)ok; }
    // The product web service names a newer release.
    virtual void updateFound(const UpdateNotice& notice) { (void)notice; }

    // ---- the connection code
    // The "生成二维码失败" label shows or goes.
    virtual void codeBuildFailed(bool visible) { (void)visible; }
    // A complete 24-bit BMP file of the code and the text it carries.
    virtual void codePicture(const std::vector<uint8_t>& bmp, const std::string& payload) {
        (void)bmp, (void)payload;
    }
    // A build ended: the "正在生成二维码" label goes.
    virtual void codeBuildEnded() {}
    // The QR module failed: the program reports it and ends with exit code 0.
    virtual void qrFailed(const qr::QrError& error) { (void)error; }

    // ---- delivery
    // Typing is switched on but cannot happen (no display): barcodes are only stored.
    virtual void deliveryUnavailable(const std::string& why) { (void)why; }
    // A yes/no question for the user; `answer` runs once with the reply, on
    // the receiver's thread (now or later). A front end with no one to ask
    // says so its own way and answers no.
    virtual void ask(const Question& question, std::function<void(bool yes)> answer) {
        (void)question;
        answer(false);
    }
    // Typing goes a way the user should know of (a Wayland protocol, or X11
    // through Xwayland that reaches X11 programs only). Said once, at start.
    virtual void deliveryRoute(const std::string& how) { (void)how; }
    // A barcode could not be typed (it is stored and shown all the same).
    virtual void deliveryFailed(const std::string& why) { (void)why; }
    // The Home key picked a window: delivery's options changed by themselves.
    virtual void deliveryOptionsChanged(const input::DeliveryOptions& options) { (void)options; }
    // The delivery options the user has set right now; none: keep delivery's own.
    virtual std::optional<input::DeliveryOptions> currentDeliveryOptions() { return std::nullopt; }

    // The scanned-check tool: a stored barcode marked a row of its grid; the
    // instruction text read with the settings; the tool was left open last
    // time and opens again at start-up.
    virtual void checkRowsChanged() {}
    virtual void checkInstruction(const std::string& text) { (void)text; }
    virtual void openCheckTool() {}
};

}  // namespace korvel::receiver
