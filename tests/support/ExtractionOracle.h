#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// The picture addresses of page by the extraction's match rules, written out
// plainly without a regular-expression engine, for comparing the program's
// extraction against: for each img tag, in document order, the double-quoted
// value of the first attribute after "<img" and whitespace whose name ends in
// src, cut as the two removals cut it. Whitespace is what the engine counts
// without Unicode (space, tab, line feed, vertical tab, form feed, carriage
// return); letters match either ASCII case. Time and memory in proportion to
// the page's length; cannot fail but for want of memory.
std::vector<std::string> ExtractionOracle(std::string_view page);

// By the same rules: one past the last "<img" and whitespace in page from
// which a match can be completed, or 0 when there is none; a search that
// starts at or after it finds nothing. Same costs.
size_t ExtractionOracleSearchLimit(std::string_view page);

}  // namespace testsupport
