/*
 * Reads the command-line flags and either prints the version, prints usage, or runs a mode. With
 * GTK support built in and a display present it opens the desktop window; otherwise it serves the
 * page on loopback at the given port.
 */
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "lib/version.h"
#include "shell/serve/serve_main.h"

#ifdef QD_WITH_GTK
#include "shell/gtk/desktop_main.h"
#endif

namespace {

// Exit code 2 marks bad arguments, apart from 1 for a failure while running.
int usage() {
  std::cerr << "usage: quenderby [--serve [--port N]] [--version]\n";
  return 2;
}

// Used only in GTK builds. A set but empty DISPLAY or WAYLAND_DISPLAY counts as absent.
[[maybe_unused]] bool hasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x != nullptr && x[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

}  // namespace

int main(int argc, char** argv) {
  bool serve = false;
  int port = 0;
  // "--version" exits at once wherever it stands. A "--port" with nothing after it falls through
  // to usage.
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--version") {
      std::cout << qd::kAppName << " " << qd::kVersion << "\n";
      return 0;
    } else if (arg == "--serve") {
      serve = true;
    } else if (arg == "--port" && i + 1 < argc) {
      char* end = nullptr;
      long value = std::strtol(argv[++i], &end, 10);
      // Rejects trailing characters such as "80x", negative values and values above 65535.
      if (end == nullptr || *end != '\0' || value < 0 || value > 65535) return usage();
      port = static_cast<int>(value);
    }
#ifdef QD_WITH_GTK
    else if (qd::isDesktopArgument(arg)) {
    }
#endif
    else {
      return usage();
    }
  }
  // An exception from either mode ends the program with code 1.
  try {
#ifdef QD_WITH_GTK
    if (!serve && hasDisplay()) return qd::runDesktop(argc, argv);
#endif
    if (!serve) std::cerr << "No display available: serving the page on loopback instead.\n";
    return qd::runServe(port);
  } catch (const std::exception& e) {
    std::cerr << "error while running Quenderby: " << e.what() << std::endl;
    return 1;
  }
}
