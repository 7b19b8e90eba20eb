/*
 * Maps a libcurl result code to the short error-kind string the page shows, grouping related
 * codes; every code not listed becomes "network".
 */
#include "http/error_kind.h"

namespace qd {

std::string errorKindOf(CURLcode code, bool bodyLimitHit) {
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return "url";
    case CURLE_READ_ERROR:
    case CURLE_FILE_COULDNT_READ_FILE:
      return "file";
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
      return "dns";
    case CURLE_COULDNT_CONNECT:
      return "connect";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
      return "tls";
    case CURLE_OPERATION_TIMEDOUT:
      return "timeout";
    case CURLE_TOO_MANY_REDIRECTS:
      return "redirects";
    case CURLE_WRITE_ERROR:
      // This code comes from a refused write, which counts as "too_large" only when bodyLimitHit
      // says the body cap caused it.
      return bodyLimitHit ? "too_large" : "network";
    case CURLE_ABORTED_BY_CALLBACK:
      return "cancelled";
    default:
      return "network";
  }
}

}  // namespace qd
