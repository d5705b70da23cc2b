#pragma once
// A test desktop whose programs all run in one process group (its script ran
// setsid), those the session bus starts on demand included: stopping the
// group leaves none of them behind.
#include "x11/ChildProcess.h"

namespace korvel::testing {

// Sends TERM to the group `leader` leads, reaps the leader, waits (≤ 5 s)
// until no member runs, then sends KILL to whatever is left.
void stopProcessGroup(ChildProcess& leader);

}  // namespace korvel::testing
