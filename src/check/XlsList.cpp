// Column B of an .xls (BIFF) workbook's first worksheet, read with freexl.
#include <freexl.h>

#include "check/BarcodeList.h"
#include "check/XlsOpenName.h"
#include "export/Utf8Path.h"
#include "text/Gbk.h"

namespace korvel::check {

BarcodeList readXlsList(const std::filesystem::path& file) {
    BarcodeList list;
    const std::string shown = exporting::utf8Of(file);
    const XlsOpenName openName(file);
    if (openName.name().empty()) {
        list.error = "cannot read " + shown + ": " + openName.error();
        return list;
    }
    const void* handle = nullptr;
    const int opened = freexl_open(openName.name().c_str(), &handle);
    // freexl wants a close even after a failed open.
    struct Closer {
        const void*& h;
        ~Closer() {
            if (h) freexl_close(h);
        }
    } closer{handle};
    if (opened != FREEXL_OK) {
        list.error = "cannot read " + shown + " as an .xls workbook (freexl error " +
                     std::to_string(opened) + ")";
        return list;
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
        list.error = shown + " has no worksheet that can be read";
        return list;
    }
    for (unsigned int row = 1; columns > 1 && row < rows; ++row) {
        FreeXL_CellValue cell;
        if (freexl_get_cell_value(handle, row, 1, &cell) != FREEXL_OK) continue;
        std::string value;
        switch (cell.type) {
            case FREEXL_CELL_INT:
                value = std::to_string(cell.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                value = plainDecimal(cell.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                if (cell.value.text_value) value = text::utf8ToGbk(cell.value.text_value);
                break;
            default:
                break;
        }
        if (!value.empty()) list.barcodes.push_back(std::move(value));
    }
    list.ok = true;
    return list;
}

}  // namespace korvel::check
