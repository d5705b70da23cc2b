#pragma once
// Where a command's output goes. On Windows korvel.exe is a window program:
// the system gives it standard handles only when its caller redirected them,
// and no console. Before a command, --help or --headless writes anything,
// stdout and stderr keep the handles they were given (a file, a pipe) and the
// missing ones are opened on the console of the program that started it, if
// that program has one. Elsewhere the standard streams are always the caller's.

namespace korvel::app {

// Safe to call more than once; never called for the window, which must not
// hold its starter's console.
void useCallerStreams();

}  // namespace korvel::app
