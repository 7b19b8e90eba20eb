/*
 * Writes a new self-signed certificate and its key into dir by running openssl through the shell,
 * and throws when the command exits with a nonzero status.
 */
#include "support/tls_files.h"

#include <cstdlib>
#include <stdexcept>

namespace qd::test {

TlsFiles::TlsFiles(const std::string& dir)
    : certFile(dir + "/cert.pem"), keyFile(dir + "/key.pem") {
  // The paths are wrapped in single quotes for the shell. -nodes leaves the key unencrypted, so it
  // loads without a passphrase.
  std::string command =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost "
      "-addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout '" +
      keyFile + "' -out '" + certFile + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0)
    throw std::runtime_error("openssl could not make a certificate");
}

}  // namespace qd::test
