#include "export/ExportFailure.h"

#include "export/Utf8Path.h"

namespace korvel::exporting {
namespace {

std::string withReason(std::string text, const std::string& reason) {
    if (!reason.empty()) text.append("\n").append(reason);
    return text;
}

}  // namespace

std::string cannotCreateFile(const std::filesystem::path& chosen, const std::string& reason) {
    return withReason("无法创建文件：" + utf8Of(chosen), reason);
}

std::string cannotWriteFile(const std::filesystem::path& chosen, const std::string& reason) {
    return withReason("无法写入文件：" + utf8Of(chosen), reason);
}

std::string cannotReadHistory(const std::string& reason) {
    return withReason("无法读取历史记录。", reason);
}

}  // namespace korvel::exporting
