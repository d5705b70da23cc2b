#include "app/win32/RecordExporter.h"

#include <shellapi.h>

#include <memory>
#include <thread>

#include "app/win32/ChineseButtons.h"
#include "app/win32/ControlText.h"
#include "app/win32/ProgressWindow.h"
#include "app/win32/SaveDialog.h"
#include "export/ExportTexts.h"
#include "receiver/Receiver.h"
#include "receiver/workbooks/CheckTool.h"
#include "receiver/workbooks/ExportJob.h"

namespace korvel::app::win32 {

namespace {

// The main window takes no input while an export runs.
class Disabled {
public:
    explicit Disabled(HWND window) : window_(window) { EnableWindow(window_, FALSE); }
    ~Disabled() { EnableWindow(window_, TRUE); }
    Disabled(const Disabled&) = delete;
    Disabled& operator=(const Disabled&) = delete;

private:
    HWND window_;
};

}  // namespace

bool runMessagesUntil(const std::function<bool()>& done) {
    MSG msg;
    while (!done()) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        if (got < 0) return false;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

RecordExporter::RecordExporter(HWND main, receiver::Receiver& receiver,
                               std::function<std::string()> day, std::wstring wpsAddress)
    : main_(main), receiver_(receiver), day_(std::move(day)), wpsAddress_(std::move(wpsAddress)) {}

void RecordExporter::noticeOnce() {
    if (noticeShown_) return;
    noticeShown_ = true;
    messageBox(main_, fromGbk(exporting::texts::reminder()),
               fromGbk(exporting::texts::textFallbackNote()) + wpsAddress_, MB_ICONINFORMATION);
}

void RecordExporter::exportRecords(bool wholeHistory) {
    if (running_) return;  // the tray menu stays usable while one runs
    running_ = true;
    std::optional<exporting::ExportResult> result;
    {
        Disabled disabled(main_);
        std::optional<std::string> day;
        if (!wholeHistory) day = day_();
        const auto choice = askSaveFile(main_, fromGbk(exporting::defaultExportName(day)));
        if (!choice) {
            running_ = false;
            return;
        }
        const exporting::ExportTarget target =
            exporting::exportTarget(choice->file, choice->text ? exporting::ExportFormat::Text
                                                               : exporting::ExportFormat::Workbook);
        ProgressWindow progress(main_);
        progress.show();
        receiver::ExportJob job(
            receiver_.storageFolder(), {day, target.file, target.format, true},
            receiver_.executor(),
            {[&progress](int64_t done, int64_t total) { progress.setProgress(done, total); },
             [&result](const exporting::ExportResult& r) { result = r; }});
        runMessagesUntil([&result] { return result.has_value(); });
    }
    running_ = false;
    if (!result) return;  // the program is ending
    finish(result->ok, result->fellBack, result->error, result->written.wstring());
}

void RecordExporter::exportResults(const check::CheckGrid& rows, const std::string& day) {
    if (running_) return;
    running_ = true;
    std::optional<check::ResultsExport> result;
    {
        Disabled disabled(main_);
        const auto choice = askSaveFile(main_, fromGbk(check::defaultResultsName(day)));
        if (!choice) {
            running_ = false;
            return;
        }
        const auto target = receiver::CheckTool::resultsTarget(choice->file, choice->text);
        // The rows as they are now, written on a worker while phones are
        // served; stored records may mark the grid meanwhile.
        check::CheckGrid copy;
        copy.rows = rows.rows;
        ProgressWindow progress(main_);
        progress.show();
        // Shared with the posted note, which may run after this returns when the program ends.
        auto written = std::make_shared<bool>(false);
        std::thread worker([&, written] {
            result = receiver::CheckTool::writeResults(copy, target);
            receiver_.executor().post([written] { *written = true; });
        });
        runMessagesUntil([&written] { return *written; });
        worker.join();
    }
    running_ = false;
    if (!result) return;
    finish(result->ok, result->fellBack, result->error, result->written.wstring());
}

void RecordExporter::finish(bool ok, bool fellBack, const std::string& error,
                            const std::wstring& written) {
    if (fellBack) noticeOnce();
    if (!ok) {
        messageBox(main_, fromGbk(exporting::texts::exportFailedTitle()), wide(error),
                   MB_ICONERROR);
        return;
    }
    messageBox(main_, L"", fromGbk(exporting::texts::exported()), MB_ICONINFORMATION);
    ShellExecuteW(nullptr, L"open", written.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace korvel::app::win32
