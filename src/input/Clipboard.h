#pragma once
// The clipboard seam of delivery. Normal delivery pastes with Ctrl+V, so the
// clipboard must hold the barcode; a backend that can tell when a program
// fetched the text lets delivery keep barcodes from overtaking each other.
#include <chrono>
#include <cstdint>
#include <string_view>

#include "input/Outcome.h"

namespace korvel::input {

class Clipboard {
public:
    virtual ~Clipboard() = default;

    // Puts GBK text on the clipboard as plain text.
    virtual Outcome setText(std::string_view gbk) = 0;

    // True when servedCount() and waitServed() work; a clipboard that cannot
    // tell (QClipboard) returns false and delivery then does not wait.
    virtual bool reportsServed() const = 0;

    // How many times a program fetched the text so far.
    virtual std::uint64_t servedCount() const = 0;

    // Waits until servedCount() > after, or the limit passed, or the text
    // can no longer be fetched from us (another program took the clipboard).
    // True when it was fetched.
    virtual bool waitServed(std::uint64_t after, std::chrono::milliseconds limit) = 0;
};

}  // namespace korvel::input
