#include "link/UploadBuffers.h"

namespace korvel::link {

UploadBuffers::Append UploadBuffers::append(const std::string& sender, const std::string& chunk) {
    Buffer& b = buffers_[sender];
    if (b.abandoned) return Append::Abandoned;
    if (chunk.size() > cap_ - b.text.size() || chunk.size() > totalCap_ - total_) {
        b.abandoned = true;
        total_ -= b.text.size();
        std::string().swap(b.text);
        return Append::Abandoned;
    }
    b.text += chunk;
    total_ += chunk.size();
    return Append::Kept;
}

UploadBuffers::Finished UploadBuffers::finish(const std::string& sender) {
    Finished f;
    auto it = buffers_.find(sender);
    if (it == buffers_.end()) return f;
    f.abandoned = it->second.abandoned;
    total_ -= it->second.text.size();
    f.text = std::move(it->second.text);
    buffers_.erase(it);
    return f;
}

void UploadBuffers::drop(const std::string& sender) {
    auto it = buffers_.find(sender);
    if (it == buffers_.end()) return;
    total_ -= it->second.text.size();
    buffers_.erase(it);
}

size_t UploadBuffers::bufferedBytes(const std::string& sender) const {
    auto it = buffers_.find(sender);
    return it == buffers_.end() ? 0 : it->second.text.size();
}

}  // namespace korvel::link
