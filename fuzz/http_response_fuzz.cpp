// An HTTP response as a server could send it, fed in pieces to the reader
// that HTTPSocket reads every response with (fw::HTTPResponseReader).
//
// Input: a flags byte, a seed byte, then the response's bytes. Flags bit 0:
// the stream ends after the bytes (the server closes); bits 1-2: the body cap
// (4 MiB, 32, 512 or 8192 bytes; not the default 512 MiB, which an announced
// length reserves at once and would slow every run that announces one).
//
// A finding is a crash, a sanitizer report, or a broken invariant:
// - where the header block ends is decided by the first piece boundary at or
//   past the shortest prefix holding a double line end (or at the header
//   limit), so pieces cut only before that prefix read as the whole input in
//   one piece, and pieces with a cut right at it read as that one cut alone;
// - every byte is taken until the response is complete, none after; an ended
//   stream gives a complete response;
// - the body stays within the cap, a body past it is the cap's bytes, and a
//   body that runs to the end of the stream is the input's last bytes.
#include <strings.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "framework/net/HTTPResponseReader.h"
#include "framework/runtime/RuntimeLock.h"
#include "tests/support/ResponseReading.h"

namespace {

using fw::HTTPError;
using fw::HTTPResponseReader;
using testsupport::ReadInPieces;
using testsupport::ResponseReading;

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "broken invariant: %s\n", what);
  __builtin_trap();
}

// Reads the bytes cut at these places and checks what holds however they are cut.
ResponseReading Read(std::string_view bytes, const std::vector<size_t>& cuts, bool end,
                     int64_t cap) {
  ResponseReading r = ReadInPieces(bytes, cuts, end, cap);
  Check(r.tookAllUntilComplete, "bytes left untaken before the end, or taken after it");
  return r;
}

// The shortest prefix that holds a double line end; npos when none does.
size_t HeaderDecision(std::string_view bytes) {
  size_t best = std::string_view::npos;
  for (const std::string_view end : {"\n\n", "\r\n\r\n", "\r\r"}) {
    const size_t at = bytes.find(end);
    if (at != std::string_view::npos) best = std::min(best, at + end.size());
  }
  return best;
}

// Random cut positions in [from, to), ascending, from a small generator.
std::vector<size_t> Cuts(uint32_t& state, size_t from, size_t to, size_t count) {
  std::vector<size_t> cuts;
  if (to <= from) return cuts;
  for (size_t i = 0; i < count; ++i) {
    state = state * 1664525u + 1013904223u;
    cuts.push_back(from + (state >> 8) % (to - from));
  }
  std::sort(cuts.begin(), cuts.end());
  return cuts;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Responses are read on the worker with the runtime lock held; here the
  // fuzzer's thread plays the worker.
  fw::RuntimeLock::Instance().Acquire();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool end = (data[0] & 1) != 0;
  static constexpr int64_t kCaps[] = {int64_t{4} << 20, 32, 512, 8192};
  const int64_t cap = kCaps[(data[0] >> 1) & 3];
  uint32_t state = data[1] * 2654435761u + static_cast<uint32_t>(size);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

  const ResponseReading whole = Read(bytes, {}, end, cap);
  Check(!end || whole.complete, "an ended stream left the response open");
  Check(whole.complete || whole.outcome == HTTPError::None, "an outcome before the end");
  Check(static_cast<int64_t>(whole.body.size()) <= cap, "a body past the cap");
  if (whole.outcome == HTTPError::BodyTooLarge) {
    Check(static_cast<int64_t>(whole.body.size()) == cap ||
              (whole.body.empty() && whole.status == 0 && whole.headers.empty()),
          "a body past the cap that is not the cap's bytes");
  }
  if (whole.outcome == HTTPError::HeaderTooLarge) {
    Check(whole.body.empty() && whole.status == 0 && whole.headers.empty(),
          "a header block past its limit that was read");
  }
  const bool hasLength = std::any_of(whole.headers.begin(), whole.headers.end(), [](const auto& h) {
    return strcasecmp(h.first.c_str(), "Content-Length") == 0;
  });
  if (end && whole.outcome == HTTPError::None && !hasLength) {
    Check(bytes.ends_with(whole.body), "a body to the end that is not the input's end");
  }

  // Where the header block's end is decided: the shortest prefix holding a
  // double line end, or the header limit, whichever comes first.
  const size_t limit = static_cast<size_t>(
      std::min<int64_t>(static_cast<int64_t>(HTTPResponseReader::kHeaderCap), cap));
  const size_t decision = std::min(HeaderDecision(bytes), limit);

  // Cut only before the decision: as in one piece.
  Check(Read(bytes, Cuts(state, 1, std::min(decision, bytes.size()), 3), end, cap) == whole,
        "cuts before the header's end changed the outcome");
  if (decision < bytes.size()) {
    // Cut right at the decision, and anywhere else too: as that one cut.
    const ResponseReading atDecision = Read(bytes, {decision}, end, cap);
    std::vector<size_t> cuts = Cuts(state, 1, bytes.size(), 4);
    cuts.push_back(decision);
    std::sort(cuts.begin(), cuts.end());
    Check(Read(bytes, cuts, end, cap) == atDecision, "more cuts changed the outcome");
  }
  return 0;
}
