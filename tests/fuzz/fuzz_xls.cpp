// A dropped .xls list: the input bytes as a file, read by readXlsList (freexl
// underneath). A list read without error holds no empty barcode.
#include <cstdint>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "check/BarcodeList.h"

using namespace korvel;

// freexl 1.0.6 itself loses 128 bytes on some damaged files although the handle
// is closed (reproduced with freexl alone); that is not a finding of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfreexl.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::ScratchFolder folder("korvel-fuzz-xls");
    const auto file = folder.path() / "list.xls";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const check::BarcodeList list = check::readXlsList(file);
    for (const std::string& b : list.barcodes) fuzz::require(!b.empty(), "no empty barcode");
    fuzz::require(list.ok || list.barcodes.empty(), "a failed read gives no barcodes");
    fuzz::require(list.ok || !list.error.empty(), "a failed read says why");
    return 0;
}
