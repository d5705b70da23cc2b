#pragma once
// What a list of barcodes can hold, whatever file it comes in: column B of
// one worksheet (at most 1,048,576 rows), each barcode at most 8 KiB. A list
// beyond that is refused with its reason (UTF-8), rather than read into
// memory the program and the phones it serves need.
#include <cstddef>
#include <cstdint>
#include <string>

namespace korvel::check {

inline constexpr uint32_t kMaxListRows = 1048576;
inline constexpr size_t kMaxBarcodeBytes = 8 * 1024;

const std::string& tooManyRows();     // 列表超过1048576行
const std::string& barcodeTooLong();  // 列表中有超过8 KiB的条码
const std::string& notAFile();        // 不是普通文件
const std::string& outOfMemory();     // 读取列表所需的内存超过限制
const std::string& tookTooLong();     // 读取列表超时

// Whether `reason` is one of the texts above: shown as it is, on a line of
// its own under the failure box's text.
bool isListRefusal(const std::string& reason);

}  // namespace korvel::check
