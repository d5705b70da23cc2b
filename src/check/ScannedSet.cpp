#include "check/ScannedSet.h"

namespace korvel::check {

void ScannedSet::clear() {
    std::lock_guard lock(mutex_);
    pairs_.clear();
    first_.clear();
}

void ScannedSet::add(std::string barcode, std::string time) {
    std::lock_guard lock(mutex_);
    first_.try_emplace(barcode, pairs_.size());  // a later duplicate keeps the first
    pairs_.emplace_back(std::move(barcode), std::move(time));
}

std::optional<std::string> ScannedSet::firstTime(std::string_view barcode) const {
    std::lock_guard lock(mutex_);
    const auto it = first_.find(barcode);
    if (it == first_.end()) return std::nullopt;
    return pairs_[it->second].second;
}

size_t ScannedSet::size() const {
    std::lock_guard lock(mutex_);
    return pairs_.size();
}

}  // namespace korvel::check
