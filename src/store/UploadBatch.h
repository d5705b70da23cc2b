#pragma once
// The value lists of a phone's upload, read as data: each list holds exactly
// five SQL literals (strings, numbers, NULL), the lists are joined by commas.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::store {

struct UploadValue {
    enum class Kind { Text, Integer, Real, Null };
    Kind kind = Kind::Null;
    std::string text;  // Text: the unescaped GBK value; Integer, Real: the literal
};

using UploadRow = std::array<UploadValue, 5>;  // Date, time, user, tiaoma, beizhu

struct UploadBatch {
    bool ok = false;
    std::vector<UploadRow> rows;
    std::string error;  // why the text was refused, when !ok
};

// One literal where it stands in the batch text; valid while the text lives.
struct UploadLiteral {
    UploadValue::Kind kind = UploadValue::Kind::Null;
    // Text: the bytes between the quotes, '' still doubled; Integer, Real:
    // the literal with its sign.
    std::string_view text;

    // Text: the value, with '' read as one apostrophe. Points into the batch
    // text, or into `buffer` when an apostrophe had to be undoubled.
    std::string_view value(std::string& buffer) const;
};

using UploadLiteralRow = std::array<UploadLiteral, 5>;  // Date, time, user, tiaoma, beizhu

// Reads a batch without holding its values: check() reads the whole text
// and refuses anything that cannot be stored whole, next() then yields one
// record at a time. The text is batch text from which CR and LF have
// already been removed; it must outlive the reader.
class UploadBatchReader {
public:
    explicit UploadBatchReader(std::string_view gbk) : text_(gbk) {}

    // True when the text is lists of five literals that all fit their
    // columns; otherwise error() tells why.
    bool check();
    // Records in the text, once check() has passed.
    size_t rowCount() const { return rows_; }
    const std::string& error() const { return error_; }

    // The next record, once check() has passed; false after the last one.
    bool next(UploadLiteralRow& row);

private:
    std::string_view text_;
    size_t pos_ = 0;
    size_t rows_ = 0;
    size_t yielded_ = 0;
    bool checked_ = false;
    std::string error_;
};

// Parses batch text from which CR and LF have already been removed, holding
// every value; for small texts. The store reads with UploadBatchReader.
UploadBatch parseUploadBatch(std::string_view gbk);

}  // namespace korvel::store
