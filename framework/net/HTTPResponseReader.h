#pragma once
// Reads one HTTP/1.0 response from its bytes as they arrive: the status line
// and the header block, then the body as it came (no decoding of any kind).
// It knows no socket: HTTPSocket hands it what it reads, and anything else
// can feed it bytes of its own.
//
//   fw::HTTPResponseReader reader(fw::HTTPResponseReader::kDefaultBodyCap);
//   reader.Feed("HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhel");
//   reader.Feed("lo");
//   reader.Complete();    // true: the announced body is in
//   reader.TakeBody();    // "hello"
//
// Without Content-Length (or with 0, and always for 401 and 407) the body
// runs to the end of the stream, which End() reports. Where the header block
// ends is decided by the bytes in hand when it is first found: the line end
// the bytes use, then LF LF, CR LF CR LF and CR CR, in that order.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "framework/net/HTTPError.h"
#include "framework/net/InternetHeaders.h"

namespace fw {

class HTTPResponseReader {
 public:
  static constexpr int64_t kDefaultBodyCap = int64_t{512} << 20;
  // The longest header block taken in, its double line end included.
  static constexpr size_t kHeaderCap = size_t{1} << 20;

  // A reader for one response whose body may hold up to bodyCap bytes
  // (<= 0: kDefaultBodyCap).
  explicit HTTPResponseReader(int64_t bodyCap = kDefaultBodyCap);

  // Takes the response's next bytes; returns how many it took: all of them
  // until the response is complete, none after. A yield point (once for every
  // header line); raises ThreadKilled when the calling thread is killed.
  size_t Feed(std::string_view bytes);
  // Where the response's next bytes can be written, at most atMost of them:
  // straight behind the body once the header block is read. Empty once the
  // response is complete. Took then says how many were written.
  std::span<char> Room(size_t atMost);
  // The first n bytes of the last Room hold the response's next bytes. The
  // same yield point as Feed.
  void Took(size_t n);
  // The stream has ended: the response is complete, with ShortBody when an
  // announced body is not whole. Nothing happens once it is complete.
  void End();

  // True once the response is whole, cut short or past a limit.
  bool Complete() const { return complete_; }
  // How it ended: None (whole, or to the end of the stream), ShortBody,
  // BodyTooLarge (the body holds the cap's bytes) or HeaderTooLarge (no end
  // of the header block within kHeaderCap); None while not complete.
  HTTPError Outcome() const { return outcome_; }
  // The status code; 0 until a header block was read or when its first line
  // has no number there.
  int32_t StatusCode() const { return statusCode_; }
  // The header lines, in their order; empty until a header block was read.
  const InternetHeaders& Headers() const { return headers_; }
  // The body bytes taken so far.
  size_t BodySize() const { return bodyLength_; }
  // The body so far, handed over; the reader holds none after.
  std::string TakeBody();

 private:
  void ScanForHeaderEnd();
  void ParseHeaderBlock(std::string_view block);
  char* BodyRoom(size_t bytes);
  void TakeBodyBytes(std::string_view bytes);
  void CheckBodyEnd();
  void Finish(HTTPError outcome);
  size_t HeaderLimit() const;

  int64_t cap_;
  bool complete_ = false;
  HTTPError outcome_ = HTTPError::None;
  int32_t statusCode_ = 0;
  InternetHeaders headers_;
  bool headerDone_ = false;
  int64_t contentLength_ = -1;  // -1: not given
  bool closeDelimited_ = true;

  // The body is body_'s first bodyLength_ bytes; the rest is room for what comes next.
  std::string body_;
  size_t bodyLength_ = 0;
  std::string pending_;  // response bytes while the header block is not complete
  std::string scratch_;  // the room for bytes of the header block

  // What has been seen of pending_ so far, for finding the end of the header block.
  size_t scanned_ = 0;
  bool hasCrLf_ = false, hasLf_ = false, hasCr_ = false;
  size_t crLfCrLf_ = std::string::npos, lfLf_ = std::string::npos, crCr_ = std::string::npos;
};

}  // namespace fw
