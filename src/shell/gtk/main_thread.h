#pragma once

#include <functional>

namespace qd {

// Queues fn to run on the GTK main thread (the default main context). Callable from any thread;
// from the main thread itself it still runs later, never re-entrantly.
void runOnMainThread(std::function<void()> fn);

}  // namespace qd
