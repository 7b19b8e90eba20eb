#pragma once

#include <string>

namespace qd {

// Opens the desktop window and runs until it closes; returns the exit status. Throws when
// start-up fails.
int runDesktop(int argc, char** argv);

// Flags only the desktop face understands ("--testing", "--report-first-paint").
bool isDesktopArgument(const std::string& arg);

}  // namespace qd
