#pragma once
// Whether the receiver could listen on a port, asked by binding a socket for
// a moment. A port that is taken counts as bound: the running receiver may be
// the one holding it.
#include "link/PortChoice.h"

namespace korvel::app {

link::BindOutcome probeBind(int port);

}  // namespace korvel::app
