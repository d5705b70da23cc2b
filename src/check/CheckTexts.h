#pragma once
// The scanned-check tool's fixed texts as GBK bytes.
#include <string>

namespace korvel::check::texts {

const std::string& header(int column);  // 序号 条码值 已扫状态 备注
const std::string& scanned();           // 已扫
const std::string& notScanned();        // 未扫
const std::string& traceLine();  // \r\n_定制_是否已扫功能_过程_初始化界面结束
const std::string& onlyExcel();  // 仅支持拖入Excel格式文件
const std::string& openFailed();  // 打开文件失败，可能是文件被占用，…备用下载地址：
const std::string& resultsName();   // 已扫状态导出
const std::string& instructions();  // 导入数据\r\n方式1：…

}  // namespace korvel::check::texts
