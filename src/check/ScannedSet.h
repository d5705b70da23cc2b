#pragma once
// The (barcode, time) pairs the scanned-check tool checks against: every record
// a history query returned while the tool is open, in query order, duplicates
// kept. A barcode counts as scanned when some pair holds it byte for byte; the
// first such pair gives its time. A hash index beside the pairs keeps a check
// of a long list against a long history linear.
//
// One lock guards it: the list may be emptied on one thread while a history
// query on another is adding to it.
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace korvel::check {

class ScannedSet {
public:
    void clear();
    void add(std::string barcode, std::string time);
    // The time of the first pair holding `barcode`, or none.
    std::optional<std::string> firstTime(std::string_view barcode) const;
    size_t size() const;

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, std::string>> pairs_;
    // barcode -> index of its first pair
    std::unordered_map<std::string, size_t, Hash, std::equal_to<>> first_;
};

}  // namespace korvel::check
