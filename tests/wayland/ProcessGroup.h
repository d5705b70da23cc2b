#pragma once
// A test desktop whose programs all run in one process group (its script ran
// setsid), those the session bus starts on demand included: stopping the
// group leaves none of them behind.
#include "x11/ChildProcess.h"

namespace korvel::testing {

// The start of a desktop's script: its output to the session log (descriptor
// 3 keeps the test's pipe for "ready"), and two waits, each bounded, for a
// socket file and for a name on the session bus.
inline constexpr const char* kScriptHelpers = R"sh(
exec 3>&1 > "$LOGS/session.log" 2>&1
socket() {
    i=0
    while [ ! -S "$1" ]; do
        i=$((i + 1)); [ "$i" -gt 1200 ] && { echo "no $1"; return 1; }; sleep 0.05
    done
}
owner() { gdbus wait --session --timeout 60 "$1" || { echo "no $1"; return 1; }; }
)sh";

// Sends TERM to the group `leader` leads, reaps the leader, waits (≤ 5 s)
// until no member runs, then sends KILL to whatever is left.
void stopProcessGroup(ChildProcess& leader);

}  // namespace korvel::testing
