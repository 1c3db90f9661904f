#pragma once
#include <cstddef>
#include <string_view>

namespace app {

// Where the extraction's searches of page may stop: one past the last "<img"
// followed by whitespace from which its tag pattern can complete a match, or 0
// when it can from none; a search that starts at or after it finds nothing.
// Reads page from its end, once, in time linear in its length. Raises
// RuntimeException only when the regular-expression engine cannot be loaded
// (its character classes are read from it at the first call).
size_t TagSearchLimit(std::string_view page);

}  // namespace app
