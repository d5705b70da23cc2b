// The command handler on a real history database in a scratch folder. Each
// line of the input is one event from one of two phones:
//   "A2 text"   phone A sends the text enciphered under the link key, cut
//               into 2 arrivals (a digit 1-9; anything else means 1)
//   "b1 bytes"  phone B's arrival bytes exactly as written (lower case: raw)
//   "X", "Y"    phone A, B leaves
// A count field "?" becomes the payload's true count, so that mutations get
// past the count check to the commands. Events still waiting when the store
// lets the UI run between upload rows arrive right then, as in the window.
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "link/DeviceRoster.h"
#include "link/HistoryStoreLink.h"
#include "link/LinkCodec.h"
#include "link/LinkHandler.h"
#include "settings/LinkKey.h"
#include "store/HistoryStore.h"
#include "store/SqliteDatabase.h"
#include "text/HalfWidth.h"

using namespace korvel;

namespace {

const std::string kKey(settings::kDefaultLinkKey);
const std::string kPhones[2] = {"192.168.1.21:50001", "192.168.1.22:50002"};

struct Event {
    bool left = false;
    std::string sender;
    std::string bytes;
};

class EventLoop final {
public:
    bool runOne() {
        if (waiting.empty() || handler == nullptr) return false;
        Event e = std::move(waiting.front());
        waiting.pop_front();
        if (e.left) {
            handler->onClientLeft(e.sender);
        } else {
            handler->onDataArrived(e.sender, e.bytes);
        }
        return true;
    }

    std::deque<Event> waiting;
    link::LinkHandler* handler = nullptr;
};

struct Database {
    Database() {
        // Events waiting run between a batch's rows, as on the receiver's thread.
        db.setBetweenRows([this] { loop.runOne(); });
        if (!history.openOrCreate(folder.path())) abort();
        schema = schemaText();
    }
    std::string schemaText() {
        store::SqliteCursor c = db.query(
            "SELECT group_concat(type || ' ' || name || ' ' || ifnull(sql, ''), ';') "
            "FROM sqlite_master");
        return c.step() ? c.columnText(0) : std::string();
    }

    fuzz::ScratchFolder folder{"korvel-fuzz-handler"};
    EventLoop loop;
    store::SqliteDatabase db;
    store::HistoryStore history{db};
    std::string schema;
};

struct Transport final : link::LinkTransport {
    void send(const std::string&, const std::string&, int) override {}
    void disconnect(const std::string&) override {}
};

struct Host final : link::LinkHost {
    void historyLine(const std::string&) override {}
    void connectionsChanged(const std::string&) override {}
    void uploadStatus(const std::string&) override {}
    void setClipboard(const std::string&) override {}
    void deliver(const std::string&, const std::string&) override {}
    std::string displayName(const std::string& id) override { return id; }
    void deviceRegistered(const link::DeviceConnection&) override {}
    void deviceLeft(const std::string&) override {}
    void historyChanged() override {}
};

struct Clock final : link::LinkClock {
    link::LocalTime now() override { return {2026, 3, 14, 9, 26, 53}; }
};

std::string withTrueCount(std::string_view text) {
    std::vector<std::string> fields = text::splitFields(text, "$#$");
    if (fields.size() < 4 || fields[1] != "?") return std::string(text);
    fields[1] = std::to_string(text::charCount(text::foldHalfWidth(fields[3])));
    std::string joined = fields[0];
    for (size_t i = 1; i < fields.size(); ++i) joined += "$#$" + fields[i];
    return joined;
}

void addEvents(std::string_view line, std::deque<Event>& events) {
    if (line.empty()) return;
    const char who = line[0];
    if (who == 'X' || who == 'Y') {
        events.push_back({true, kPhones[who == 'Y'], {}});
        return;
    }
    const bool enciphered = who == 'A' || who == 'B';
    if (!enciphered && who != 'a' && who != 'b') return;
    const std::string& sender = kPhones[who == 'B' || who == 'b'];
    const size_t pieces = line.size() > 1 && line[1] >= '1' && line[1] <= '9' ? line[1] - '0' : 1;
    const std::string_view text = line.size() > 3 ? line.substr(3) : std::string_view();
    const std::string bytes =
        enciphered ? link::encodePacket(withTrueCount(text), kKey) : std::string(text);
    for (size_t i = 0; i < pieces; ++i) {
        const size_t from = bytes.size() * i / pieces;
        const size_t to = bytes.size() * (i + 1) / pieces;
        // A read event never brings nothing.
        if (to > from) events.push_back({false, sender, bytes.substr(from, to - from)});
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Database d;
    Transport transport;
    Host host;
    Clock clock;
    link::DeviceRoster roster;
    link::HistoryStoreLink storeLink(d.history);
    // A small upload cap, so that abandoning an upload is within reach.
    link::LinkHandler handler(link::LinkOptions{kKey, true, 1024}, transport, host, storeLink,
                              clock, roster);

    for (std::string_view line : fuzz::splitAt(fuzz::asText(data, size), '\n'))
        addEvents(line, d.loop.waiting);
    d.loop.handler = &handler;
    while (d.loop.runOne()) {
    }
    d.loop.handler = nullptr;

    fuzz::require(d.schemaText() == d.schema, "no packet changes the database's schema");
    d.db.exec("DELETE FROM tiaoma");
    return 0;
}
