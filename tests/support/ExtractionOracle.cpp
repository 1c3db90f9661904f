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

// A page with what the rules ask of it at each offset.
class Rules {
 public:
  explicit Rules(std::string_view page)
      : page_(page),
        valueAfter_(page.size() + 1, kNone),
        nextQuote_(NextOf(page, '"')),
        nextGt_(NextOf(page, '>')),
        lastGt_(page.rfind('>')) {
    // valueAfter_[i]: where the value begins for the first src="... standing
    // at or after i.
    for (size_t i = page.size(); i-- > 0;) {
      const size_t v = ValueAfterSrcAt(page, i);
      valueAfter_[i] = v != kNone ? v : valueAfter_[i + 1];
    }
  }

  // The end of the match that begins at p, or kNone when none can be
  // completed there: "<img" and whitespace at p; the value begins after the
  // first src=" five or more characters on; it runs to the first double quote
  // after its first character that has a ">" somewhere after it; the match
  // ends with the first ">" after that quote.
  size_t MatchEnd(size_t p) const {
    if (!ImgAt(page_, p)) return kNone;
    const size_t value = valueAfter_[p + 5];
    if (value == kNone || value + 1 > page_.size()) return kNone;
    const size_t closing = nextQuote_[value + 1];
    if (closing == kNone || lastGt_ == kNone || closing > lastGt_) return kNone;
    return nextGt_[closing + 1] + 1;
  }
  // Where the value of the match that begins at p begins.
  size_t ValueStart(size_t p) const { return valueAfter_[p + 5]; }

 private:
  std::string_view page_;
  std::vector<size_t> valueAfter_;
  std::vector<size_t> nextQuote_;
  std::vector<size_t> nextGt_;
  size_t lastGt_;  // npos (kNone) when there is none
};

}  // namespace

std::vector<std::string> ExtractionOracle(std::string_view page) {
  const Rules rules(page);
  std::vector<std::string> addresses;
  size_t from = 0;
  for (;;) {
    // The first img tag from here at which a match can be completed.
    size_t start = kNone, end = kNone;
    for (size_t p = from; p < page.size() && start == kNone; ++p) {
      end = rules.MatchEnd(p);
      if (end != kNone) start = p;
    }
    if (start == kNone) break;
    // The head removal leaves the value, the closing quote and the rest; the
    // tail removal takes that rest's first double quote through the first ">"
    // after it.
    const size_t value = rules.ValueStart(start);
    const std::string_view rest = page.substr(value, end - value);
    const size_t quote = rest.find('"');
    const size_t gt = rest.find('>', quote + 1);
    std::string address(rest.substr(0, quote));
    address += rest.substr(gt + 1);
    addresses.push_back(std::move(address));
    from = end;
  }
  return addresses;
}

size_t ExtractionOracleSearchLimit(std::string_view page) {
  const Rules rules(page);
  for (size_t p = page.size(); p-- > 0;)
    if (rules.MatchEnd(p) != kNone) return p + 1;
  return 0;
}

}  // namespace testsupport
