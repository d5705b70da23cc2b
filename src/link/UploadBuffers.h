#pragma once
// The upload buffer of every sending phone: upload_alldata chunks are collected
// per sender address until the last chunk arrives. A buffer that would grow past
// its cap, or past what all buffers together may hold, is abandoned: the rest
// of that upload is taken and thrown away.
#include <cstddef>
#include <string>
#include <unordered_map>

namespace korvel::link {

class UploadBuffers {
public:
    static constexpr size_t kDefaultCap = size_t{64} << 20;  // 64 MiB per sender
    static constexpr size_t kSendersAtCap = 4;               // all together: 4 caps

    explicit UploadBuffers(size_t cap = kDefaultCap) : cap_(cap), totalCap_(cap * kSendersAtCap) {}

    enum class Append { Kept, Abandoned };
    // Appends a chunk for `sender`. Abandoned: this chunk overflowed the cap
    // now or the upload was abandoned earlier; the buffer holds nothing.
    Append append(const std::string& sender, const std::string& chunk);

    struct Finished {
        bool abandoned = false;
        std::string text;  // the whole upload (empty when abandoned)
    };
    // Ends the sender's upload: hands over and forgets what was collected.
    Finished finish(const std::string& sender);

    // The sender left: its buffer goes.
    void drop(const std::string& sender);

    size_t bufferedBytes(const std::string& sender) const;
    size_t totalBytes() const { return total_; }

private:
    struct Buffer {
        std::string text;
        bool abandoned = false;
    };
    size_t cap_;
    size_t totalCap_;
    size_t total_ = 0;
    std::unordered_map<std::string, Buffer> buffers_;
};

}  // namespace korvel::link
