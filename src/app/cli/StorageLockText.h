#pragma once
// What a receiver tells the user when it cannot take its storage folder.
#include <string>

#include "platform/folders/StorageLock.h"

namespace korvel::app {

// UTF-8: "存储文件夹已被进程 1234 使用" when another process holds the folder,
// else why it could not be locked.
std::string storageLockText(const platform::StorageLockResult& result);

}  // namespace korvel::app
