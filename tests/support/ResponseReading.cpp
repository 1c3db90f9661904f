/*
 * Feeds a response to fw::HTTPResponseReader piece by piece and records everything the reader then
 * shows, so that readings of differently cut bytes can be compared.
 */
#include "tests/support/ResponseReading.h"

#include "framework/net/HTTPResponseReader.h"

namespace testsupport {

void PrintTo(const ResponseReading& r, std::ostream* os) {
  *os << (r.complete ? "complete " : "not complete ") << r.outcome << ", status " << r.status
      << ", " << r.headers.size() << " headers, body of " << r.body.size() << " bytes"
      << (r.tookAllUntilComplete ? "" : ", bytes left untaken or taken after the end");
}

ResponseReading ReadInPieces(std::string_view bytes, const std::vector<size_t>& cuts, bool end,
                             int64_t cap) {
  fw::HTTPResponseReader reader(cap);
  ResponseReading r;
  size_t at = 0;
  // The pass after the last cut feeds the rest; ten bytes cut at {4} go in as 4 bytes, then 6.
  for (size_t i = 0; i <= cuts.size(); ++i) {
    const size_t to = i < cuts.size() ? cuts[i] : bytes.size();
    // A cut not past the previous one or beyond the bytes is skipped, and the next piece still
    // starts where the last one fed ended.
    if (to <= at || to > bytes.size()) continue;
    const size_t taken = reader.Feed(bytes.substr(at, to - at));
    if (taken != to - at && !reader.Complete()) r.tookAllUntilComplete = false;
    // A complete reader must refuse further bytes; one probe byte checks that.
    if (reader.Complete() && reader.Feed("x") != 0) r.tookAllUntilComplete = false;
    at = to;
  }
  if (end) reader.End();
  r.complete = reader.Complete();
  r.outcome = reader.Outcome();
  r.status = reader.StatusCode();
  for (int32_t i = 0; i < reader.Headers().Count(); ++i) {
    r.headers.emplace_back(reader.Headers().Name(i), reader.Headers().Value(i));
  }
  r.body = reader.TakeBody();
  return r;
}

}  // namespace testsupport
