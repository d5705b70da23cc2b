#include "store/UploadBatch.h"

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

// A recursive-descent reader over the batch text. Any text that is not
// exactly lists of five literals is refused, so nothing in a batch can act
// as SQL.
class Reader {
public:
    explicit Reader(std::string_view text) : s_(text) {}

    UploadBatch read() {
        UploadBatch batch;
        skipSpace();
        if (atEnd()) return fail("the batch holds no value list");
        for (;;) {
            UploadRow row;
            if (!readList(row, batch.rows.size() + 1)) return fail(error_);
            batch.rows.push_back(std::move(row));
            skipSpace();
            if (atEnd()) break;
            if (s_[pos_] != ',') return fail(unexpected("',' between value lists"));
            ++pos_;
            skipSpace();
        }
        batch.ok = true;
        return batch;
    }

private:
    UploadBatch fail(std::string why) {
        UploadBatch batch;
        batch.error = std::move(why);
        return batch;
    }

    bool atEnd() const { return pos_ >= s_.size(); }
    void skipSpace() {
        while (!atEnd() && isSpace(s_[pos_])) ++pos_;
    }

    std::string unexpected(const char* expected) const {
        std::string where = atEnd() ? std::string("the end of the text")
                                    : "byte " + std::to_string(pos_ + 1);
        return std::string("malformed upload batch: expected ") + expected + " at " + where;
    }

    bool readList(UploadRow& row, size_t number) {
        if (atEnd() || s_[pos_] != '(') {
            error_ = unexpected("'(' opening a value list");
            return false;
        }
        ++pos_;
        size_t count = 0;
        for (;;) {
            skipSpace();
            UploadValue value;
            if (!readLiteral(value)) return false;
            if (count < row.size()) row[count] = std::move(value);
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
        return true;
    }

    bool readLiteral(UploadValue& value) {
        if (atEnd()) {
            error_ = unexpected("a value");
            return false;
        }
        const char c = s_[pos_];
        if (c == '\'') return readString(value);
        if (isDigit(c) || c == '.' || c == '+' || c == '-') return readNumber(value);
        if (s_.substr(pos_, 4).size() == 4) {
            std::string word(s_.substr(pos_, 4));
            for (char& ch : word) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            const bool endsHere = pos_ + 4 >= s_.size() || !isWordChar(s_[pos_ + 4]);
            if (word == "NULL" && endsHere) {
                pos_ += 4;
                value.kind = UploadValue::Kind::Null;
                return true;
            }
        }
        error_ = unexpected("a quoted text, a number or NULL");
        return false;
    }

    // '...' with '' standing for one apostrophe. A GBK trail byte is never
    // 0x27, so scanning bytes is safe.
    bool readString(UploadValue& value) {
        const size_t start = pos_;
        ++pos_;
        std::string text;
        for (;;) {
            if (atEnd()) {
                pos_ = start;
                error_ = "malformed upload batch: unterminated text starting at byte " +
                         std::to_string(start + 1);
                return false;
            }
            const char c = s_[pos_++];
            if (c != '\'') {
                text.push_back(c);
                continue;
            }
            if (!atEnd() && s_[pos_] == '\'') {
                text.push_back('\'');
                ++pos_;
                continue;
            }
            break;
        }
        value.kind = UploadValue::Kind::Text;
        value.text = std::move(text);
        return true;
    }

    // [+-] digits [. digits] [e [+-] digits], or [+-] 0x hexdigits.
    bool readNumber(UploadValue& value) {
        const size_t start = pos_;
        if (s_[pos_] == '+' || s_[pos_] == '-') ++pos_;
        bool real = false;
        size_t digits = 0;
        if (pos_ + 1 < s_.size() && s_[pos_] == '0' && (s_[pos_ + 1] == 'x' || s_[pos_ + 1] == 'X')) {
            pos_ += 2;
            while (!atEnd() && isHexDigit(s_[pos_])) ++pos_, ++digits;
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
        value.kind = real ? UploadValue::Kind::Real : UploadValue::Kind::Integer;
        value.text = std::string(s_.substr(start, pos_ - start));
        return true;
    }

    std::string_view s_;
    size_t pos_ = 0;
    std::string error_;
};

}  // namespace

UploadBatch parseUploadBatch(std::string_view gbk) { return Reader(gbk).read(); }

}  // namespace korvel::store
