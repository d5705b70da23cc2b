#pragma once
// The export's fixed texts as GBK bytes.
#include <string>

namespace korvel::exporting::texts {

const std::string& allRecordsName();     // PC端所有记录
const std::string& exported();           // 导出成功!
const std::string& exportFailedTitle();  // 导出失败
const std::string& exporting();          // 正在导出，请稍候......
const std::string& reminder();           // 提醒
const std::string& textFallbackNote();  // .xls格式文件创建失败，将使用.csv格式替代，…备用下载地址：
const std::string& workbookFilter();          // Excel 工作簿 (*.xlsx)
const std::string& textFilter();              // CSV (*.csv)
const std::string& recordHeader(int column);  // 序号 日期 时间 条码

}  // namespace korvel::exporting::texts
