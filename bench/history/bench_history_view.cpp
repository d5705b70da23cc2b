// The record panel on a history of 1,000,000 records (365 days, 20 devices):
// a day of more than 1000 records to the history box on screen, a live search
// from the text change to its result on screen, and `korvel history --search`
// as a separate process. Runs offscreen; the history is built once per run.
//
//   QT_QPA_PLATFORM=offscreen bench_history_view
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDate>
#include <QDeadlineTimer>
#include <QPlainTextEdit>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/gui/AddSearchBox.h"
#include "app/gui/Dialogs.h"
#include "app/gui/GuiShell.h"
#include "app/gui/HistoryPanel.h"
#include "app/gui/MainWindow.h"
#include "store/HistoryStore.h"
#include "store/SqliteCursor.h"
#include "store/SqliteDatabase.h"

extern char** environ;

namespace {

using namespace korvel;
using Clock = std::chrono::steady_clock;

constexpr int kRecords = 1'000'000;
constexpr int kDays = 365;

class QuietDialogs final : public app::Dialogs {
public:
    void message(const QString&, const QString&, app::BoxIcon) override {}
    bool okCancel(const QString&, const QString&, app::BoxIcon) override { return false; }
    bool yesNo(const QString&, const QString&, app::BoxIcon) override { return false; }
    bool confirmClose() override { return false; }
    std::optional<QString> textInput(const QString&, const QString&) override { return {}; }
    void openUrl(const QString&) override {}
};

QDate dayOf(int i) {
    return QDate(2025, 1, 1).addDays(static_cast<int>(int64_t(i) * kDays / kRecords));
}

void buildHistory(const std::filesystem::path& storage) {
    store::SqliteDatabase db;
    store::HistoryStore history(db);
    if (!history.openOrCreate(storage) || !db.begin()) std::abort();
    store::SqliteCursor insert =
        db.query("insert into tiaoma(Date,time,user,tiaoma,beizhu) values(?,?,?,?,'')");
    for (int i = 0; i < kRecords; ++i) {
        char code[32];
        std::snprintf(
            code, sizeof code, "69%011llu",
            static_cast<unsigned long long>((uint64_t(i) * 2654435761u) % 100000000000ull));
        insert.bindText(1, dayOf(i).toString("yyyyMMdd").toStdString());
        insert.bindText(2, "12:00:00");
        insert.bindText(3, "dev" + std::to_string(i % 20));
        insert.bindText(4, code);
        if (!insert.execute()) std::abort();
    }
    insert.finalize();
    if (!db.commit() || !db.close()) std::abort();
}

struct Fixture {
    Fixture() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "korvel-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        root = pattern;
        buildHistory(root / "Korvel");
        app::GuiConfig c;
        c.storage = root / "Korvel";
        c.port = 0;
        c.programFolder = root;
        c.fetch = [](const std::string&) { return std::string(); };
        c.exitProgram = [](int) {};
        c.localAddresses = [] { return std::vector<std::string>{"127.0.0.1"}; };
        window = std::make_unique<app::MainWindow>(dialogs);
        shell = std::make_unique<app::GuiShell>(c, *window, dialogs);
        window->show();
        shell->start();
        if (!shell->waitForStartup(60000)) std::abort();
    }
    ~Fixture() {
        shell.reset();
        window.reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::filesystem::path root;
    QuietDialogs dialogs;
    std::unique_ptr<app::MainWindow> window;
    std::unique_ptr<app::GuiShell> shell;
};

Fixture& fixture() {
    static Fixture* f = new Fixture;
    return *f;
}

void BM_ShowDayToScreen(benchmark::State& state) {
    Fixture& f = fixture();
    int day = 100;
    for (auto _ : state) {
        f.window->calendar()->setSelectedDate(QDate(2025, 1, 1).addDays(day++ % kDays));
        f.shell->showDay();
        f.window->historyBox()->viewport()->repaint();
    }
    state.counters["lines"] = f.window->historyBox()->blockCount();
}

void BM_LiveSearchToScreen(benchmark::State& state) {
    Fixture& f = fixture();
    QAction* tick = f.window->actions().liveSearch;
    if (!tick->isChecked()) tick->trigger();
    QPlainTextEdit* results = f.window->liveSearchBox();
    int n = 0;
    for (auto _ : state) {
        const QString before = results->toPlainText();
        // Different texts each time: "12345" with a changing last digit.
        f.window->addSearchBox()->setText(QStringLiteral("1234%1").arg(n++ % 10));
        QDeadlineTimer deadline(5000);
        while (results->toPlainText() == before && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        results->viewport()->repaint();
        if (deadline.hasExpired()) state.SkipWithError("no result");
    }
    state.counters["lines"] = results->blockCount();
}

void BM_HistoryCommandSearch(benchmark::State& state) {
    Fixture& f = fixture();
    const std::string storage = (f.root / "Korvel").string();
    int n = 0;
    for (auto _ : state) {
        const std::string text = "5678" + std::to_string(n++ % 10);
        std::vector<std::string> args{KORVEL_BIN, "history",   "--search",
                                      text,       "--storage", storage};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        if (posix_spawn(&pid, KORVEL_BIN, &actions, nullptr, argv.data(), environ) != 0)
            state.SkipWithError("spawn");
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("exit");
    }
}

BENCHMARK(BM_ShowDayToScreen)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_LiveSearchToScreen)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_HistoryCommandSearch)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
