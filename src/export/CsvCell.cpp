#include "export/CsvCell.h"

namespace korvel::exporting {
namespace {

// None of these bytes can be the second byte of a GBK character, so a
// byte-wise look finds only the characters themselves.
bool needsQuotes(std::string_view s) {
    return s.find_first_of("\",\r\n") != std::string_view::npos;
}

bool looksLikeFormula(std::string_view s) {
    return !s.empty() && (s[0] == '=' || s[0] == '+' || s[0] == '-' || s[0] == '@');
}

void appendDoublingQuotes(std::string& out, std::string_view s, int times) {
    for (char c : s) {
        out += c;
        if (c == '"')
            for (int i = 1; i < times; ++i) out += '"';
    }
}

}  // namespace

void appendTextFormulaCell(std::string& out, std::string_view gbk) {
    if (!needsQuotes(gbk)) {
        out += "=\"";
        appendDoublingQuotes(out, gbk, 2);
        out += '"';
        return;
    }
    // The formula ="…" (quotes doubled once) inside a quoted field (doubled again).
    out += "\"=\"\"";
    appendDoublingQuotes(out, gbk, 4);
    out += "\"\"\"";
}

void appendPlainCell(std::string& out, std::string_view gbk) {
    if (looksLikeFormula(gbk)) {
        appendTextFormulaCell(out, gbk);
    } else if (needsQuotes(gbk)) {
        out += '"';
        appendDoublingQuotes(out, gbk, 2);
        out += '"';
    } else {
        out += gbk;
    }
}

}  // namespace korvel::exporting
