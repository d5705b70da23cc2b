#include "app/cli/StorageLockText.h"

namespace korvel::app {

std::string storageLockText(const platform::StorageLockResult& result) {
    if (result.holderPid > 0)
        return "存储文件夹已被进程 " + std::to_string(result.holderPid) + " 使用";
    if (result.holderPid != 0) return "存储文件夹已被另一个进程使用";
    return "无法锁定存储文件夹：" + result.error;
}

}  // namespace korvel::app
