#pragma once
// The trace of grid initialisations kept for the whole run: each one appends
// "\r\n_定制_是否已扫功能_过程_初始化界面结束" and the whole trace is written
// (GBK) over the trace file. A failed write is ignored: the trace only helps
// support staff, and the tool must work on a read-only folder.
#include <filesystem>
#include <string>

namespace korvel::check {

class CheckTrace {
public:
    // `file` is the trace file (日志.txt in the storage folder); empty writes none.
    explicit CheckTrace(std::filesystem::path file) : file_(std::move(file)) {}
    void gridInitialised();
    const std::string& text() const { return text_; }

private:
    std::filesystem::path file_;
    std::string text_;
};

// 日志.txt in the storage folder.
std::filesystem::path traceFileIn(const std::filesystem::path& storageFolder);

}  // namespace korvel::check
