#include "tests/support/ExtractionOracle.h"

#include <cstddef>
#include <cstdint>

namespace testsupport {

namespace {

constexpr size_t kNone = SIZE_MAX;

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// word (lower case) stands at i, in either case.
bool WordAt(std::string_view page, size_t i, std::string_view word) {
  if (i + word.size() > page.size()) return false;
  for (size_t k = 0; k < word.size(); ++k)
    if (Lower(page[i + k]) != word[k]) return false;
  return true;
}

// "<img" and one whitespace character stand at i.
bool ImgAt(std::string_view page, size_t i) {
  return WordAt(page, i, "<img") && i + 4 < page.size() && IsSpace(page[i + 4]);
}

// When src, optional whitespace, "=", optional whitespace and a double quote
// stand at i: the offset just after that quote (where the value begins).
size_t ValueAfterSrcAt(std::string_view page, size_t i) {
  if (!WordAt(page, i, "src")) return kNone;
  size_t j = i + 3;
  while (j < page.size() && IsSpace(page[j])) ++j;
  if (j >= page.size() || page[j] != '=') return kNone;
  ++j;
  while (j < page.size() && IsSpace(page[j])) ++j;
  if (j >= page.size() || page[j] != '"') return kNone;
  return j + 1;
}

// For each offset i: the first offset at or after i holding ch (kNone when
// none); one slot more than the page, so that i = size() may be asked.
std::vector<size_t> NextOf(std::string_view page, char ch) {
  std::vector<size_t> next(page.size() + 1, kNone);
  for (size_t i = page.size(); i-- > 0;) next[i] = page[i] == ch ? i : next[i + 1];
  return next;
}

}  // namespace

std::vector<std::string> ExtractionOracle(std::string_view page) {
  const size_t n = page.size();
  // valueAfter[i]: where the value begins for the first src="... standing at
  // or after i.
  std::vector<size_t> valueAfter(n + 1, kNone);
  for (size_t i = n; i-- > 0;) {
    const size_t v = ValueAfterSrcAt(page, i);
    valueAfter[i] = v != kNone ? v : valueAfter[i + 1];
  }
  const std::vector<size_t> nextQuote = NextOf(page, '"');
  const std::vector<size_t> nextGt = NextOf(page, '>');
  const size_t lastGt = page.rfind('>');  // npos (kNone) when there is none

  // The end of the match that begins at the img tag at p, or kNone when none
  // can be completed there: the value begins after the first src=" five or
  // more characters on; it runs to the first double quote after its first
  // character that has a ">" somewhere after it; the match ends with the
  // first ">" after that quote.
  const auto matchEnd = [&](size_t p) -> size_t {
    const size_t value = valueAfter[p + 5];
    if (value == kNone || value + 1 > n) return kNone;
    const size_t closing = nextQuote[value + 1];
    if (closing == kNone || lastGt == kNone || closing > lastGt) return kNone;
    return nextGt[closing + 1] + 1;
  };

  std::vector<std::string> addresses;
  size_t from = 0;
  for (;;) {
    // The first img tag from here at which a match can be completed.
    size_t start = kNone, end = kNone;
    for (size_t p = from; p + 5 <= n; ++p) {
      if (!ImgAt(page, p)) continue;
      end = matchEnd(p);
      if (end != kNone) {
        start = p;
        break;
      }
    }
    if (start == kNone) break;
    // The head removal leaves the value, the closing quote and the rest; the
    // tail removal takes that rest's first double quote through the first ">"
    // after it.
    const std::string_view rest = page.substr(valueAfter[start + 5], end - valueAfter[start + 5]);
    const size_t quote = rest.find('"');
    const size_t gt = rest.find('>', quote + 1);
    std::string address(rest.substr(0, quote));
    address += rest.substr(gt + 1);
    addresses.push_back(std::move(address));
    from = end;
  }
  return addresses;
}

}  // namespace testsupport
