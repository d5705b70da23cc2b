#pragma once
// The store's fixed texts as GBK bytes.
#include <string>

namespace korvel::store::texts {

const std::string& placeholder();      // 输入条码点击搜索或添加
const std::string& interceptSuffix();  // ||拦截标记
const std::string& appPrefix();        // 来自APP[Korvel]:
const std::string& addingRecords();    // 正在增加记录(
const std::string& addingSeparator();  // )：
const std::string& batchFailed();      // 添加记录失败。\r\n错误信息：
const std::string& systemNotice();     // 系统提示
const std::string& journalFallback();
const std::string&
buildingSearchIndex();  // 正在建立搜索索引：  // 历史数据库未能使用预写日志，改用普通日志（较慢）：

}  // namespace korvel::store::texts
