#pragma once
// Reads a response with fw::HTTPResponseReader as a socket could hand it
// over: in pieces cut at given places. The reader's tests and its fuzz target
// compare readings of the same bytes cut in different places.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/net/HTTPError.h"

namespace testsupport {

// Everything a caller can see of a reader once the bytes are in.
struct ResponseReading {
  bool complete = false;
  fw::HTTPError outcome = fw::HTTPError::None;
  int32_t status = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Every byte was taken until the response was complete, and none after.
  bool tookAllUntilComplete = true;
  bool operator==(const ResponseReading&) const = default;
};
// For test output: the outcome and the sizes, not the bytes.
void PrintTo(const ResponseReading& r, std::ostream* os);

// Reads bytes in pieces cut at these ascending positions (a position outside
// the bytes or not past the one before is passed over), then reports the end
// of the stream when `end`, with a body cap of `cap` (<= 0: the default);
// never fails.
ResponseReading ReadInPieces(std::string_view bytes, const std::vector<size_t>& cuts, bool end,
                             int64_t cap);

}  // namespace testsupport
