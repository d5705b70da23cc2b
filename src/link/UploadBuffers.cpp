#include "link/UploadBuffers.h"

namespace korvel::link {

UploadBuffers::Append UploadBuffers::append(const std::string& sender, const std::string& chunk) {
    Buffer& b = buffers_[sender];
    if (b.abandoned) return Append::Abandoned;
    if (chunk.size() > cap_ - b.text.size()) {
        b.abandoned = true;
        std::string().swap(b.text);
        return Append::Abandoned;
    }
    b.text += chunk;
    return Append::Kept;
}

UploadBuffers::Finished UploadBuffers::finish(const std::string& sender) {
    Finished f;
    auto it = buffers_.find(sender);
    if (it == buffers_.end()) return f;
    f.abandoned = it->second.abandoned;
    f.text = std::move(it->second.text);
    buffers_.erase(it);
    return f;
}

size_t UploadBuffers::bufferedBytes(const std::string& sender) const {
    auto it = buffers_.find(sender);
    return it == buffers_.end() ? 0 : it->second.text.size();
}

}  // namespace korvel::link
