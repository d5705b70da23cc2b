#pragma once
// Controls of the windows beside the main window (the device-name editor, the
// scanned-check panel, the export's progress window, the output rules, the
// about and licence windows): one list, read by the windows and by the tests
// that drive them.
namespace korvel::app::win32 {

enum SideControlId : int {
    // 来源信息设置
    kDeviceGroup = 300,  // 设置（扫码来自哪台设备的）代号
    kDeviceList,         // 客户列表框
    kDeviceHelp,         // 标签1
    kDeviceRefresh,      // 按钮1 "刷新来源信息"
    // 检测所给条码是否扫描 (分组框4)
    kCheckPanel = 320,  // the panel's own window, which takes dropped files
    kCheckGroup,        // 分组框4
    kCheckGrid,         // 高级表格1
    kCheckInstruction,  // 定制_是否已扫功能_标签1
    kCheckPaste,        // 粘贴
    kCheckRefresh,      // 刷新
    kCheckCopy,         // 复制结果
    kCheckExport,       // 导出结果
    // 正在导出，请稍候......
    kExportBar = 340,  // 进度条1
    // 输出规则
    kRulesAbout = 360,  // what a rule and its output may hold
    kRulesList,         // 规则表
    kRulesAdd,          // 添加
    kRulesEdit,         // 编辑
    kRulesRemove,       // 删除
    kRulesUp,           // 上移
    kRulesDown,         // 下移
    kRulesTestBarcode,  // 测试条码
    kRulesTestPhone,    // 测试手机
    kRulesTestResult,   // 测试结果
    kRulesRefusal,      // 错误
    kRulesSave,         // 保存
    kRulesCancel,       // 取消
    // 关于Korvel
    kAboutSite = 380,  // 超级链接框2
    kAboutLicences,    // 许可证…
    kAboutVersion,     // Korvel x.y.z
    // 许可证
    kLicenceText = 390,
};

}  // namespace korvel::app::win32
