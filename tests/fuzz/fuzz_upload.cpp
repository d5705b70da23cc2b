// A phone's upload batch text through the batch reader, then stored by
// HistoryStore::insertUploadBatch on a real database in a scratch folder.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "store/HistoryStore.h"
#include "store/SqliteDatabase.h"
#include "store/UploadBatch.h"

using namespace korvel;

namespace {

struct Database {
    Database() {
        if (!history.openOrCreate(folder.path())) abort();
    }
    bool empty() {
        store::SqliteCursor c = db.query("SELECT 1 FROM tiaoma LIMIT 1");
        return !c.step();
    }

    fuzz::ScratchFolder folder{"korvel-fuzz-upload"};
    store::SqliteDatabase db;
    store::HistoryStore history{db};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Database d;
    const std::string batch(fuzz::asText(data, size));

    // The reader takes the text with its line breaks already dropped.
    std::string flat;
    for (char c : batch)
        if (c != '\r' && c != '\n') flat += c;
    store::UploadBatchReader reader(flat);
    if (reader.check()) {
        store::UploadLiteralRow row;
        std::string buffer;
        while (reader.next(row))
            for (const store::UploadLiteral& literal : row) literal.value(buffer);
    }
    store::parseUploadBatch(flat);

    const bool stored = d.history.insertUploadBatch(batch, "fuzz01");
    fuzz::require(stored || d.empty(), "a refused batch leaves nothing behind");
    d.db.exec("DELETE FROM tiaoma");
    return 0;
}
