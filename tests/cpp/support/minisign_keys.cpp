/*
 * Drives the minisign command-line tool to make a passwordless key pair in a temporary directory
 * and to sign files with it. Outputs are read back as whole files, and libsodium turns the
 * public-key file into Base64. runShell throws when a command exits with anything but 0.
 * readTextFile and writeTextFile throw on any I/O failure.
 */
#include "support/minisign_keys.h"

#include <sodium.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace qd::test {

std::string readTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  // The file is read in binary mode, so its bytes come back unchanged.
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeTextFile(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
  // The stream state is checked after writing, so a failed open or a failed write both throw.
  if (!out) throw std::runtime_error("cannot write " + path);
}

void runShell(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("command failed: " + command);
}

MinisignKeys::MinisignKeys() {
  // -W makes the key without a password; stdin from /dev/null means no prompt can block, and
  // output is discarded. Paths are in single quotes so spaces in them survive the shell.
  runShell("minisign -G -W -p '" + dir_.file("key.pub") + "' -s '" + dir_.file("key.sec") +
           "' </dev/null >/dev/null");
  publicKeyFile_ = readTextFile(dir_.file("key.pub"));
}

std::string MinisignKeys::publicKeyBase64() const {
  // The encoded length includes the terminating NUL, so the string built from out.data() ends
  // exactly after the Base64 text.
  std::vector<char> out(
      sodium_base64_ENCODED_LEN(publicKeyFile_.size(), sodium_base64_VARIANT_ORIGINAL));
  sodium_bin2base64(out.data(), out.size(),
                    reinterpret_cast<const unsigned char*>(publicKeyFile_.data()),
                    publicKeyFile_.size(), sodium_base64_VARIANT_ORIGINAL);
  return std::string(out.data());
}

std::string MinisignKeys::sign(const std::string& path, const std::string& trustedComment,
                               bool legacy) const {
  // The signature is written beside the signed file with ".minisig" appended.
  std::string signature = path + ".minisig";
  // -l asks for a legacy signature; without it the tool signs prehashed. The trusted comment goes
  // in through -t.
  runShell(std::string("minisign -S ") + (legacy ? "-l " : "") + "-s '" + dir_.file("key.sec") +
           "' -m '" + path + "' -x '" + signature + "' -t '" + trustedComment +
           "' </dev/null >/dev/null");
  return readTextFile(signature);
}

}  // namespace qd::test
