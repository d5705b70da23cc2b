#include "check/IsolatedRead.h"

namespace korvel::check {

BarcodeList readIsolated(const std::function<BarcodeList()>& read, const std::string&, ReadLimits) {
    return runReader(read);
}

}  // namespace korvel::check
