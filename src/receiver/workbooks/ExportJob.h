#pragma once
// A record export run for a front end: the records are read through a
// connection of their own on a worker thread, so phones are answered during
// all of it (a large workbook's packing included). Progress and the end reach
// the receiver's thread through the executor.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "export/RecordExport.h"
#include "receiver/Executor.h"

namespace korvel::receiver {

class ExportJob {
public:
    struct Hooks {
        std::function<void(int64_t done, int64_t total)> progress;  // now and then
        std::function<void(const exporting::ExportResult&)> done;   // once, at the end
    };

    // Starts at once; `executor` must outlive the job. The history file is
    // read from `storage`.
    ExportJob(const std::filesystem::path& storage, exporting::ExportRequest request,
              Executor& executor, Hooks hooks);
    // Waits for the worker; its last reports are dropped.
    ~ExportJob();
    ExportJob(const ExportJob&) = delete;
    ExportJob& operator=(const ExportJob&) = delete;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::thread worker_;
};

}  // namespace korvel::receiver
