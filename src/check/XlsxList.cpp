// Column B of an .xlsx workbook's first worksheet, read straight from the zip
// package (minizip) with a streaming XML reader (expat): the package's
// relationships lead to the workbook, its first sheet and the shared strings.
//
// The work is bounded by what a list can hold, not by the bytes of the file:
// column B from row 2 to kMaxListRows, each barcode at most kMaxBarcodeBytes.
// The sheet is read first, its cells keeping the index of a shared string;
// then only the shared strings those cells name are kept, and the shared
// strings are read no further than the last one named.
#include <expat.h>
#include <unzip.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "check/BarcodeList.h"
#include "check/ListLimits.h"
#include "check/ZipPackage.h"
#include "export/Utf8Path.h"
#include "text/Gbk.h"

namespace korvel::check {
namespace {

constexpr size_t kChunk = 64 * 1024;
// More relationships than any workbook has; the rest are ignored.
constexpr size_t kMaxRelationships = 4096;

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
        if (stopped_) return false;
        error_ = XML_ErrorString(XML_GetErrorCode(parser_));
        return false;
    }
    // Ends the parse from inside a callback: with `why` as the entry's error,
    // or, with none, as an entry read far enough.
    void stop(std::string why = {}) {
        if (stopped_) return;
        stopped_ = true;
        error_ = std::move(why);
        XML_StopParser(parser_, XML_FALSE);
    }
    bool stopped() const { return stopped_; }
    const std::string& error() const { return error_; }

private:
    XML_Parser parser_;
    std::string error_;
    bool stopped_ = false;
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
    bool has(const std::string& entry) { return unzLocateFile(zip_, entry.c_str(), 2) == UNZ_OK; }

    // Parses one entry (entry names ignore case) with a reader that has
    // feed(), error() and stopped(); an error text, or empty.
    template <typename Reader>
    std::string parse(const std::string& entry, Reader& xml) {
        if (unzLocateFile(zip_, entry.c_str(), 2) != UNZ_OK) return entry + " is missing";
        if (unzOpenCurrentFile(zip_) != UNZ_OK) return entry + " cannot be unpacked";
        std::string error;
        char buf[kChunk];
        for (;;) {
            const int n = unzReadCurrentFile(zip_, buf, sizeof buf);
            if (n < 0) {
                error = entry + " cannot be unpacked";
                break;
            }
            if (!xml.feed(buf, static_cast<size_t>(n), n == 0)) {
                // A stop with no reason read what was needed.
                if (!xml.stopped() || !xml.error().empty()) error = xml.error();
                if (!xml.stopped()) error = entry + ": " + error;
                break;
            }
            if (n == 0) break;
        }
        // A damaged entry shows here as a checksum error (not when left unread).
        if (unzCloseCurrentFile(zip_) != UNZ_OK && error.empty() && !xml.stopped())
            error = entry + " is damaged";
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

std::string folderOf(const std::string& entry) {
    const size_t slash = entry.rfind('/');
    return slash == std::string::npos ? std::string() : entry.substr(0, slash);
}

std::string relsOf(const std::string& entry) {
    const size_t slash = entry.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : entry.substr(0, slash + 1);
    return folder + "_rels/" + entry.substr(slash == std::string::npos ? 0 : slash + 1) + ".rels";
}

std::vector<Relationship> readRelationships(Package& zip, const std::string& entry) {
    std::vector<Relationship> out;
    if (!zip.has(entry)) return out;
    XmlReader xml;
    xml.onStart = [&](std::string_view name, const char** attrs) {
        if (name != "Relationship") return;
        const char* id = attribute(attrs, "Id");
        const char* type = attribute(attrs, "Type");
        const char* target = attribute(attrs, "Target");
        if (id && type && target && out.size() < kMaxRelationships)
            out.push_back({id, type, target});
    };
    if (!zip.parse(entry, xml).empty()) out.clear();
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

// Text gathered from a cell's pieces, refused beyond a barcode's length.
bool appendBounded(std::string& to, std::string_view piece) {
    if (to.size() + piece.size() > kMaxBarcodeBytes) return false;
    to += piece;
    return true;
}

// The shared strings the list's cells name (`wanted`: index -> text, filled
// here): each <si>'s <t> pieces joined, phonetic runs (<rPh>) left out. Items
// no cell names are only counted, and the entry is read no further than the
// last item named. A table can hold a hundred million items in a small file,
// so this reader is lean: expat without namespaces and plain callbacks.
class SharedStringsReader {
public:
    SharedStringsReader(std::unordered_map<uint32_t, std::string>& wanted, uint32_t last)
        : parser_(XML_ParserCreate(nullptr)), wanted_(wanted), last_(last) {
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, &SharedStringsReader::start, &SharedStringsReader::end);
    }
    ~SharedStringsReader() { XML_ParserFree(parser_); }
    SharedStringsReader(const SharedStringsReader&) = delete;
    SharedStringsReader& operator=(const SharedStringsReader&) = delete;

    bool feed(const char* data, size_t size, bool last) {
        if (XML_Parse(parser_, data, static_cast<int>(size), last) == XML_STATUS_OK) return true;
        if (!stopped_) error_ = XML_ErrorString(XML_GetErrorCode(parser_));
        return false;
    }
    bool stopped() const { return stopped_; }
    const std::string& error() const { return error_; }

private:
    // "si" or "x:si" alike.
    static std::string_view local(const char* name) {
        const char* colon = std::strrchr(name, ':');
        return colon ? colon + 1 : name;
    }
    void stop(std::string why) {
        stopped_ = true;
        error_ = std::move(why);
        XML_StopParser(parser_, XML_FALSE);
    }
    static void start(void* self, const char* name, const char**) {
        auto& r = *static_cast<SharedStringsReader*>(self);
        const std::string_view n = local(name);
        if (n == "si") {
            if (r.index_ > r.last_) return r.stop({});
            const auto found = r.wanted_.find(r.index_++);
            r.item_ = found == r.wanted_.end() ? nullptr : &found->second;
            r.phonetic_ = 0;
        } else if (r.item_ && n == "rPh") {
            ++r.phonetic_;
        } else if (r.item_ && n == "t" && r.phonetic_ == 0) {
            XML_SetCharacterDataHandler(r.parser_, &SharedStringsReader::text);
        }
    }
    static void end(void* self, const char* name) {
        auto& r = *static_cast<SharedStringsReader*>(self);
        const std::string_view n = local(name);
        if (n == "si") r.item_ = nullptr;
        if (n == "rPh") --r.phonetic_;
        if (n == "t") XML_SetCharacterDataHandler(r.parser_, nullptr);
    }
    static void text(void* self, const char* s, int len) {
        auto& r = *static_cast<SharedStringsReader*>(self);
        // A damaged entry can end its item (or open another) inside a <t>: the
        // text then belongs to no wanted item.
        if (!r.item_) return;
        if (!appendBounded(*r.item_, std::string_view(s, static_cast<size_t>(len))))
            r.stop(barcodeTooLong());
    }

    XML_Parser parser_;
    std::unordered_map<uint32_t, std::string>& wanted_;
    uint32_t last_;
    uint32_t index_ = 0;           // of the next <si>
    std::string* item_ = nullptr;  // the text of a wanted item being read
    int phonetic_ = 0;
    bool stopped_ = false;
    std::string error_;
};

std::string readSharedStrings(Package& zip, const std::string& entry,
                              std::unordered_map<uint32_t, std::string>& wanted, uint32_t last) {
    SharedStringsReader xml(wanted, last);
    return zip.parse(entry, xml);
}

struct SheetCell {
    uint32_t row;
    std::string value;                 // UTF-8, when not a shared string
    std::optional<uint32_t> shared{};  // the index of its shared string
};

std::string readColumnB(Package& zip, const std::string& entry, std::vector<SheetCell>& cells) {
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
            if (wanted && row > kMaxListRows) return xml.stop(tooManyRows());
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
            SheetCell cell{row, {}};
            if (type == "s") {
                cell.shared = readNumber(value);
                if (!cell.shared) return;
            } else if (type == "inlineStr") {
                cell.value = std::move(inlineText);
            } else if (type == "b") {
                cell.value = value == "1" ? "TRUE" : value == "0" ? "FALSE" : value;
            } else if (type == "str" || type == "e" || type == "d") {
                cell.value = value;
            } else {
                cell.value = plainDecimal(std::string_view(value));
            }
            if (!cell.shared && cell.value.empty()) return;
            // Rows may repeat; the list still holds no more than a sheet's rows.
            if (cells.size() == kMaxListRows) return xml.stop(tooManyRows());
            cells.push_back(std::move(cell));
        }
    };
    xml.onText = [&](std::string_view s) {
        if ((inValue && !appendBounded(value, s)) || (inText && !appendBounded(inlineText, s)))
            xml.stop(barcodeTooLong());
    };
    return zip.parse(entry, xml);
}

}  // namespace

BarcodeList readXlsxList(const std::filesystem::path& file) {
    BarcodeList list;
    const std::string cannotRead =
        "cannot read " + exporting::utf8Of(file) + " as an .xlsx workbook: ";
    // A list beyond what a list can hold says only that.
    const auto unreadable = [&cannotRead](const std::string& error) {
        return isListRefusal(error) ? error : cannotRead + error;
    };
    Package zip(file);
    if (!zip.isOpen()) {
        list.error = unreadable("not a zip package");
        return list;
    }
    // Package -> workbook -> its first sheet and its shared strings. Files that
    // leave out the relationships get the usual entry names.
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
        list.error = unreadable(error);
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

    std::vector<SheetCell> cells;
    if (std::string error = readColumnB(zip, sheet, cells); !error.empty()) {
        list.error = unreadable(error);
        return list;
    }
    // Each named shared string kept once, however many cells name it.
    std::unordered_map<uint32_t, std::string> shared;
    uint32_t last = 0;
    for (const SheetCell& c : cells) {
        if (!c.shared) continue;
        shared.try_emplace(*c.shared);
        last = std::max(last, *c.shared);
    }
    if (!shared.empty() && !sharedStrings.empty()) {
        if (std::string error = readSharedStrings(zip, sharedStrings, shared, last);
            !error.empty()) {
            list.error = unreadable(error);
            return list;
        }
    }
    std::stable_sort(cells.begin(), cells.end(),
                     [](const SheetCell& a, const SheetCell& b) { return a.row < b.row; });
    list.barcodes.reserve(cells.size());
    for (const SheetCell& c : cells) {
        const std::string& value = c.shared ? shared[*c.shared] : c.value;
        if (!value.empty()) list.barcodes.push_back(text::utf8ToGbk(value));
    }
    list.ok = true;
    return list;
}

}  // namespace korvel::check
