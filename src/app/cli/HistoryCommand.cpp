#include "app/cli/HistoryCommand.h"

#include <cstdio>
#include <optional>

#include "platform/folders/StorageFolder.h"
#include "receiver/HistoryQuery.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsState.h"
#include "store/HistoryReader.h"
#include "store/HistoryStore.h"
#include "store/SqliteDatabase.h"
#include "text/Gbk.h"

namespace korvel::app {
namespace {

constexpr const char* kUsage =
    "usage: korvel history (--day yyyyMMdd | --search TEXT | --device ID | --remark TEXT) "
    "[--names | --no-names] [--storage DIR]\n";

struct HistoryArgs {
    receiver::HistoryCriteria criteria;  // GBK
    std::optional<bool> names;
};

bool isDay(const std::string& s) {
    if (s.size() != 8) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Fills `a`; an error text for a usage error.
std::string parseArgs(const std::vector<std::string>& args, HistoryArgs& a) {
    int criteria = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& w = args[i];
        if (w == "--names" || w == "--no-names") {
            if (a.names) return "--names and --no-names are given more than once";
            a.names = w == "--names";
            continue;
        }
        std::string* into = w == "--day"      ? &a.criteria.date
                            : w == "--search" ? &a.criteria.barcodePart
                            : w == "--device" ? &a.criteria.deviceId
                            : w == "--remark" ? &a.criteria.remark
                                              : nullptr;
        if (!into) return "unknown argument '" + w + "'";
        if (i + 1 >= args.size() || args[i + 1].empty()) return w + " needs a value";
        *into = text::utf8ToGbk(args[++i]);
        ++criteria;
    }
    if (criteria != 1) return "give exactly one of --day, --search, --device, --remark";
    if (!a.criteria.date.empty() && !isDay(a.criteria.date))
        return "--day wants a date as yyyyMMdd";
    return {};
}

// The stored tick and device-name map; the defaults when there is no config.ini
// yet (reading it must not create one).
settings::SettingsState storedSettings(const std::filesystem::path& storage) {
    settings::SettingsState state;
    state.deviceNames.setText(settings::defaultMapText());
    const std::filesystem::path file = storage / "config.ini";
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) {
        settings::SettingsPanels noPanels;
        settings::SettingsFile(file, state, noPanels).readAll();
    }
    return state;
}

std::string forTerminal(const std::string& gbk) {
    std::string out;
    for (char c : text::gbkToUtf8(gbk))
        if (c != '\r') out += c;
    if (!out.empty() && out.back() != '\n') out += '\n';
    return out;
}

}  // namespace

int runHistoryCommand(const std::vector<std::string>& args, const Options& options) {
    HistoryArgs a;
    if (const std::string error = parseArgs(args, a); !error.empty()) {
        std::fprintf(stderr, "korvel history: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    const std::filesystem::path storage = platform::storageFolder(options.storage);
    const settings::SettingsState state = storedSettings(storage);

    // A missing database is not created: the query then cannot run ("空").
    store::SqliteDatabase db;
    store::HistoryStore history(db);
    store::openHistoryReader(db, store::HistoryStore::databasePath(storage));

    receiver::LineForm form;
    form.showSource = a.names.value_or(state.showSourceDevice);
    form.displayName = [&state](const std::string& user) {
        return state.deviceNames.displayName(user);
    };
    const std::string text = receiver::queryHistory(history, a.criteria, form);
    std::fputs(forTerminal(text).c_str(), stdout);
    return 0;
}

}  // namespace korvel::app
