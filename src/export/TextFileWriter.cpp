#include "export/TextFileWriter.h"

#include <cerrno>
#include <cstring>

#include "export/OpenFile.h"

namespace korvel::exporting {
namespace {

constexpr size_t kBufferBytes = 1 << 20;

}  // namespace

TextFileWriter::TextFileWriter(const std::filesystem::path& file) : file_(file) {
    out_ = openFile(file_, "wb");
    if (!out_) {
        error_ = std::strerror(errno);
        return;
    }
    std::setvbuf(out_, nullptr, _IOFBF, kBufferBytes);
}

TextFileWriter::~TextFileWriter() {
    if (out_) std::fclose(out_);
}

bool TextFileWriter::writeLine(std::initializer_list<std::string_view> fields) {
    if (!out_ || !error_.empty()) return false;
    line_.clear();
    bool first = true;
    for (std::string_view f : fields) {
        if (!first) line_ += ',';
        line_ += f;
        first = false;
    }
    line_ += "\r\n";
    if (std::fwrite(line_.data(), 1, line_.size(), out_) != line_.size()) {
        error_ = std::strerror(errno);
        return false;
    }
    return true;
}

bool TextFileWriter::close() {
    if (!out_) return false;
    std::FILE* out = out_;
    out_ = nullptr;
    // fclose flushes the buffer: a full disk shows here, not before.
    const bool flushed = std::fflush(out) == 0;
    const int flushError = errno;
    const bool closed = std::fclose(out) == 0;
    if (!error_.empty()) return false;
    if (!flushed || !closed) {
        error_ = std::strerror(flushed ? errno : flushError);
        return false;
    }
    return true;
}

}  // namespace korvel::exporting
