// The picture-address search (app::ExtractPicURLs) on any page a server can
// send. A crash, leak, undefined behaviour, timeout or an exception out of it
// is a finding: a page of any shape gives its addresses or an empty array.
// So is any difference from the match rules written out plainly
// (tests/support/ExtractionOracle), and a search limit that does not stand
// just after the last img tag from which a match can be completed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/runtime/RuntimeLock.h"
#include "main_window/ExtractPicURLs.h"
#include "main_window/TagSearchLimit.h"
#include "tests/support/ExtractionOracle.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The search runs on the worker with the runtime lock held; here the
  // fuzzer's thread plays the worker.
  fw::RuntimeLock::Instance().Acquire();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string page(reinterpret_cast<const char*>(data), size);
  const fw::StringArray addresses = app::ExtractPicURLs(page);
  // The addresses are pieces of the page (possibly empty: the tail's removal
  // can take a whole value), in the page's order, none overlapping the one
  // before.
  size_t from = 0;
  for (const std::string& address : addresses) {
    const size_t at = page.find(address, from);
    if (at == std::string::npos) __builtin_trap();
    from = at + address.size();
  }
  if (addresses != testsupport::ExtractionOracle(page)) __builtin_trap();
  // A limit too early would lose addresses, one too late would leave the
  // engine the search that finds nothing the long way.
  if (app::TagSearchLimit(page) != testsupport::ExtractionOracleSearchLimit(page)) __builtin_trap();
  return 0;
}
