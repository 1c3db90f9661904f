#pragma once
// A small HTTP/1.0 client: one blocking GET at a time, over TCPSocket, in
// the clear or over TLS for "https://" addresses. While a request waits the
// calling cooperative thread gives way (and can be killed); the time-out is
// on silence, counted in ticks of the runtime clock.
//
//   fw::HTTPSocket http;
//   std::string page = http.Get("http://blog.example/page/1", 30);
//   // page is the body, whatever the status; http.Error() says why it may be short
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/net/HTTPError.h"
#include "framework/net/HTTPResponseReader.h"
#include "framework/net/InternetHeaders.h"
#include "framework/net/TCPSocket.h"

namespace fw {

class HTTPSocket {
 public:
  static constexpr int64_t kDefaultBodyCap = HTTPResponseReader::kDefaultBodyCap;
  // The longest header block taken in, its double line end included.
  static constexpr size_t kHeaderCap = HTTPResponseReader::kHeaderCap;
  static constexpr int32_t kDefaultTlsPort = 443;

  // Request headers "Accept: */*", "Accept-Language: en", "Content-length: 0".
  HTTPSocket();

  // The port of "http://" (and scheme-less) addresses that give none.
  int32_t DefaultPort = 80;

  // Sets a request header for the next requests; an empty value removes it.
  void SetRequestHeader(std::string_view name, std::string_view value);
  const InternetHeaders& RequestHeaders() const { return requestHeaders_; }

  // Fetches address and returns the body bytes as they came, whatever the
  // status code; "" when no body byte arrived (no connection, refused, ...).
  // Gives up after timeoutSeconds of silence (<= 0: never), returning what
  // arrived until then with Error() Timeout. An address whose host part or
  // path holds a control byte (below 0x20, or 0x7F) gives "" at once with
  // ControlByteInAddress: nothing is looked up, connected or sent. A header
  // block past kHeaderCap gives "" with HeaderTooLarge. Follows no redirect.
  // A yield point; raises ThreadKilled when the calling thread is killed meanwhile.
  std::string Get(const std::string& address, int32_t timeoutSeconds);

  // The status code of the last response; 0 when no status line was read.
  int32_t HTTPStatusCode() const { return reader_.StatusCode(); }
  // How the last request ended: None when its body is whole, to its
  // Content-Length or (without one) to the server's close; else why not.
  HTTPError Error() const { return error_; }
  // The system's errno value when Error() is System; else 0.
  int32_t SystemError() const { return systemError_; }
  // Error() as one number: 0 none, -1 time-out, the errno value of a system
  // error, else the outcome's own code (HTTPErrorCode).
  int32_t ErrorCode() const { return HTTPErrorCode(error_, systemError_); }
  // The header lines of the last response, in their order; empty when none.
  const InternetHeaders& ResponseHeaders() const { return reader_.Headers(); }

  // The largest body a request takes in; <= 0 puts kDefaultBodyCap back.
  static void SetBodyCap(int64_t bytes);
  static int64_t BodyCap();

 private:
  struct Request;
  Request Target(const std::string& address) const;
  void WaitForResponse(const Request& request, int32_t timeoutSeconds);
  bool SendOnceReady(const Request& request);
  void ReadWhatArrived();
  bool Ended();

  InternetHeaders requestHeaders_;
  TCPSocket socket_;
  HTTPResponseReader reader_;
  HTTPError error_ = HTTPError::None;
  int32_t systemError_ = 0;
};

}  // namespace fw
