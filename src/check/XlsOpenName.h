#pragma once
// A name that freexl_open can take for a file. freexl opens with the narrow
// fopen; on Windows that reads the name in the ANSI code page, so a name with
// characters outside it ("清单.xls" on an English system) becomes its short
// (8.3) form, or, where the volume keeps none, a temporary copy with a plain
// name, removed again with this object.
#include <filesystem>
#include <string>

namespace korvel::check {

class XlsOpenName {
public:
    explicit XlsOpenName(const std::filesystem::path& file);
    ~XlsOpenName();
    XlsOpenName(const XlsOpenName&) = delete;
    XlsOpenName& operator=(const XlsOpenName&) = delete;

    // Empty when no such name could be made (error() says why).
    const std::string& name() const { return name_; }
    const std::string& error() const { return error_; }

private:
    std::string name_;
    std::filesystem::path copy_;
    std::string error_;
};

}  // namespace korvel::check
