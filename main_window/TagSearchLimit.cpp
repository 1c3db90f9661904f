#include "main_window/TagSearchLimit.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "framework/text/RegEx.h"

// Why a limit is enough, and why it cannot change a result.
//
// The tag pattern is <img\s.*src\s*=\s*".+".*> with the full stop taking line
// ends and every quantifier lazy. Take a match attempt at a place p where
// "<img" and a whitespace character stand:
//  - the first lazy run ends at the first "candidate" at or after p + 5: the
//    letters src, optional whitespace, "=", optional whitespace, a double
//    quote. Candidates cannot overlap, so a later candidate also has a later
//    opening quote;
//  - from that quote on, the value runs to the first double quote c at least
//    one character further on, and the last run to the first ">" after c. That
//    completes if and only if c stands before the text's last ">"; if it does
//    not, no later double quote has a ">" after it either, and the engine's
//    backtracking into later candidates (whose quotes are later still) cannot
//    help.
// So an attempt at p completes exactly when some candidate that starts at or
// after p + 5 has its opening quote at least two characters before the last
// double quote that precedes the last ">". Call the last such candidate s*:
// the attempt at p completes exactly when p + 5 <= s*. The places that
// complete are therefore all the "<img" places up to some last one, P*, and
// none after it, and every search finds its match at the first "<img" place
// from where it starts.
//
// A search that starts at or before P* finds its match at a place that
// completes; the engine then goes straight through: each later character
// fails at once against what the pattern needs next, and the search costs
// what it spans. A search that starts after P* has nothing to find, and only
// it could cost more than linear time: on a crafted page the engine would
// retry every later double quote, candidate and "<img" against the rest of the
// text (a cube of the page's length). Telling the engine P* + 1 therefore
// changes no match and no address; it only spares the search that would find
// nothing.
//
// P* is found from the end: the last ">", the last double quote before it,
// the last candidate with its opening quote early enough, the last "<img"
// five or more characters before that candidate. Each step reads backward
// from where the one before stopped, and a candidate's whitespace runs are
// read for one double quote each, so the whole costs one pass at most.

namespace app {

namespace {

// What the engine counts as whitespace and as each letter of "<img" and
// "src", with the extraction's options: asked of the engine itself, so that
// this scan and its searches agree on every byte.
enum ByteClass : uint8_t {
  kSpace = 1 << 0,
  kI = 1 << 1,
  kM = 1 << 2,
  kG = 1 << 3,
  kS = 1 << 4,
  kR = 1 << 5,
  kC = 1 << 6,
};

const std::array<uint8_t, 256>& ByteClasses() {
  static const std::array<uint8_t, 256> classes = [] {
    std::array<uint8_t, 256> table{};
    std::string everyByte(256, '\0');
    for (size_t b = 0; b < 256; ++b) everyByte[b] = static_cast<char>(b);
    const std::pair<const char*, uint8_t> patterns[] = {
        {"\\s", kSpace}, {"i", kI}, {"m", kM}, {"g", kG}, {"s", kS}, {"r", kR}, {"c", kC}};
    fw::RegEx re;
    fw::NonNil(re.Options()).DotMatchAll = true;
    fw::NonNil(re.Options()).Greedy = false;
    for (const auto& [pattern, bit] : patterns) {
      re.SearchPattern = pattern;
      for (auto m = re.Search(everyByte); m; m = re.Search()) {
        const std::string matched = m->SubExpressionString(0);
        if (matched.size() == 1) table[static_cast<unsigned char>(matched[0])] |= bit;
      }
    }
    return table;
  }();
  return classes;
}

// The last occurrence of ch before offset end, or SIZE_MAX. Looked for in
// pieces that grow from the end on, so that the bytes each call hands to
// memrchr stay in proportion to the distance searched: a checked build looks
// over every byte it is handed.
size_t LastBefore(std::string_view text, char ch, size_t end) {
  for (size_t piece = 64; end > 0; piece = std::min<size_t>(2 * piece, 64 * 1024)) {
    const size_t from = end > piece ? end - piece : 0;
    if (const void* at = memrchr(text.data() + from, ch, end - from))
      return static_cast<size_t>(static_cast<const char*>(at) - text.data());
    end = from;
  }
  return SIZE_MAX;
}

}  // namespace

size_t TagSearchLimit(std::string_view page) {
  const std::array<uint8_t, 256>& cls = ByteClasses();
  const auto is = [&](size_t i, uint8_t bit) {
    return (cls[static_cast<unsigned char>(page[i])] & bit) != 0;
  };

  const size_t lastGt = LastBefore(page, '>', page.size());
  if (lastGt == SIZE_MAX) return 0;
  const size_t lastQuote = LastBefore(page, '"', lastGt);
  if (lastQuote == SIZE_MAX || lastQuote < 2) return 0;

  // s*: the last candidate whose opening quote stands at lastQuote - 2 or before.
  size_t candidate = SIZE_MAX;
  for (size_t end = lastQuote - 1; candidate == SIZE_MAX;) {
    const size_t quote = LastBefore(page, '"', end);
    if (quote == SIZE_MAX) return 0;
    size_t i = quote;
    while (i > 0 && is(i - 1, kSpace)) --i;
    if (i > 0 && page[i - 1] == '=') {
      --i;
      while (i > 0 && is(i - 1, kSpace)) --i;
      if (i >= 3 && is(i - 3, kS) && is(i - 2, kR) && is(i - 1, kC)) candidate = i - 3;
    }
    end = quote;
  }

  // P*: the last "<img" and whitespace at candidate - 5 or before.
  if (candidate < 5) return 0;
  for (size_t end = candidate - 4;;) {
    const size_t lt = LastBefore(page, '<', end);
    if (lt == SIZE_MAX) return 0;
    if (is(lt + 1, kI) && is(lt + 2, kM) && is(lt + 3, kG) && is(lt + 4, kSpace)) return lt + 1;
    end = lt;
  }
}

}  // namespace app
