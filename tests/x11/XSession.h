#pragma once
// A private X server (Xvfb on a free display number chosen by the server
// itself through -displayfd) with openbox as window manager, for one test.
#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <vector>

#include "x11/ChildProcess.h"

namespace korvel::testing {

class XSession {
public:
    explicit XSession(bool withWindowManager = true);
    ~XSession();

    bool ok() const { return display_ != nullptr; }
    const std::string& name() const { return name_; }  // ":N"
    Display* display() const { return display_; }      // the test's own connection
    std::vector<std::string> env() const { return {"DISPLAY=" + name_}; }

    // Runs a command with DISPLAY set to this server; its exit code.
    int run(const std::string& command) const;

    // The window's keyboard mapping and XKB keymap as text, to compare.
    std::string keymapSnapshot() const;
    // Waits (bounded) until the keymap is `snapshot` again; the last snapshot taken.
    std::string waitKeymap(const std::string& snapshot, int seconds) const;

private:
    std::unique_ptr<ChildProcess> xvfb_;
    std::unique_ptr<ChildProcess> wm_;
    std::string name_;
    Display* display_ = nullptr;
};

// A sink window: a Qt line edit that appends its text to a file on Return
// (or `program`, another sink of the same command line).
class Sink {
public:
    Sink(const XSession& session, const std::string& file, const std::string& title,
         const std::string& program = KORVEL_SINK_PATH);
    Window window() const { return window_; }
    // The file's lines once it holds `count` of them (or the limit passed).
    std::vector<std::string> waitLines(size_t count, int seconds) const;

private:
    std::string file_;
    std::unique_ptr<ChildProcess> process_;
    Window window_ = 0;
};

std::vector<std::string> readLines(const std::string& file);

}  // namespace korvel::testing
