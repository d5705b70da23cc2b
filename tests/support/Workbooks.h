#pragma once
// Workbooks made and read by independent tools (openpyxl, xlwt) through
// tests/support/workbooks.py, run by the system's python3 with Debian's
// python3-openpyxl and python3-xlwt (KORVEL_SYSTEM_PYTHON, set by CMake).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/ProgramRun.h"

namespace korvel::testsupport {

inline std::string workbooksScript() {
    return (std::filesystem::path(KORVEL_SOURCE_DIR) / "tests" / "support" / "workbooks.py")
        .string();
}

// Runs workbooks.py; its standard output, or ADD_FAILURE and "" on failure.
inline std::string runWorkbooks(const std::string& args) {
    const std::string command =
        shellWord(KORVEL_SYSTEM_PYTHON) + " " + shellWord(workbooksScript()) + " " + args;
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        const int status = ::pclose(p);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            ADD_FAILURE() << "failed: " << command;
            return {};
        }
    } else {
        ADD_FAILURE() << "cannot run: " << command;
    }
    return out;
}

struct ReadCell {
    std::string type;    // openpyxl data type: "s" text, "n" number or empty, ...
    std::string format;  // number format, "@" for text
    std::string value;   // UTF-8
    bool operator==(const ReadCell&) const = default;
};
struct ReadSheet {
    std::string name;
    std::vector<std::vector<ReadCell>> rows;
};

inline std::string fromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

inline std::vector<ReadSheet> parseReadSheets(const std::string& out,
                                              std::vector<ReadSheet> sheets = {}) {
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(start, end - start);
        start = end + 1;
        if (line.rfind("S\t", 0) == 0) {
            sheets.push_back({line.substr(2), {}});
        } else if (line == "R" && !sheets.empty()) {
            sheets.back().rows.emplace_back();
        } else if (line.rfind("C\t", 0) == 0 && !sheets.empty() && !sheets.back().rows.empty()) {
            const size_t a = line.find('\t', 2), b = line.find('\t', a + 1);
            sheets.back().rows.back().push_back({line.substr(2, a - 2),
                                                 line.substr(a + 1, b - a - 1),
                                                 fromHex(line.substr(b + 1))});
        }
    }
    return sheets;
}

// Every sheet of an .xlsx file as openpyxl reads it.
inline std::vector<ReadSheet> readXlsxWithOpenpyxl(const std::filesystem::path& file) {
    return parseReadSheets(runWorkbooks("read " + shellWord(file.string())));
}

// The rows of a GBK CSV file as Python's csv module splits them, each cell as a
// spreadsheet shows it (UTF-8): ="…" yields its text, any other formula reads
// "FORMULA:" and the cell.
inline std::vector<std::vector<ReadCell>> readCsvAsSpreadsheet(const std::filesystem::path& file) {
    const auto sheets = parseReadSheets(runWorkbooks("read-csv " + shellWord(file.string())),
                                        {ReadSheet{"csv", {}}});
    return sheets.front().rows;
}

// A cell for makeWorkbook: text, integer or float, at a 1-based row and column.
struct ListCell {
    int row, column;
    char kind;  // 's', 'i' or 'f'
    std::string value;
};

// Writes an .xlsx (openpyxl) or .xls (xlwt) file holding the cells on its
// first sheet; `laterSheet` cells go to a second sheet when given.
inline void makeWorkbook(const std::filesystem::path& file, const std::vector<ListCell>& cells,
                         const std::vector<ListCell>& laterSheet = {}) {
    const std::filesystem::path cellsFile = file.string() + ".cells";
    {
        std::ofstream out(cellsFile, std::ios::binary);
        auto write = [&](const std::vector<ListCell>& list) {
            for (const ListCell& c : list)
                out << c.row << '\t' << c.column << '\t' << c.kind << '\t' << c.value << '\n';
        };
        write(cells);
        if (!laterSheet.empty()) {
            out << "sheet\tSecond\n";
            write(laterSheet);
        }
    }
    std::string ext = file.extension().string();
    for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    runWorkbooks((ext == ".xls" ? "write-xls " : "write-xlsx ") + shellWord(cellsFile.string()) +
                 " " + shellWord(file.string()));
    std::filesystem::remove(cellsFile);
}

}  // namespace korvel::testsupport
