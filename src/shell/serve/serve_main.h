#pragma once

namespace qd {

// `quenderby --serve [--port N]`: the back end without a window, its page served on loopback.
// Returns the process exit code; start-up failures throw.
int runServe(int port);

}  // namespace qd
