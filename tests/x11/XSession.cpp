#include "x11/XSession.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#ifndef KORVEL_SINK_PATH
#error "KORVEL_SINK_PATH must name the sink program"
#endif

namespace korvel::testing {

using namespace std::chrono_literals;

namespace {

bool hasWindowManager(Display* display) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const bool found =
        XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                           &type, &format, &items, &after, &data) == Success &&
        data && items > 0;
    if (data) XFree(data);
    return found;
}

std::string capture(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    ::pclose(pipe);
    return out;
}

}  // namespace

XSession::XSession(bool withWindowManager) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    xvfb_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                 "1024x768x24", "-nolisten", "tcp", "-noreset"},
        std::vector<std::string>{}, fds[1]);
    ::close(fds[1]);
    std::string buffer;
    const auto number = readLineFrom(fds[0], buffer, 15s);
    ::close(fds[0]);
    if (!number || number->empty()) return;
    name_ = ":" + *number;
    display_ = XOpenDisplay(name_.c_str());
    if (!display_ || !withWindowManager) return;
    wm_ =
        std::make_unique<ChildProcess>(std::vector<std::string>{"openbox", "--sm-disable"}, env());
    for (int i = 0; i < 500 && !hasWindowManager(display_); ++i) std::this_thread::sleep_for(10ms);
    if (!hasWindowManager(display_)) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
}

XSession::~XSession() {
    if (display_) XCloseDisplay(display_);
    wm_.reset();
    xvfb_.reset();
}

int XSession::run(const std::string& command) const {
    const int rc = std::system(("DISPLAY=" + name_ + " " + command).c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string XSession::keymapSnapshot() const {
    std::ostringstream out;
    int minKc = 0, maxKc = 0, per = 0;
    XDisplayKeycodes(display_, &minKc, &maxKc);
    KeySym* syms =
        XGetKeyboardMapping(display_, static_cast<KeyCode>(minKc), maxKc - minKc + 1, &per);
    for (int kc = minKc; kc <= maxKc; ++kc) {
        out << kc << ':';
        for (int i = 0; i < per; ++i)
            out << ' ' << std::hex << syms[(kc - minKc) * per + i] << std::dec;
        out << '\n';
    }
    XFree(syms);
    // The full XKB keymap as the server holds it (types, groups, actions too).
    out << capture("xkbcomp -xkb " + name_ + " - 2>/dev/null");
    return out.str();
}

std::string XSession::waitKeymap(const std::string& snapshot, int seconds) const {
    std::string now = keymapSnapshot();
    for (int i = 0; i < seconds * 10 && now != snapshot; ++i) {
        std::this_thread::sleep_for(100ms);
        now = keymapSnapshot();
    }
    return now;
}

Sink::Sink(const XSession& session, const std::string& file, const std::string& title,
           const std::string& program)
    : file_(file) {
    std::ofstream(file_, std::ios::trunc).flush();
    std::vector<std::string> env = session.env();
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back("QT_IM_MODULE=");
    env.push_back("XMODIFIERS=");
    process_ = std::make_unique<ChildProcess>(std::vector<std::string>{program, file, title}, env);
    if (const auto line = process_->readLine(20s))
        window_ = std::strtoul(line->c_str(), nullptr, 0);
}

std::vector<std::string> readLines(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> Sink::waitLines(size_t count, int seconds) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (readLines(file_).size() < count && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    std::this_thread::sleep_for(100ms);  // anything extra would show up now
    return readLines(file_);
}

}  // namespace korvel::testing
