#pragma once
// "导出当日记录", "导出全部记录" and the check tool's "导出结果": the save
// dialog, the progress window, the writing on a worker while this thread
// runs its messages (phones are served meanwhile, the main window is
// disabled), the one-time notice when the workbook could not be written, and
// the finished file opened. The writing itself is the receiver's.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "check/CheckGrid.h"

namespace korvel::receiver {
class Receiver;
}

namespace korvel::app::win32 {

class RecordExporter {
public:
    // `day`: the calendar's day ("yyyyMMdd"); `wpsAddress`: the spreadsheet
    // download named in the notice.
    RecordExporter(HWND main, receiver::Receiver& receiver, std::function<std::string()> day,
                   std::wstring wpsAddress);

    void exportRecords(bool wholeHistory);
    // The check tool's rows as they are now (refreshed by the caller).
    void exportResults(const check::CheckGrid& rows, const std::string& day);
    // The notice of a text file written in the workbook's place, once a run.
    void noticeOnce();
    bool running() const { return running_; }

private:
    void finish(bool ok, bool fellBack, const std::string& error, const std::wstring& written);

    HWND main_;
    receiver::Receiver& receiver_;
    std::function<std::string()> day_;
    std::wstring wpsAddress_;
    bool running_ = false;
    bool noticeShown_ = false;
};

// Runs this thread's messages until `done` holds; false when the program is
// ending (its quit message is put back for the main loop).
bool runMessagesUntil(const std::function<bool()>& done);

}  // namespace korvel::app::win32
