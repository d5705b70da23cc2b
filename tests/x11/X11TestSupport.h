#pragma once
// Small waits and moves on a test's own X connection.
#include <X11/Xlib.h>

#include <string>

namespace korvel::testing {

// Waits (bounded) until the window is viewable and managed.
bool waitViewable(Display* display, Window window);
// Moves a client window to (x, y) and waits (bounded) until it is there.
bool moveWindow(Display* display, Window window, int x, int y);
// The root coordinates of the window's centre.
void centreOf(Display* display, Window window, int& x, int& y);
// Makes a second layout active: us,ru with the Russian group locked.
bool useRussianGroup(Display* display, const std::string& displayName);
// A fresh temporary folder.
std::string tempFolder();

}  // namespace korvel::testing
