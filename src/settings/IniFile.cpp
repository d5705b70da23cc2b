#include "settings/IniFile.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

#include "settings/FileReplace.h"
#include "text/AsciiCase.h"
#include "text/HalfWidth.h"

namespace korvel::settings {
namespace fs = std::filesystem;

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// One line of the file: [start, contentEnd) is its text without the line end,
// [contentEnd, end) the line end itself (CR LF, LF or nothing on the last line).
struct Line {
    std::size_t start = 0;
    std::size_t contentEnd = 0;
    std::size_t end = 0;
};

std::vector<Line> splitLines(std::string_view content) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < content.size()) {
        const std::size_t nl = content.find('\n', pos);
        Line line;
        line.start = pos;
        if (nl == std::string_view::npos) {
            line.contentEnd = line.end = content.size();
        } else {
            line.end = nl + 1;
            line.contentEnd = (nl > pos && content[nl - 1] == '\r') ? nl - 1 : nl;
        }
        lines.push_back(line);
        pos = line.end;
    }
    return lines;
}

std::string_view textOf(std::string_view content, const Line& line) {
    return content.substr(line.start, line.contentEnd - line.start);
}

// The name of a section header line ("[name]", surrounding white space allowed).
std::optional<std::string_view> sectionName(std::string_view text) {
    text = trim(text);
    if (text.empty() || text.front() != '[') return std::nullopt;
    const std::size_t close = text.rfind(']');
    if (close == std::string_view::npos || close == 0) return std::nullopt;
    return trim(text.substr(1, close - 1));
}

struct KeyLine {
    std::string_view name;
    std::string_view value;
    std::size_t nameOffset = 0;  // offset of the name within the line
};

// A "name=value" line; comment lines (";") are not keys.
std::optional<KeyLine> keyLine(std::string_view text) {
    std::size_t lead = 0;
    while (lead < text.size() && isBlank(text[lead])) ++lead;
    const std::string_view body = text.substr(lead);
    if (body.empty() || body.front() == ';') return std::nullopt;
    const std::size_t eq = body.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return KeyLine{trim(body.substr(0, eq)), trim(body.substr(eq + 1)), lead};
}

// Where a section sits in the file: its header line and the line after its last.
struct SectionSpan {
    std::size_t header = 0;
    std::size_t endLine = 0;
};

std::optional<SectionSpan> findSection(std::string_view content, const std::vector<Line>& lines,
                                       std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = sectionName(textOf(content, lines[i]));
        if (!name || !text::equalsIgnoringAsciiCase(*name, section)) continue;
        std::size_t j = i + 1;
        while (j < lines.size() && !sectionName(textOf(content, lines[j]))) ++j;
        return SectionSpan{i, j};
    }
    return std::nullopt;
}

std::optional<std::size_t> findKey(std::string_view content, const std::vector<Line>& lines,
                                   const SectionSpan& span, std::string_view key) {
    for (std::size_t i = span.header + 1; i < span.endLine; ++i) {
        const auto k = keyLine(textOf(content, lines[i]));
        if (k && text::equalsIgnoringAsciiCase(k->name, key)) return i;
    }
    return std::nullopt;
}

enum class ReadResult { ok, missing, failed };

ReadResult readWholeFile(const fs::path& file, std::string& out) {
    std::error_code ec;
    const auto status = fs::status(file, ec);
    if (ec || !fs::exists(status)) return ReadResult::missing;
    if (!fs::is_regular_file(status)) return ReadResult::failed;
    std::ifstream in(file, std::ios::binary);
    if (!in) return ReadResult::failed;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return in.bad() ? ReadResult::failed : ReadResult::ok;
}

// A closing bracket as a character of its own, not the second byte of a GBK character.
bool hasClosingBracket(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (text::isLeadByte(static_cast<unsigned char>(s[i]))) {
            ++i;
        } else if (s[i] == ']') {
            return true;
        }
    }
    return false;
}

bool hasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos ||
           s.find('\0') != std::string_view::npos;
}

}  // namespace

std::string readIniString(const fs::path& file, std::string_view section, std::string_view key,
                          std::string_view defaultValue) {
    std::string_view fallback = defaultValue;
    while (!fallback.empty() && (fallback.back() == ' ' || fallback.back() == '\t')) {
        fallback.remove_suffix(1);
    }
    std::string content;
    if (readWholeFile(file, content) != ReadResult::ok) return std::string(fallback);
    const auto lines = splitLines(content);
    const auto span = findSection(content, lines, section);
    if (!span) return std::string(fallback);
    const auto index = findKey(content, lines, *span, key);
    if (!index) return std::string(fallback);

    std::string_view value = keyLine(textOf(content, lines[*index]))->value;
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    if (value.size() > kIniValueLimit) value = value.substr(0, kIniValueLimit);
    return std::string(value);
}

bool writeIniString(const fs::path& file, std::string_view section, std::string_view key,
                    std::string_view value) {
    const std::string_view keyName = trim(key);
    const std::string_view sectionText = trim(section);
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value)) return false;
    if (keyName.empty() || keyName.find('=') != std::string_view::npos || keyName.front() == '[' ||
        keyName.front() == ';') {
        return false;
    }
    if (hasClosingBracket(sectionText)) return false;

    // Write through a symbolic link to its target rather than replacing the link.
    std::error_code ec;
    fs::path target = file;
    if (fs::is_symlink(file, ec)) {
        target = fs::weakly_canonical(file, ec);
        if (ec) return false;
    }

    std::string content;
    std::optional<FileMode> mode;
    switch (readWholeFile(target, content)) {
        case ReadResult::failed:
            return false;  // never replace a file we could not read
        case ReadResult::ok:
            mode = writableFileMode(target);
            if (!mode) return false;
            break;
        case ReadResult::missing:
            break;
    }

    const std::string eol =
        (content.find("\r\n") != std::string::npos || content.find('\n') == std::string::npos)
            ? "\r\n"
            : "\n";
    const std::string entry = std::string(keyName) + "=" + std::string(value);
    const auto lines = splitLines(content);
    std::string updated;

    if (const auto span = findSection(content, lines, section)) {
        if (const auto index = findKey(content, lines, *span, key)) {
            const Line& line = lines[*index];
            const std::size_t from = line.start + keyLine(textOf(content, line))->nameOffset;
            updated = content.substr(0, from) + entry + content.substr(line.contentEnd);
        } else {
            // After the section's last non-blank line, so that blank lines stay between sections.
            std::size_t last = span->header;
            for (std::size_t i = span->header + 1; i < span->endLine; ++i) {
                if (!trim(textOf(content, lines[i])).empty()) last = i;
            }
            const Line& line = lines[last];
            const std::string_view ownEnd =
                std::string_view(content).substr(line.contentEnd, line.end - line.contentEnd);
            updated = content.substr(0, line.end) + (ownEnd.empty() ? eol : "") + entry + eol +
                      content.substr(line.end);
        }
    } else {
        updated = content;
        if (!updated.empty() && updated.back() != '\n') updated += eol;
        updated += "[" + std::string(sectionText) + "]" + eol + entry + eol;
    }
    return replaceFile(target, updated, mode);
}

}  // namespace korvel::settings
