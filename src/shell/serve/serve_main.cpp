#include "shell/serve/serve_main.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "commands/command_table.h"
#include "commands/router.h"
#include "commands/startup.h"
#include "lib/random.h"
#include "shell/serve/serve_server.h"
#include "shell/serve/termination_signals.h"

namespace qd {

int runServe(int port) {
  // Before anything else: a signal from here on ends the run on ordinary code paths, so the
  // database closes cleanly.
  TerminationSignals signals;
  auto state = startApp(nullptr);
  Router router(*state, commandTable());
  bool served = false;
  std::atomic<bool> signalled{false};
  {
    ServeServer server(router, state->events, randomHex(32));
    server.bind(port);
    std::cout << "Serving on " << server.url() << std::endl;
    std::thread watcher([&] {
      if (signals.wait() == 0) return;
      signalled = true;
      // Commands in flight hold the server's threads until they answer: stop them first.
      router.shutdown();
      server.stop();
    });
    served = server.listen();
    signals.wake();
    watcher.join();
  }
  if (!router.shutdown()) {
    // What is still running uses the state below; ending now is the only safe way out. Every
    // committed transaction is in the database already.
    std::cerr << "Background work did not stop in time; exiting without it." << std::endl;
    std::_Exit(1);
  }
  // A signal that came before the server was listening stops it as well; that is no failure.
  if (!served && !signalled) {
    std::cerr << "error while running Quenderby: cannot serve on 127.0.0.1:" << port << std::endl;
    return 1;
  }
  return 0;
}

}  // namespace qd
