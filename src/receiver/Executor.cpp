#include "receiver/Executor.h"

#include <future>

namespace korvel::receiver {

void Executor::runAndWait(const std::function<void()>& f) {
    if (onThread()) {
        f();
        return;
    }
    std::promise<void> done;
    post([&] {
        f();
        done.set_value();
    });
    done.get_future().wait();
}

}  // namespace korvel::receiver
