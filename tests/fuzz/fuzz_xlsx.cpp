// A dropped .xlsx list read by readXlsxList. Input that starts with "PK" is
// the file itself (the zip reader's part); anything else is up to five parts
// separated by zero bytes, stored uncompressed as _rels/.rels,
// xl/workbook.xml, xl/_rels/workbook.xml.rels, xl/sharedStrings.xml and
// xl/worksheets/sheet1.xml (an empty piece leaves its part out), so the
// fuzzer works on the XML directly. A list read without error holds no empty
// barcode.
#include <zip.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "check/BarcodeList.h"

using namespace korvel;

namespace {

const char* const kParts[] = {"_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                              "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"};

void writePackage(const std::filesystem::path& file, std::string_view input) {
    zipFile zip = zipOpen64(file.c_str(), APPEND_STATUS_CREATE);
    if (!zip) abort();
    const auto pieces = fuzz::splitAt(input, '\0');
    for (size_t i = 0; i < std::size(kParts) && i < pieces.size(); ++i) {
        if (pieces[i].empty()) continue;
        if (zipOpenNewFileInZip64(zip, kParts[i], nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0,
                                  0) != ZIP_OK)
            abort();
        zipWriteInFileInZip(zip, pieces[i].data(), static_cast<unsigned>(pieces[i].size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::ScratchFolder folder("korvel-fuzz-xlsx");
    const auto file = folder.path() / "list.xlsx";
    const std::string_view input = fuzz::asText(data, size);
    if (input.substr(0, 2) == "PK") {
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(input.data(), static_cast<std::streamsize>(input.size()));
    } else {
        std::filesystem::remove(file);
        writePackage(file, input);
    }
    const check::BarcodeList list = check::readXlsxList(file);
    for (const std::string& b : list.barcodes) fuzz::require(!b.empty(), "no empty barcode");
    fuzz::require(list.ok || list.barcodes.empty(), "a failed read gives no barcodes");
    fuzz::require(list.ok || !list.error.empty(), "a failed read says why");
    return 0;
}
