#pragma once

#include <string>
#include <utility>
#include <vector>

namespace qd::test {

struct ZipEntry {
  std::string name;  // written as given: bytes that are not UTF-8 stay without the UTF-8 flag
  std::string data;
  bool store = false;  // no compression, so tests can find and damage the bytes
};

// The bytes of a ZIP archive holding the entries in order, built with libzip.
std::string makeZip(const std::vector<ZipEntry>& entries);

}  // namespace qd::test
