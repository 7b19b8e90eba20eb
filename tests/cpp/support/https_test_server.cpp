#include "support/https_test_server.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>

namespace qd::test {

namespace {

// Lets unique_ptr free an OpenSSL object with its own free function, so each object is released on
// every exit path, including when require throws.
template <class T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* value) const { Free(value); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using ExtPtr = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION, X509_EXTENSION_free>>;

void require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

void addExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // The certificate is both issuer and subject here, since it signs itself; the "hash" key
  // identifier is taken from it.
  X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
  ExtPtr extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
  require(extension != nullptr, "extension");
  // X509_add_ext adds a copy, so the local extension is still freed by its ExtPtr.
  require(X509_add_ext(cert, extension.get(), -1) == 1, "add extension");
}

// A self-signed P-256 certificate for 127.0.0.1, valid for a day, written as PEM files.
void makeCertificate(const std::string& certPath, const std::string& keyPath) {
  KeyPtr key(EVP_EC_gen("P-256"));
  require(key != nullptr, "key");
  CertPtr cert(X509_new());
  require(cert != nullptr, "certificate");
  // The version number starts from zero, so 2 means X.509 v3, which extensions need.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  // Valid from an hour ago to a day ahead, so a small clock difference does not make it not yet
  // valid.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert.get(), name);
  addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
  addExtension(cert.get(), NID_subject_key_identifier, "hash");
  addExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1");
  require(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "sign");

  FILE* certFile = std::fopen(certPath.c_str(), "w");
  require(certFile != nullptr, "open certificate file");
  // The file is closed before the result is checked, so a failed write does not leave the handle
  // open when require throws.
  bool certOk = PEM_write_X509(certFile, cert.get()) == 1;
  std::fclose(certFile);
  require(certOk, "write certificate");
  FILE* keyFile = std::fopen(keyPath.c_str(), "w");
  require(keyFile != nullptr, "open key file");
  // No cipher is given, so the key is written unencrypted and the server loads it without a
  // password.
  bool keyOk = PEM_write_PrivateKey(keyFile, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
  std::fclose(keyFile);
  require(keyOk, "write key");
}

}  // namespace

HttpsTestServer::HttpsTestServer(const std::function<void(httplib::Server&)>& routes) {
  caFile_ = dir_.file("cert.pem");
  std::string keyFile = dir_.file("key.pem");
  makeCertificate(caFile_, keyFile);
  server_ = std::make_unique<httplib::SSLServer>(caFile_.c_str(), keyFile.c_str());
  if (!server_->is_valid()) throw std::runtime_error("test HTTPS server is not valid");
  routes(*server_);
  // The socket listens from here on, so clients may connect before the thread runs.
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("test HTTPS server could not bind");
  thread_ = std::thread([this] {
    server_->listen_after_bind();
    // Also set when listening ends early, so the destructor's wait cannot spin for ever.
    finished_ = true;
  });
}

HttpsTestServer::~HttpsTestServer() {
  // stop() does nothing until the loop runs, and the loop would then never end.
  while (!server_->is_running() && !finished_) std::this_thread::yield();
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string HttpsTestServer::url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace qd::test
