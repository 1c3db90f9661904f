/*
 * Turns an HTTPError into a readable name for logs and test output, and into one integer code in
 * which the three connection failures reuse TCPSocket's own constants.
 */
#include "framework/net/HTTPError.h"

#include "framework/net/TCPSocket.h"

namespace fw {

std::string HTTPErrorName(HTTPError error) {
  switch (error) {
    case HTTPError::None:
      return "None";
    case HTTPError::Timeout:
      return "Timeout";
    case HTTPError::System:
      return "System";
    case HTTPError::NameNotResolved:
      return "NameNotResolved";
    case HTTPError::InvalidPort:
      return "InvalidPort";
    case HTTPError::Tls:
      return "Tls";
    case HTTPError::BodyTooLarge:
      return "BodyTooLarge";
    case HTTPError::ShortBody:
      return "ShortBody";
    case HTTPError::HeaderTooLarge:
      return "HeaderTooLarge";
    case HTTPError::ControlByteInAddress:
      return "ControlByteInAddress";
  }
  // Reached only for a value outside the listed ones, such as a cast integer: 12 gives "HTTPError
  // 12".
  return "HTTPError " + std::to_string(static_cast<int32_t>(error));
}

void PrintTo(HTTPError error, std::ostream* os) { *os << HTTPErrorName(error); }

int32_t HTTPErrorCode(HTTPError error, int32_t systemError) {
  switch (error) {
    case HTTPError::None:
      return 0;
    case HTTPError::Timeout:
      return -1;
    case HTTPError::System:
      // The errno value is passed through unchanged, so System cannot be told apart from other
      // outcomes by its sign alone.
      return systemError;
    // The connection layer's codes, as the connection gives them.
    case HTTPError::NameNotResolved:
      return TCPSocket::kErrorNameNotResolved;
    case HTTPError::InvalidPort:
      return TCPSocket::kErrorInvalidPort;
    case HTTPError::Tls:
      return TCPSocket::kErrorTls;
    case HTTPError::BodyTooLarge:
      // Codes of this client's own, 1101 to 1104, one for each outcome.
      return 1101;
    case HTTPError::ShortBody:
      return 1102;
    case HTTPError::HeaderTooLarge:
      return 1103;
    case HTTPError::ControlByteInAddress:
      return 1104;
  }
  // An unlisted value falls back to systemError.
  return systemError;
}

}  // namespace fw
