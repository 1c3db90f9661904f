#pragma once
#include <cstdint>
#include <ostream>
#include <string>

namespace fw {

// How an HTTP request ended: the client's own outcomes. A connection that
// failed with a system error is System, and the errno value (ECONNREFUSED,
// ECONNRESET ...) is kept beside it (HTTPSocket::SystemError).
enum class HTTPError : int32_t {
  None,                 // the body whole: to its Content-Length or, without one, to the close
  Timeout,              // the set silence passed without a byte of body
  System,               // the connection failed with a system error
  NameNotResolved,      // empty host, or no address for it
  InvalidPort,          // port outside 1..65535
  Tls,                  // TLS handshake, certificate check or TLS stream failed
  BodyTooLarge,         // the body grew past the cap; the result holds the cap's bytes
  ShortBody,            // the server closed before Content-Length bytes came
  HeaderTooLarge,       // no end of the header block within its limit
  ControlByteInAddress  // a control byte in the host part or the path: nothing sent
};

// The error's name ("ShortBody"); never fails.
std::string HTTPErrorName(HTTPError error);
// For test output: the name, not the number.
void PrintTo(HTTPError error, std::ostream* os);
inline std::ostream& operator<<(std::ostream& os, HTTPError error) {
  PrintTo(error, &os);
  return os;
}

// The error as one number, as HTTPSocket::ErrorCode gives it: 0 for None, -1
// for Timeout, systemError for System, and a code of its own (1001 and up)
// for each other outcome; never fails.
int32_t HTTPErrorCode(HTTPError error, int32_t systemError);

}  // namespace fw
