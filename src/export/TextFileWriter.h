#pragma once
// A text file written line by line: the bytes as given (GBK), each line ended
// by CR LF, no byte-order mark. Buffered, so a million lines cost one buffer.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace korvel::exporting {

class TextFileWriter {
public:
    // Creates or truncates the file; error() says when it could not.
    explicit TextFileWriter(const std::filesystem::path& file);
    ~TextFileWriter();
    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;

    // Fields joined by ",", then "\r\n"; false (with error()) once a write failed.
    bool writeLine(std::initializer_list<std::string_view> fields);
    // Flushes and closes; false (with error()) when any write failed.
    bool close();
    // What failed, UTF-8; empty while all went well.
    // Why it failed: the system's reason, without a file name.
    const std::string& error() const { return error_; }

private:
    std::filesystem::path file_;
    std::FILE* out_ = nullptr;
    std::string line_;
    std::string error_;
};

}  // namespace korvel::exporting
