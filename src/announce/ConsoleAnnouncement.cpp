#include "announce/ConsoleAnnouncement.h"

#include "announce/ConsoleCodeView.h"
#include "announce/ServiceAddress.h"

namespace korvel::announce {
namespace {

ConnectionCode::Sources sourcesWith(std::function<int()> port) {
    ConnectionCode::Sources sources;
    sources.port = std::move(port);
    return sources;
}

// The view and the code live together, owned by whoever still needs them.
struct ConsoleCode {
    ConsoleCode(std::FILE* stream, std::function<int()> port, std::function<void()> onFatal)
        : view(stream, std::move(onFatal)),
          code(view, publicAddress, sourcesWith(std::move(port))) {}
    std::shared_ptr<PublicAddress> publicAddress = std::make_shared<PublicAddress>();
    ConsoleCodeView view;
    ConnectionCode code;
};

}  // namespace

ConsoleAnnouncement announceOnConsole(std::FILE* stream, std::function<int()> port,
                                      std::string_view serviceUrl, std::function<void()> onFatal) {
    auto holder = std::make_shared<ConsoleCode>(stream, std::move(port), std::move(onFatal));
    ConsoleAnnouncement result{std::shared_ptr<ConnectionCode>(holder, &holder->code), true, {}};
    holder->code.rebuildConnectionCode();

    const auto base = serviceBase(serviceUrl);
    if (!base) {
        result.serviceUrlValid = false;
        return result;
    }
    auto running = std::make_shared<std::atomic<bool>>(true);
    result.lookupRunning = running;
    startPublicAddressLookup(holder->publicAddress, addressEndpoints(*base), [holder, running] {
        holder->code.rebuildConnectionCode();
        running->store(false);
    }).detach();
    return result;
}

}  // namespace korvel::announce
