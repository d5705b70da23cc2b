#include "check/BarcodeList.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <system_error>

#include "check/IsolatedRead.h"
#include "check/ListLimits.h"
#include "export/Utf8Path.h"

namespace korvel::check {

ListKind listKindOf(const std::filesystem::path& file) {
    std::string ext = exporting::utf8Of(file.extension());
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".xls") return ListKind::Xls;
    if (ext == ".xlsx") return ListKind::Xlsx;
    return ListKind::Other;
}

BarcodeList readBarcodeList(const std::filesystem::path& file) {
    BarcodeList list;
    const ListKind kind = listKindOf(file);
    if (kind == ListKind::Other) {
        list.error = exporting::utf8Of(file) + " is not an .xls or .xlsx workbook";
        return list;
    }
    // A FIFO or a device under a workbook's name would never end a read.
    std::error_code ec;
    const std::filesystem::file_type type = std::filesystem::status(file, ec).type();
    if (type != std::filesystem::file_type::regular) {
        list.error = type == std::filesystem::file_type::not_found ||
                             type == std::filesystem::file_type::none
                         ? "cannot read " + exporting::utf8Of(file) + ": " + ec.message()
                         : notAFile();
        return list;
    }
    return readIsolated(kind == ListKind::Xls ? "xls" : "xlsx", file);
}

std::string joinForPaste(const std::vector<std::string>& barcodes) {
    std::string out;
    for (size_t i = 0; i < barcodes.size(); ++i) {
        if (i) out += "\r\n";
        out += barcodes[i];
    }
    return out;
}

std::string plainDecimal(double value) {
    if (value == 0) return "0";  // also -0
    // The shortest digits that give the same number back, in fixed notation;
    // the widest (the largest and the smallest doubles) need some 330 places.
    char buf[512];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (ec != std::errc()) return {};
    return std::string(buf, end);
}

std::string plainDecimal(std::string_view stored) {
    const size_t digitsFrom = !stored.empty() && stored[0] == '-' ? 1 : 0;
    const std::string_view body = stored.substr(digitsFrom);
    const size_t point = body.find('.');
    const auto allDigits = [](std::string_view s) {
        return !s.empty() && std::all_of(s.begin(), s.end(),
                                         [](unsigned char c) { return std::isdigit(c) != 0; });
    };
    // Plain decimals keep every digit (a 20-digit integer is exact only as text).
    if (allDigits(body.substr(0, point)) &&
        (point == std::string_view::npos || allDigits(body.substr(point + 1)))) {
        std::string_view trimmed = stored;
        if (point != std::string_view::npos) {
            while (trimmed.back() == '0') trimmed.remove_suffix(1);
            if (trimmed.back() == '.') trimmed.remove_suffix(1);
        }
        const bool zero = trimmed.find_first_not_of("-0") == std::string_view::npos;
        return zero ? "0" : std::string(trimmed);
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(stored.data(), stored.data() + stored.size(), value);
    if (ec != std::errc() || end != stored.data() + stored.size()) return std::string(stored);
    return plainDecimal(value);
}

}  // namespace korvel::check
