#pragma once

#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "lib/json.h"

namespace qd::bench {

// The process's peak resident set since the last reset, in bytes (Linux).
inline std::int64_t highWaterMark() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
  }
  return 0;
}

inline std::int64_t residentNow() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
  }
  return 0;
}

// Returns false where the kernel refuses the reset: the peak is then the whole process's.
inline bool resetHighWaterMark() {
  // Heap pages freed by the inputs' generation and earlier runs would otherwise still count as
  // resident and hide the measured step's own peak.
  malloc_trim(0);
  {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
  }
  return highWaterMark() <= residentNow() + (1 << 20);
}

// Runs a Node script that prints one JSON object; nullopt when Node, the script's package or the
// object is missing.
inline std::optional<Json> nodeJson(const std::string& command) {
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  if (pclose(pipe) != 0) return std::nullopt;
  try {
    return parseJson(out);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace qd::bench
