#pragma once
// The command line shared by the window and the headless receiver.
#include <optional>
#include <string>
#include <vector>

namespace korvel::app {

struct Options {
    bool headless = false;
    bool help = false;
    bool version = false;                  // --version: print "korvel VERSION"
    bool pick = false;                     // --pick: the running receiver picks a window
    bool tray = false;                     // --tray: start hidden in the tray
    std::optional<std::string> autostart;  // --autostart WORD (on|off)
    std::string storage;                   // --storage DIR; empty = documents folder + "Korvel/"
    std::optional<int> port;               // --port N for this run
    std::string serviceUrl;                // --service-url URL; empty = built-in service
    std::vector<std::string> rest;         // arguments not consumed
    std::string error;                     // non-empty when the line could not be read
};

Options parseOptions(const std::vector<std::string>& args);

// Text printed by `korvel --help` (app/cli/Usage.h holds its table).
std::string usageText();

}  // namespace korvel::app
