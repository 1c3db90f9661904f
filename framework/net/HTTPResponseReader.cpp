#include "framework/net/HTTPResponseReader.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/runtime/Thread.h"
#include "framework/text/Text.h"

namespace fw {

namespace {

// Room made ahead of the body at a time: the buffer is cleared this much
// ahead of the bytes that fill it, not all at once.
constexpr size_t kClearAhead = 256 * 1024;

// Asks for large pages under a big body buffer: filling 100 MiB through
// 4 KiB page faults costs more than receiving it.
void AdviseLargePages(std::string& buffer) {
  constexpr size_t kLarge = size_t{4} << 20;
  if (buffer.capacity() < kLarge) return;
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(buffer.data()) + page - 1) & ~(page - 1);
  const uintptr_t end =
      (reinterpret_cast<uintptr_t>(buffer.data()) + buffer.capacity()) & ~(page - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// The number at the start of text (digits only); -1 when it starts with none.
int64_t LeadingNumber(std::string_view text) {
  int64_t n = -1;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    n = (n < 0 ? 0 : n) * 10 + (c - '0');
    if (n > (int64_t{1} << 53)) break;  // far past anything meaningful here
  }
  return n;
}

// Content-Length as a byte count; -1 when it is not a plain number.
int64_t ContentLength(std::string_view value) {
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  if (value.empty() ||
      !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return -1;
  }
  return LeadingNumber(value);
}

}  // namespace

HTTPResponseReader::HTTPResponseReader(int64_t bodyCap)
    : cap_(bodyCap > 0 ? bodyCap : kDefaultBodyCap) {}

size_t HTTPResponseReader::HeaderLimit() const {
  // The header block has a limit of its own, well below the body's.
  return static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(kHeaderCap), cap_));
}

size_t HTTPResponseReader::Feed(std::string_view bytes) {
  size_t fed = 0;
  while (fed < bytes.size()) {
    const std::span<char> room = Room(bytes.size() - fed);
    if (room.empty()) break;
    std::memcpy(room.data(), bytes.data() + fed, room.size());
    fed += room.size();
    Took(room.size());
  }
  return fed;
}

std::span<char> HTTPResponseReader::Room(size_t atMost) {
  if (complete_) return {};
  if (!headerDone_) {
    scratch_.resize(std::min(atMost, HeaderLimit() - pending_.size()));
    return scratch_;
  }
  size_t want = std::min(atMost, static_cast<size_t>(cap_) - bodyLength_);
  if (!closeDelimited_) {
    want = std::min<size_t>(want, static_cast<size_t>(contentLength_) - bodyLength_);
  }
  return {BodyRoom(want), want};
}

void HTTPResponseReader::Took(size_t n) {
  if (n == 0 || complete_) return;
  if (headerDone_) {
    bodyLength_ += n;
    CheckBodyEnd();
    return;
  }
  pending_.append(scratch_.data(), n);
  ScanForHeaderEnd();
  if (!headerDone_ && pending_.size() >= HeaderLimit()) {
    Finish(HeaderLimit() < kHeaderCap ? HTTPError::BodyTooLarge : HTTPError::HeaderTooLarge);
  }
}

void HTTPResponseReader::End() {
  if (complete_) return;
  // An announced body that the end cut short is no whole body.
  const bool cutShort =
      headerDone_ && !closeDelimited_ && static_cast<int64_t>(bodyLength_) < contentLength_;
  Finish(cutShort ? HTTPError::ShortBody : HTTPError::None);
}

std::string HTTPResponseReader::TakeBody() {
  body_.resize(bodyLength_);
  std::string body = std::move(body_);
  body_ = std::string();
  bodyLength_ = 0;
  return body;
}

// Room for `bytes` more body bytes, straight behind the body. The buffer
// grows fourfold (or to the announced length at once) and is cleared
// a little at a time, just ahead of the bytes that fill it. A growth that
// would pass half the cap goes to the cap at once: the old buffer and its
// copy then never hold more than the cap together, so a body at the cap
// costs the cap and no more (not the cap plus a last copy of nearly as much).
char* HTTPResponseReader::BodyRoom(size_t bytes) {
  const size_t need = bodyLength_ + bytes;
  if (body_.size() < need) {
    if (body_.capacity() < need) {
      const size_t cap = static_cast<size_t>(cap_);
      size_t room = std::max(need, std::min(body_.capacity() * 4, cap));
      if (room > cap / 2) room = std::max(need, cap);
      // A new buffer gets its page advice before the body is copied into it.
      std::string bigger;
      bigger.reserve(room);
      AdviseLargePages(bigger);
      bigger.assign(body_.data(), bodyLength_);
      body_.swap(bigger);
    }
    body_.resize(std::min(body_.capacity(), std::max(need, body_.size() + kClearAhead)));
  }
  return body_.data() + bodyLength_;
}

void HTTPResponseReader::ScanForHeaderEnd() {
  const std::string_view p = pending_;
  auto findFrom = [&](std::string_view what, size_t& pos) {
    if (pos != std::string::npos) return;
    const size_t start = scanned_ >= what.size() - 1 ? scanned_ - (what.size() - 1) : 0;
    pos = p.find(what, start);
  };
  if (!hasCrLf_) hasCrLf_ = p.find("\r\n", scanned_ > 0 ? scanned_ - 1 : 0) != std::string::npos;
  if (!hasLf_) hasLf_ = p.find('\n', scanned_) != std::string::npos;
  if (!hasCr_) hasCr_ = p.find('\r', scanned_) != std::string::npos;
  findFrom("\r\n\r\n", crLfCrLf_);
  findFrom("\n\n", lfLf_);
  findFrom("\r\r", crCr_);
  scanned_ = p.size();

  // The line end the bytes use, then the fallbacks in their order.
  struct Candidate {
    size_t pos;
    size_t length;
  };
  const Candidate crlf{crLfCrLf_, 4}, lf{lfLf_, 2}, cr{crCr_, 2};
  const Candidate own = hasCrLf_ ? crlf : hasLf_ ? lf : hasCr_ ? cr : crlf;
  const Candidate* found = nullptr;
  for (const Candidate* c : {&own, &lf, &crlf, &cr}) {
    if (c->pos != std::string::npos) {
      found = c;
      break;
    }
  }
  if (!found) return;

  headerDone_ = true;
  ParseHeaderBlock(p.substr(0, found->pos));
  std::string rest = pending_.substr(found->pos + found->length);
  pending_ = std::string();
  scratch_ = std::string();
  if (!closeDelimited_) {
    body_.reserve(static_cast<size_t>(std::min(contentLength_, cap_)));
    AdviseLargePages(body_);
  }
  TakeBodyBytes(rest);
}

void HTTPResponseReader::ParseHeaderBlock(std::string_view block) {
  // Split into lines at CR LF, LF or CR; a line end followed by blanks
  // continues the line (folding), the whole fold becoming one space.
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < block.size();) {
    const char c = block[i];
    if (c != '\r' && c != '\n') {
      lines.back() += c;
      ++i;
      continue;
    }
    i += (c == '\r' && i + 1 < block.size() && block[i + 1] == '\n') ? 2 : 1;
    if (i < block.size() && (block[i] == ' ' || block[i] == '\t')) {
      while (i < block.size() && (block[i] == ' ' || block[i] == '\t')) ++i;
      lines.back() += ' ';
    } else {
      lines.emplace_back();
    }
  }

  const StringArray fields = fw::Split(lines[0], " ");
  if (fields.size() > 1) {
    const int64_t code = LeadingNumber(fields[1]);
    statusCode_ = code < 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(code, INT32_MAX));
  }
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
      const size_t value = line.find_first_not_of(" \t", colon + 1);
      headers_.AppendHeader(line.substr(0, colon),
                            value == std::string::npos ? "" : line.substr(value));
    }
    RuntimeBackgroundTask();
  }

  contentLength_ =
      headers_.Has("Content-Length") ? ContentLength(headers_.Value("Content-Length")) : -1;
  // Without a length, and always for the authentication answers, the body
  // ends when the stream ends.
  closeDelimited_ = contentLength_ <= 0 || statusCode_ == 401 || statusCode_ == 407;
}

void HTTPResponseReader::TakeBodyBytes(std::string_view bytes) {
  size_t take = std::min(bytes.size(), static_cast<size_t>(cap_) - bodyLength_);
  if (!closeDelimited_) {
    take = std::min<size_t>(take, static_cast<size_t>(contentLength_) - bodyLength_);
  }
  if (take == 0) return;
  std::memcpy(BodyRoom(take), bytes.data(), take);
  bodyLength_ += take;
  CheckBodyEnd();
}

void HTTPResponseReader::CheckBodyEnd() {
  if (!closeDelimited_ && static_cast<int64_t>(bodyLength_) >= contentLength_) {
    Finish(HTTPError::None);
  } else if (static_cast<int64_t>(bodyLength_) >= cap_) {
    Finish(HTTPError::BodyTooLarge);
  }
}

void HTTPResponseReader::Finish(HTTPError outcome) {
  complete_ = true;
  outcome_ = outcome;
}

}  // namespace fw
