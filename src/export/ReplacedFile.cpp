#include "export/ReplacedFile.h"

#include "export/ExportFailure.h"

namespace korvel::exporting {

bool ReplacedFile::commit() {
    if (!ok()) return false;
    const bool committed = file_.commit();
    noteFailure();
    return committed;
}

void ReplacedFile::noteFailure() {
    const auto& failure = file_.failure();
    if (!failure) return;
    error_ = failure->step == files::ReplaceStep::Create
                 ? cannotCreateFile(target(), failure->reason)
                 : cannotWriteFile(target(), failure->reason);
}

}  // namespace korvel::exporting
