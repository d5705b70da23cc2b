#pragma once
// A phone over real TCP for the Windows tests: registers, adds barcodes and
// uploads records as the phone app does, and returns each reply (UTF-8).
#include <string>
#include <vector>

#include "phone/PhoneConnection.h"

namespace korvel::wintest {

class Phone {
public:
    explicit Phone(int port, std::string device = "winphone");
    std::string send(const std::string& gbkText);
    std::string add(const std::string& utf8);
    std::string registration();
    // Records "date|time|user|barcode|remark" (UTF-8) as one upload packet.
    std::string upload(const std::vector<std::string>& records);
    // The next text the receiver sends by itself ("(no reply)" when nothing comes).
    std::string receive(int timeoutMs);

private:
    std::string device_;
    phone::PhoneConnection connection_;
};

}  // namespace korvel::wintest
