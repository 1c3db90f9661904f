#include "framework/net/HTTPSocket.h"

#include <algorithm>

#include "framework/runtime/Clock.h"
#include "framework/runtime/Int32.h"
#include "framework/runtime/Thread.h"
#include "framework/text/Text.h"

namespace fw {

namespace {

// Bytes asked of the socket at a time, and taken in one pass of the wait
// loop before the thread gives way again.
constexpr size_t kChunk = 256 * 1024;
constexpr size_t kPassLimit = 4 * kChunk;

int64_t& BodyCapSlot() {
  static int64_t cap = HTTPSocket::kDefaultBodyCap;
  return cap;
}

// True when text holds a control byte: one that would end or split a line of
// the request on the wire (CR, LF, NUL, ...).
bool HasControlByte(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
  });
}

// The inactivity time-out: a deadline in ticks of the runtime clock, set anew
// whenever the connection state or the body's size changes.
class SilenceTimer {
 public:
  // seconds <= 0: no time-out.
  explicit SilenceTimer(int32_t seconds)
      : clock_(TheClock()),
        span_(seconds > 0 ? int64_t{seconds} * 60 : 0),
        deadline_(clock_.Ticks() + span_) {}

  // How long the next real wait may last: until the tick count is past the
  // deadline; -1 (no limit) without a time-out.
  int RealWaitMs() {
    if (span_ <= 0) return clock_.RealWaitMs(-1);
    const int64_t pastMs = ((deadline_ + 1) * 1000 + 59) / 60;
    return clock_.RealWaitMs(std::max<int64_t>(0, pastMs - clock_.NowMs()));
  }

  // Notes what the connection shows now; true once the silence has lasted
  // past the time-out.
  bool Expired(bool connected, size_t bodySize) {
    if (connected != lastConnected_ || bodySize != lastSize_) {
      lastConnected_ = connected;
      lastSize_ = bodySize;
      deadline_ = clock_.Ticks() + span_;
    }
    return span_ > 0 && clock_.Ticks() > deadline_;
  }

 private:
  Clock& clock_;
  const int64_t span_;
  int64_t deadline_;
  bool lastConnected_ = false;
  size_t lastSize_ = 0;
};

}  // namespace

// Where a request goes and what its request line and Host line say.
struct HTTPSocket::Request {
  bool tls = false;
  std::string serverPart;  // host, and ":" and the port when the address gives one
  std::string host;
  int32_t port = 0;
  std::string path;
};

HTTPSocket::HTTPSocket() {
  requestHeaders_.SetHeader("Accept", "*/*");
  requestHeaders_.SetHeader("Accept-Language", "en");
  requestHeaders_.SetHeader("Content-length", "0");
}

void HTTPSocket::SetRequestHeader(std::string_view name, std::string_view value) {
  if (value.empty()) {
    requestHeaders_.Delete(name);
  } else {
    requestHeaders_.SetHeader(name, value);
  }
}

void HTTPSocket::SetBodyCap(int64_t bytes) { BodyCapSlot() = bytes > 0 ? bytes : kDefaultBodyCap; }

int64_t HTTPSocket::BodyCap() { return BodyCapSlot(); }

std::string HTTPSocket::Get(const std::string& address, int32_t timeoutSeconds) {
  // Nothing of an earlier request may leak into this one.
  reader_ = HTTPResponseReader(BodyCap());
  error_ = HTTPError::None;
  systemError_ = 0;

  const Request request = Target(address);
  if (HasControlByte(request.serverPart) || HasControlByte(request.path)) {
    // Sent as written they would put lines of the page's choosing on the wire.
    socket_.Close();
    error_ = HTTPError::ControlByteInAddress;
    return {};
  }

  // Close the connection however the wait ends, a kill included.
  struct Closer {
    TCPSocket& s;
    ~Closer() { s.Close(); }
  } closer{socket_};
  socket_.Connect(request.host, request.port, request.tls);
  WaitForResponse(request, timeoutSeconds);
  return reader_.TakeBody();
}

// The address split: the scheme only chooses TLS; the server part runs to the
// first "/", the path is the rest (or "/"), and the port is the number after
// the server part's first ":" unless that is 0.
HTTPSocket::Request HTTPSocket::Target(const std::string& address) const {
  Request r;
  std::string_view rest = address;
  const size_t scheme = rest.find("://");
  if (scheme != std::string_view::npos) {
    r.tls = StrEq(rest.substr(0, scheme), "https");
    rest.remove_prefix(scheme + 3);
  }
  const size_t slash = rest.find('/');
  r.serverPart = std::string(rest.substr(0, slash));
  r.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
  const size_t colon = r.serverPart.find(':');
  r.host = r.serverPart.substr(0, colon);
  r.port = colon == std::string::npos ? 0 : DoubleToInt32(Val(r.serverPart.substr(colon + 1)));
  if (r.port == 0) r.port = r.tls ? kDefaultTlsPort : DefaultPort;
  return r;
}

// Passes of poll, send, read, until the response is over or the silence lasts
// past the time-out; the thread gives way after every pass.
void HTTPSocket::WaitForResponse(const Request& request, int32_t timeoutSeconds) {
  SilenceTimer silence(timeoutSeconds);
  bool sent = false;
  for (;;) {
    sent = sent || SendOnceReady(request);
    socket_.Poll(silence.RealWaitMs());
    sent = sent || SendOnceReady(request);
    ReadWhatArrived();
    if (Ended()) return;
    if (silence.Expired(socket_.IsConnected(), reader_.BodySize())) {
      error_ = HTTPError::Timeout;
      return;
    }
    RuntimeBackgroundTask();
  }
}

// Writes the request once the connection can take it; true when it did.
bool HTTPSocket::SendOnceReady(const Request& request) {
  if (!socket_.IsReady()) return false;
  requestHeaders_.Delete("Content-length");
  requestHeaders_.SetHeader("Host", request.serverPart);
  std::string bytes = "GET " + request.path + " HTTP/1.0\r\n";
  for (int32_t i = 0; i < requestHeaders_.Count(); ++i) {
    bytes += requestHeaders_.Name(i);
    bytes += ": ";
    bytes += requestHeaders_.Value(i);
    bytes += "\r\n";
    RuntimeBackgroundTask();
  }
  bytes += "\r\n";
  socket_.Write(bytes);
  return true;
}

// Hands the reader what has arrived, up to kPassLimit bytes, read straight
// into the reader's room.
void HTTPSocket::ReadWhatArrived() {
  for (size_t taken = 0; !reader_.Complete() && socket_.IsReady() && taken < kPassLimit;) {
    const std::span<char> room = reader_.Room(kChunk);
    const size_t n = socket_.Read(room.data(), room.size());
    if (n == 0) return;
    reader_.Took(n);
    taken += n;
  }
}

// True once the request is over: the response complete (or ended by the
// server's close) or the connection failed; Error() then says how.
bool HTTPSocket::Ended() {
  if (!reader_.Complete() && socket_.PeerClosed()) reader_.End();
  if (reader_.Complete()) {
    error_ = reader_.Outcome();
    return true;
  }
  const int32_t code = socket_.LastErrorCode();
  if (code == 0) return false;
  switch (code) {
    case TCPSocket::kErrorNameNotResolved:
      error_ = HTTPError::NameNotResolved;
      break;
    case TCPSocket::kErrorInvalidPort:
      error_ = HTTPError::InvalidPort;
      break;
    case TCPSocket::kErrorTls:
      error_ = HTTPError::Tls;
      break;
    default:
      error_ = HTTPError::System;
      systemError_ = code;
  }
  return true;
}

}  // namespace fw
