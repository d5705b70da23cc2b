#pragma once
// The link's wire words, with their send waits, and its Chinese texts as GBK
// bytes. Every text here goes out byte for byte.
#include <string>
#include <string_view>

namespace korvel::link {

// UTF-8 source text to GBK bytes.
std::string gbk(std::string_view utf8);

// Field separator of every packet.
inline constexpr std::string_view kSeparator = "$#$";
// Probe text and the registration marker.
inline constexpr std::string_view kProbe = "check_connect";
inline constexpr std::string_view kRegistrationMarker = "check_connect$#$";
// Payload or progress of the last packet of an upload.
inline constexpr std::string_view kLastMarker = "ov3r";

// Commands of a data packet.
namespace command {
inline constexpr std::string_view kAdd = "add";
inline constexpr std::string_view kDel = "del";
inline constexpr std::string_view kUploadAll = "upload_alldata";
inline constexpr std::string_view kUploadChanged = "upload_changed";
}  // namespace command

// One reply: its GBK bytes and the seconds a send may wait for the peer.
struct Reply {
    std::string text;
    int waitSeconds;
};

namespace reply {
const Reply& loginIn();           // "loginin", 1 s
const Reply& wrongKey();          // "密码错误", 1 s
const Reply& countMismatch();     // "不匹配", 1 s
const Reply& success();           // "success", 1 s
const Reply& successDel();        // "success_del", 1 s
const Reply& failDel();           // "fail_del", 1 s
const Reply& uploadContinue();    // "upload_alldata_continue", 5 s
const Reply& uploadDone();        // "success_upload_alldata", 5 s
const Reply& uploadChanged();     // "upload_changed", 5 s
const Reply& requestUploadAll();  // "upload_alldata", 1 s
const Reply& loginOut();          // "loginout", 1 s
}  // namespace reply

// Status-bar and history texts (GBK).
namespace texts {
const std::string& saveFailed();       // "扫描成功但电脑上保存失败"
const std::string& deletedMark();      // ", （删除记录：）"
const std::string& fetchingRecords();  // "正在获取记录("
const std::string& fetchingChanges();  // "正在获取修改记录("
const std::string& fetchingTail();     // ")："
const std::string& fetchDone();        // "获取设备记录完毕"
const std::string& uploadTooLarge();   // "上传数据过大，已放弃"
}  // namespace texts

}  // namespace korvel::link
