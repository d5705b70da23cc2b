// Column B of an .xlsx workbook's first worksheet, read straight from the zip
// package (minizip) with a streaming XML reader (expat): the package's
// relationships lead to the workbook, its first sheet and the shared strings.
#include <expat.h>
#include <unzip.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "check/BarcodeList.h"
#include "check/ZipPackage.h"
#include "export/Utf8Path.h"
#include "text/Gbk.h"

namespace korvel::check {
namespace {

// A part that unpacks to more than this is not a list anyone typed; it is
// refused rather than read into memory.
constexpr uint64_t kMaxPartBytes = uint64_t{512} << 20;
constexpr size_t kChunk = 64 * 1024;

std::string_view localName(const char* name) {
    std::string_view n(name);
    const size_t bar = n.rfind('|');  // the namespace separator given to expat
    return bar == std::string_view::npos ? n : n.substr(bar + 1);
}

// An attribute by local name; `qualified` asks for one in some namespace.
const char* attribute(const char** attrs, std::string_view local, bool qualified = false) {
    for (size_t i = 0; attrs[i]; i += 2) {
        std::string_view n(attrs[i]);
        const bool hasNs = n.find('|') != std::string_view::npos;
        if (hasNs == qualified && localName(attrs[i]) == local) return attrs[i + 1];
    }
    return nullptr;
}

// Streams XML through callbacks on local element names.
class XmlReader {
public:
    std::function<void(std::string_view, const char**)> onStart;
    std::function<void(std::string_view)> onEnd;
    std::function<void(std::string_view)> onText;

    XmlReader() : parser_(XML_ParserCreateNS(nullptr, '|')) {
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(
            parser_,
            [](void* self, const XML_Char* name, const XML_Char** attrs) {
                auto* r = static_cast<XmlReader*>(self);
                if (r->onStart) r->onStart(localName(name), attrs);
            },
            [](void* self, const XML_Char* name) {
                auto* r = static_cast<XmlReader*>(self);
                if (r->onEnd) r->onEnd(localName(name));
            });
        XML_SetCharacterDataHandler(parser_, [](void* self, const XML_Char* s, int len) {
            auto* r = static_cast<XmlReader*>(self);
            if (r->onText) r->onText(std::string_view(s, static_cast<size_t>(len)));
        });
    }
    ~XmlReader() { XML_ParserFree(parser_); }
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;

    bool feed(const char* data, size_t size, bool last) {
        if (XML_Parse(parser_, data, static_cast<int>(size), last) == XML_STATUS_OK) return true;
        error_ = XML_ErrorString(XML_GetErrorCode(parser_));
        return false;
    }
    const std::string& error() const { return error_; }

private:
    XML_Parser parser_;
    std::string error_;
};

class Package {
public:
    explicit Package(const std::filesystem::path& file) : zip_(openZipPackage(file)) {}
    ~Package() {
        if (zip_) unzClose(zip_);
    }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;
    bool isOpen() const { return zip_ != nullptr; }
    bool has(const std::string& part) { return unzLocateFile(zip_, part.c_str(), 2) == UNZ_OK; }

    // Parses one part (part names ignore case); an error text, or empty.
    std::string parse(const std::string& part, XmlReader& xml) {
        if (unzLocateFile(zip_, part.c_str(), 2) != UNZ_OK) return part + " is missing";
        if (unzOpenCurrentFile(zip_) != UNZ_OK) return part + " cannot be unpacked";
        std::string error;
        uint64_t total = 0;
        char buf[kChunk];
        for (;;) {
            const int n = unzReadCurrentFile(zip_, buf, sizeof buf);
            if (n < 0) {
                error = part + " cannot be unpacked";
                break;
            }
            total += static_cast<uint64_t>(n);
            if (total > kMaxPartBytes) {
                error = part + " is too large";
                break;
            }
            if (!xml.feed(buf, static_cast<size_t>(n), n == 0)) {
                error = part + ": " + xml.error();
                break;
            }
            if (n == 0) break;
        }
        // A damaged part shows here as a checksum error.
        if (unzCloseCurrentFile(zip_) != UNZ_OK && error.empty()) error = part + " is damaged";
        return error;
    }

private:
    unzFile zip_;
};

struct Relationship {
    std::string id, type, target;
};

// "a/b/../c/./d" -> "a/c/d"; a target from the package root starts with "/".
std::string resolvePart(const std::string& fromFolder, const std::string& target) {
    std::string joined = !target.empty() && target[0] == '/' ? target.substr(1)
                         : fromFolder.empty()                ? target
                                                             : fromFolder + "/" + target;
    std::vector<std::string> segments;
    size_t start = 0;
    while (start <= joined.size()) {
        size_t end = joined.find('/', start);
        if (end == std::string::npos) end = joined.size();
        const std::string segment = joined.substr(start, end - start);
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::string out;
    for (const auto& s : segments) out += (out.empty() ? "" : "/") + s;
    return out;
}

std::string folderOf(const std::string& part) {
    const size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash);
}

std::string relsOf(const std::string& part) {
    const size_t slash = part.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : part.substr(0, slash + 1);
    return folder + "_rels/" + part.substr(slash == std::string::npos ? 0 : slash + 1) + ".rels";
}

std::vector<Relationship> readRelationships(Package& zip, const std::string& part) {
    std::vector<Relationship> out;
    if (!zip.has(part)) return out;
    XmlReader xml;
    xml.onStart = [&](std::string_view name, const char** attrs) {
        if (name != "Relationship") return;
        const char* id = attribute(attrs, "Id");
        const char* type = attribute(attrs, "Type");
        const char* target = attribute(attrs, "Target");
        if (id && type && target) out.push_back({id, type, target});
    };
    if (!zip.parse(part, xml).empty()) out.clear();
    return out;
}

bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

std::optional<uint32_t> readNumber(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    uint32_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// "B12" -> column 2 (A is 1); 0 when the reference has no column letters.
uint32_t columnOf(std::string_view ref) {
    uint32_t column = 0;
    for (size_t i = 0; i < ref.size() && i < 4; ++i) {
        const char c = ref[i];
        if (c >= 'A' && c <= 'Z')
            column = column * 26 + static_cast<uint32_t>(c - 'A' + 1);
        else if (c >= 'a' && c <= 'z')
            column = column * 26 + static_cast<uint32_t>(c - 'a' + 1);
        else
            break;
    }
    return column;
}

// The text of each <si>: its <t> pieces joined, phonetic runs (<rPh>) left out.
std::string readSharedStrings(Package& zip, const std::string& part,
                              std::vector<std::string>& strings) {
    XmlReader xml;
    int phonetic = 0;
    bool inItem = false, inText = false;
    xml.onStart = [&](std::string_view name, const char**) {
        if (name == "si") {
            inItem = true;
            strings.emplace_back();
        } else if (name == "rPh") {
            ++phonetic;
        } else if (name == "t") {
            inText = inItem && phonetic == 0;
        }
    };
    xml.onEnd = [&](std::string_view name) {
        if (name == "si") inItem = false;
        if (name == "rPh") --phonetic;
        if (name == "t") inText = false;
    };
    xml.onText = [&](std::string_view s) {
        if (inText) strings.back() += s;
    };
    return zip.parse(part, xml);
}

struct SheetCell {
    uint32_t row;
    std::string value;  // UTF-8
};

std::string readColumnB(Package& zip, const std::string& part,
                        const std::vector<std::string>& shared, std::vector<SheetCell>& cells) {
    XmlReader xml;
    uint32_t row = 0, column = 0;
    bool wanted = false, inValue = false, inInline = false, inText = false;
    int phonetic = 0;
    std::string type, value, inlineText;
    xml.onStart = [&](std::string_view name, const char** attrs) {
        if (name == "row") {
            const char* r = attribute(attrs, "r");
            const std::optional<uint32_t> n = r ? readNumber(r) : std::nullopt;
            row = n ? *n : row + 1;
            column = 0;
        } else if (name == "c") {
            const char* r = attribute(attrs, "r");
            const uint32_t c = r ? columnOf(r) : 0;
            column = c ? c : column + 1;
            const char* t = attribute(attrs, "t");
            type = t ? t : "n";
            wanted = column == 2 && row >= 2;
            value.clear();
            inlineText.clear();
        } else if (name == "v") {
            inValue = wanted;
        } else if (name == "is") {
            inInline = wanted;
        } else if (name == "rPh") {
            ++phonetic;
        } else if (name == "t") {
            inText = inInline && phonetic == 0;
        }
    };
    xml.onEnd = [&](std::string_view name) {
        if (name == "v") {
            inValue = false;
        } else if (name == "is") {
            inInline = false;
        } else if (name == "rPh") {
            --phonetic;
        } else if (name == "t") {
            inText = false;
        } else if (name == "c" && wanted) {
            wanted = false;
            std::string text;
            if (type == "s") {
                const std::optional<uint32_t> i = readNumber(value);
                if (i && *i < shared.size()) text = shared[*i];
            } else if (type == "inlineStr") {
                text = inlineText;
            } else if (type == "b") {
                text = value == "1" ? "TRUE" : value == "0" ? "FALSE" : value;
            } else if (type == "str" || type == "e" || type == "d") {
                text = value;
            } else {
                text = plainDecimal(std::string_view(value));
            }
            if (!text.empty()) cells.push_back({row, std::move(text)});
        }
    };
    xml.onText = [&](std::string_view s) {
        if (inValue) value += s;
        if (inText) inlineText += s;
    };
    return zip.parse(part, xml);
}

}  // namespace

BarcodeList readXlsxList(const std::filesystem::path& file) {
    BarcodeList list;
    const std::string unreadable =
        "cannot read " + exporting::utf8Of(file) + " as an .xlsx workbook";
    Package zip(file);
    if (!zip.isOpen()) {
        list.error = unreadable + ": not a zip package";
        return list;
    }
    // Package -> workbook -> its first sheet and its shared strings. Files that
    // leave out the relationships get the usual part names.
    std::string workbook = "xl/workbook.xml";
    for (const auto& rel : readRelationships(zip, "_rels/.rels"))
        if (endsWith(rel.type, "/officeDocument")) workbook = resolvePart("", rel.target);

    std::string firstSheetId;
    XmlReader xml;
    xml.onStart = [&](std::string_view name, const char** attrs) {
        if (name != "sheet" || !firstSheetId.empty()) return;
        if (const char* id = attribute(attrs, "id", true)) firstSheetId = id;
    };
    if (std::string error = zip.parse(workbook, xml); !error.empty()) {
        list.error = unreadable + ": " + error;
        return list;
    }
    std::string sheet, sharedStrings;
    for (const auto& rel : readRelationships(zip, relsOf(workbook))) {
        if (rel.id == firstSheetId) sheet = resolvePart(folderOf(workbook), rel.target);
        if (endsWith(rel.type, "/sharedStrings"))
            sharedStrings = resolvePart(folderOf(workbook), rel.target);
    }
    if (sheet.empty()) sheet = resolvePart(folderOf(workbook), "worksheets/sheet1.xml");
    if (sharedStrings.empty()) {
        const std::string usual = resolvePart(folderOf(workbook), "sharedStrings.xml");
        if (zip.has(usual)) sharedStrings = usual;
    }

    std::vector<std::string> shared;
    if (!sharedStrings.empty()) {
        if (std::string error = readSharedStrings(zip, sharedStrings, shared); !error.empty()) {
            list.error = unreadable + ": " + error;
            return list;
        }
    }
    std::vector<SheetCell> cells;
    if (std::string error = readColumnB(zip, sheet, shared, cells); !error.empty()) {
        list.error = unreadable + ": " + error;
        return list;
    }
    std::stable_sort(cells.begin(), cells.end(),
                     [](const SheetCell& a, const SheetCell& b) { return a.row < b.row; });
    for (const SheetCell& c : cells) list.barcodes.push_back(text::utf8ToGbk(c.value));
    list.ok = true;
    return list;
}

}  // namespace korvel::check
