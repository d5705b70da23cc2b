#include "app/cli/CallerStreams.h"

namespace korvel::app {

// A POSIX program always has the standard streams its caller gave it.
void useCallerStreams() {}

}  // namespace korvel::app
