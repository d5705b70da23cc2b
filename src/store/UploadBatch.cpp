#include "store/UploadBatch.h"

#include <algorithm>
#include <cctype>

namespace korvel::store {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool isWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

constexpr const char* kColumnNames[5] = {"Date", "time", "user", "tiaoma", "beizhu"};
constexpr bool kColumnNotNull[5] = {false, false, true, true, true};

// A recursive-descent reader over the batch text from a position. Any text
// that is not exactly lists of five literals is refused, so nothing in a
// batch can act as SQL. Values are views into the text, never copies.
class Scanner {
public:
    Scanner(std::string_view text, size_t pos) : s_(text), pos_(pos) {}

    size_t pos() const { return pos_; }
    const std::string& error() const { return error_; }
    bool atEnd() const { return pos_ >= s_.size(); }
    void skipSpace() {
        while (!atEnd() && isSpace(s_[pos_])) ++pos_;
    }

    bool readList(UploadLiteralRow& row, size_t number) {
        if (atEnd() || s_[pos_] != '(') {
            error_ = unexpected("'(' opening a value list");
            return false;
        }
        ++pos_;
        size_t count = 0;
        for (;;) {
            skipSpace();
            UploadLiteral value;
            if (!readLiteral(value)) return false;
            if (count < row.size()) row[count] = value;
            ++count;
            skipSpace();
            if (atEnd()) {
                error_ = unexpected("')' closing a value list");
                return false;
            }
            if (s_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (s_[pos_] == ')') {
                ++pos_;
                break;
            }
            error_ = unexpected("',' or ')' after a value");
            return false;
        }
        if (count != row.size()) {
            error_ = "malformed upload batch: record " + std::to_string(number) + " holds " +
                     std::to_string(count) + " values instead of 5";
            return false;
        }
        // Refused here rather than by the insert, so that a bad record late
        // in a batch costs no rows stored and undone.
        for (size_t c = 0; c < row.size(); ++c) {
            if (kColumnNotNull[c] && row[c].kind == UploadValue::Kind::Null) {
                error_ = "record " + std::to_string(number) + ": the column " + kColumnNames[c] +
                         " cannot be NULL";
                return false;
            }
        }
        return true;
    }

    // After a list: the end of the text, or a comma before the next list
    // (`more`).
    bool readSeparator(bool& more) {
        skipSpace();
        more = false;
        if (atEnd()) return true;
        if (s_[pos_] != ',') {
            error_ = unexpected("',' between value lists");
            return false;
        }
        ++pos_;
        skipSpace();
        more = true;
        return true;
    }

private:
    std::string unexpected(const char* expected) const {
        std::string where =
            atEnd() ? std::string("the end of the text") : "byte " + std::to_string(pos_ + 1);
        return std::string("malformed upload batch: expected ") + expected + " at " + where;
    }

    bool readLiteral(UploadLiteral& value) {
        if (atEnd()) {
            error_ = unexpected("a value");
            return false;
        }
        const char c = s_[pos_];
        if (c == '\'') return readString(value);
        if (isDigit(c) || c == '.' || c == '+' || c == '-') return readNumber(value);
        if (s_.size() - pos_ >= 4) {
            bool isNull = true;
            for (size_t i = 0; i < 4; ++i)
                isNull =
                    isNull && std::toupper(static_cast<unsigned char>(s_[pos_ + i])) == "NULL"[i];
            const bool endsHere = pos_ + 4 >= s_.size() || !isWordChar(s_[pos_ + 4]);
            if (isNull && endsHere) {
                pos_ += 4;
                value.kind = UploadValue::Kind::Null;
                value.text = {};
                return true;
            }
        }
        error_ = unexpected("a quoted text, a number or NULL");
        return false;
    }

    // '...' with '' standing for one apostrophe. A GBK trail byte is never
    // 0x27, so scanning bytes is safe.
    bool readString(UploadLiteral& value) {
        const size_t start = pos_;
        ++pos_;
        for (;;) {
            const size_t quote = s_.find('\'', pos_);
            if (quote == std::string_view::npos) {
                pos_ = start;
                error_ = "malformed upload batch: unterminated text starting at byte " +
                         std::to_string(start + 1);
                return false;
            }
            pos_ = quote + 1;
            if (!atEnd() && s_[pos_] == '\'') {
                ++pos_;
                continue;
            }
            break;
        }
        value.kind = UploadValue::Kind::Text;
        value.text = s_.substr(start + 1, pos_ - start - 2);
        return true;
    }

    // [+-] digits [. digits] [e [+-] digits], or [+-] 0x hexdigits.
    bool readNumber(UploadLiteral& value) {
        const size_t start = pos_;
        const bool negative = s_[pos_] == '-';
        if (s_[pos_] == '+' || s_[pos_] == '-') ++pos_;
        bool real = false;
        size_t digits = 0;
        bool hexTooLarge = false;
        if (pos_ + 1 < s_.size() && s_[pos_] == '0' &&
            (s_[pos_ + 1] == 'x' || s_[pos_ + 1] == 'X')) {
            pos_ += 2;
            const size_t first = pos_;
            while (!atEnd() && isHexDigit(s_[pos_])) ++pos_, ++digits;
            // As SQLite: more than 64 bits, or the negation of the smallest
            // 64-bit number, is refused rather than stored as something else.
            std::string_view hex = s_.substr(first, pos_ - first);
            hex.remove_prefix(std::min(hex.find_first_not_of('0'), hex.size()));
            hexTooLarge = hex.size() > 16 || (negative && hex == "8000000000000000");
        } else {
            while (!atEnd() && isDigit(s_[pos_])) ++pos_, ++digits;
            if (!atEnd() && s_[pos_] == '.') {
                real = true;
                ++pos_;
                while (!atEnd() && isDigit(s_[pos_])) ++pos_, ++digits;
            }
            if (digits > 0 && !atEnd() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
                real = true;
                ++pos_;
                if (!atEnd() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
                size_t expDigits = 0;
                while (!atEnd() && isDigit(s_[pos_])) ++pos_, ++expDigits;
                if (expDigits == 0) digits = 0;
            }
        }
        if (digits == 0 || (!atEnd() && isWordChar(s_[pos_]))) {
            pos_ = start;
            error_ = unexpected("a number");
            return false;
        }
        if (hexTooLarge) {
            error_ = "malformed upload batch: hexadecimal number beyond 64 bits at byte " +
                     std::to_string(start + 1);
            pos_ = start;
            return false;
        }
        value.kind = real ? UploadValue::Kind::Real : UploadValue::Kind::Integer;
        value.text = s_.substr(start, pos_ - start);
        return true;
    }

    std::string_view s_;
    size_t pos_ = 0;
    std::string error_;
};

}  // namespace

std::string_view UploadLiteral::value(std::string& buffer) const {
    if (kind != UploadValue::Kind::Text) return text;
    size_t quote = text.find('\'');
    if (quote == std::string_view::npos) return text;
    // Inside a checked text every apostrophe is doubled.
    buffer.clear();
    size_t from = 0;
    while (quote != std::string_view::npos) {
        buffer.append(text.substr(from, quote + 1 - from));
        from = quote + 2;
        quote = from < text.size() ? text.find('\'', from) : std::string_view::npos;
    }
    if (from < text.size()) buffer.append(text.substr(from));
    return buffer;
}

bool UploadBatchReader::check() {
    pos_ = 0;
    rows_ = 0;
    yielded_ = 0;
    checked_ = false;
    error_.clear();
    Scanner scan(text_, 0);
    scan.skipSpace();
    if (scan.atEnd()) {
        error_ = "the batch holds no value list";
        return false;
    }
    UploadLiteralRow row;
    size_t count = 0;
    bool more = true;
    while (more) {
        if (!scan.readList(row, count + 1) || !scan.readSeparator(more)) {
            error_ = scan.error();
            return false;
        }
        ++count;
    }
    rows_ = count;
    checked_ = true;
    return true;
}

bool UploadBatchReader::next(UploadLiteralRow& row) {
    if (!checked_ || yielded_ >= rows_) return false;
    Scanner scan(text_, pos_);
    scan.skipSpace();
    bool more = false;
    if (!scan.readList(row, yielded_ + 1) || !scan.readSeparator(more)) {
        error_ = scan.error();  // the text changed since check()
        checked_ = false;
        return false;
    }
    pos_ = scan.pos();
    ++yielded_;
    return true;
}

UploadBatch parseUploadBatch(std::string_view gbk) {
    UploadBatch batch;
    UploadBatchReader reader(gbk);
    if (!reader.check()) {
        batch.error = reader.error();
        return batch;
    }
    batch.rows.reserve(reader.rowCount());
    UploadLiteralRow literals;
    std::string buffer;
    while (reader.next(literals)) {
        UploadRow& row = batch.rows.emplace_back();
        for (size_t c = 0; c < row.size(); ++c) {
            row[c].kind = literals[c].kind;
            row[c].text = std::string(literals[c].value(buffer));
        }
    }
    batch.ok = true;
    return batch;
}

}  // namespace korvel::store
