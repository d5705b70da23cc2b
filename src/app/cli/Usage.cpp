#include "app/cli/Usage.h"

#include "about/Version.h"
#include "app/cli/Options.h"

namespace korvel::app {

namespace {

constexpr UsageEntry kForms[] = {
    {"korvel [options]", "the desktop receiver (window)"},
    {"korvel --headless [options]", "the receiver without windows"},
    {"korvel --pick [--storage DIR]",
     "the running receiver picks the active window, as the Home key does (bind it to a key on "
     "Wayland)"},
    {"korvel qr [--level L|M|Q|H] [--size WxH] (--out FILE.bmp | --terminal [--ansi]) [--] [TEXT]",
     "the QR picture of TEXT or of the connection code (--ansi: explicit black-on-white "
     "colours)"},
    {"korvel history (--day yyyyMMdd | --search TEXT | --device ID | --remark TEXT) "
     "[--names | --no-names]",
     "the records the history panel shows, as text"},
    {"korvel export (--day yyyyMMdd | --all) --out FILE.xlsx|FILE.csv [--storage DIR]",
     "the records of a day or all, oldest first"},
    {"korvel check LIST --day yyyyMMdd [--storage DIR]",
     "which barcodes of LIST (text, one per line, or .xls/.xlsx column B from row 2) were "
     "scanned that day"},
    {"korvel rules (list | add [--match REGEX] [--device ID] [--controls keep|drop|name] "
     "--output TEMPLATE | remove N | move N M | show BARCODE [--device ID]) [--storage DIR]",
     "the output rules (rules.txt in the storage folder): list them, add one, remove or move "
     "the Nth, or show what would be typed for BARCODE"},
    {"korvel --autostart on|off [--storage DIR] [--port N]",
     "start the window hidden in the tray at login, with these options (on), or no longer "
     "(off); the same as the window's start-at-login menu tick"},
};

constexpr UsageEntry kOptions[] = {
    {"--storage DIR", "storage folder (default: Documents/Korvel/)"},
    {"--port N", "listen on port N for this run"},
    {"--service-url URL",
     "base address of the product web service; an http:// address serves both address "
     "endpoints over plain HTTP"},
    {"--tray", "start with the window hidden in the tray (minimised where there is no tray)"},
    {"--help", "this text"},
    {"--version", "print the program's name and version (korvel " KORVEL_VERSION ")"},
};

constexpr UsageEntry kEnvironment[] = {
    {"KORVEL_CA_FILE", "certificate bundle to verify HTTPS with (for a company CA)"},
};

constexpr UsageEntry kFiles[] = {
    {"Documents/Korvel/config.ini", "the settings (GBK)"},
    {"Documents/Korvel/data/content.db", "the history of every barcode received (SQLite)"},
    {"$XDG_CONFIG_HOME/autostart/korvel.desktop",
     "the start-at-login entry (~/.config/autostart/ when XDG_CONFIG_HOME is unset)"},
};

constexpr UsageTables kTables{
    "receive barcodes scanned with a phone and type them into the focused program",
    kForms,
    kOptions,
    kEnvironment,
    kFiles,
    "Korvel is free software under the MIT licence; copyright The Korvel authors.",
};

constexpr std::size_t kWidth = 79;
constexpr std::size_t kFormText = 35;    // column of a form's text
constexpr std::size_t kOptionText = 22;  // column of an option's text

// Columns taken by `s` on a terminal: UTF-8 continuation bytes take none.
std::size_t columns(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xc0) != 0x80) ++n;
    return n;
}

// One entry: its name at column 2, its text at `column`, on the name's line when the
// name takes one line and leaves room.
std::string helpEntry(const UsageEntry& e, std::size_t column, std::size_t nameIndent) {
    std::string name = wrapText(e.name, 2, nameIndent, kWidth);
    const std::size_t nameColumns = columns(name) - 1;  // without its line end
    if (name.find('\n') == name.size() - 1 && nameColumns + 2 <= column) {
        name.pop_back();
        return name + wrapText(e.text, column, column, kWidth).substr(nameColumns);
    }
    return name + wrapText(e.text, column, column, kWidth);
}

// Continuation lines of a form line up after "korvel <command> ".
std::size_t formIndent(std::string_view form) {
    std::size_t first = form.find(' ');
    std::size_t second = first == form.npos ? form.npos : form.find(' ', first + 1);
    return second == form.npos ? 4 : 2 + second + 1;
}

}  // namespace

const UsageTables& usageTables() { return kTables; }

std::string wrapText(std::string_view text, std::size_t first, std::size_t rest,
                     std::size_t width) {
    std::string out(first, ' ');
    std::size_t used = first;
    bool lineEmpty = true;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find(' ', pos);
        if (end == text.npos) end = text.size();
        std::string_view word = text.substr(pos, end - pos);
        pos = end + 1;
        if (word.empty()) continue;
        if (!lineEmpty && used + 1 + columns(word) > width) {
            out += '\n';
            out.append(rest, ' ');
            used = rest;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += ' ';
            ++used;
        }
        out += word;
        used += columns(word);
        lineEmpty = false;
    }
    return out + '\n';
}

std::string usageText() {
    const UsageTables& t = usageTables();
    std::string out = "Usage:\n";
    for (const UsageEntry& e : t.forms) out += helpEntry(e, kFormText, formIndent(e.name));
    out += "\nOptions:\n";
    for (const UsageEntry& e : t.options) out += helpEntry(e, kOptionText, 4);
    out += "\nEnvironment:\n";
    for (const UsageEntry& e : t.environment) out += helpEntry(e, kOptionText, 4);
    out += "\nFiles:\n";
    for (const UsageEntry& e : t.files)
        out += wrapText(e.name, 2, 4, kWidth) + wrapText(e.text, 6, 6, kWidth);
    out += "\n" + std::string(t.licence) + "\n";
    return out;
}

std::string roffEscape(std::string_view text) {
    std::string out;
    bool lineStart = true;
    for (char c : text) {
        if (lineStart && (c == '.' || c == '\'')) out += "\\&";
        lineStart = c == '\n';
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    return out;
}

std::string manPage(std::string_view version) {
    const UsageTables& t = usageTables();
    auto tagged = [](const UsageEntry& e, bool bold) {
        const std::string name = roffEscape(e.name);
        return ".TP\n" + (bold ? "\\fB" + name + "\\fR" : name) + "\n" + roffEscape(e.text) + "\n";
    };
    std::string out = ".TH KORVEL 1 \"\" \"korvel " + roffEscape(version) +
                      "\" \"User Commands\"\n"
                      ".SH NAME\n"
                      "korvel \\- " +
                      roffEscape(t.summary) +
                      "\n"
                      ".SH SYNOPSIS\n";
    for (const UsageEntry& e : t.forms) out += ".PP\n\\fB" + roffEscape(e.name) + "\\fR\n";
    out +=
        ".SH DESCRIPTION\n"
        "Phones on the same network connect to the receiver over TCP and send every barcode "
        "they scan; the receiver stores it in a local history, shows it and, when delivery is "
        "switched on, types it into the focused input field.\n";
    for (const UsageEntry& e : t.forms) out += tagged(e, true);
    out += ".SH OPTIONS\n";
    for (const UsageEntry& e : t.options) out += tagged(e, true);
    out += ".SH ENVIRONMENT\n";
    for (const UsageEntry& e : t.environment) out += tagged(e, true);
    out += ".SH FILES\n";
    for (const UsageEntry& e : t.files) out += tagged(e, false);
    out += ".SH COPYRIGHT\n" + roffEscape(t.licence) + "\n";
    return out;
}

}  // namespace korvel::app
