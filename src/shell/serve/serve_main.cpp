#include "shell/serve/serve_main.h"

#include <pthread.h>
#include <signal.h>

#include <iostream>
#include <thread>

#include "commands/command_table.h"
#include "commands/router.h"
#include "commands/startup.h"
#include "lib/random.h"
#include "shell/serve/serve_server.h"

namespace qd {

int runServe(int port) {
  // Signals go to one waiting thread, so shutdown happens on ordinary code paths and the
  // database closes cleanly.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  auto state = startApp(nullptr);
  Router router(*state, commandTable());
  ServeServer server(router, state->events, randomHex(32));
  server.bind(port);
  std::cout << "Serving on " << server.url() << std::endl;

  std::thread([&server, signals] {
    int received = 0;
    sigwait(&signals, &received);
    server.stop();
  }).detach();
  server.listen();
  return 0;
}

}  // namespace qd
