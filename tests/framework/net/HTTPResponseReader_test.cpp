/*
 * Tests fw::HTTPResponseReader, which takes a response's bytes in pieces and reports whether it is
 * complete, its outcome, its status code, its headers and its body. The parameterized test first
 * reads each case's bytes as one piece through testsupport::ReadInPieces and checks that result
 * against the case. It then requires every other way of cutting the same bytes to give an equal
 * result. Two plain tests cover a header block whose end depends on the pieces in hand, and how
 * Room and Feed stop intake at the announced body.
 */
#include "framework/net/HTTPResponseReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/ResponseReading.h"

namespace {

using fw::HTTPError;
using fw::HTTPResponseReader;
using Result = testsupport::ResponseReading;
using testsupport::ReadInPieces;

// Builds the failure message for one split, e.g. cuts {3, 9} give "cut at 3 9", so a mismatch
// names the pieces that caused it.
std::string Describe(const std::vector<size_t>& cuts) {
  std::string text = "cut at";
  for (const size_t at : cuts) text += " " + std::to_string(at);
  return text;
}

// A header block of exactly `size` bytes, its double line end included.
std::string HeaderBlockOf(size_t size) {
  const std::string start = "HTTP/1.0 200 OK\r\nX-Fill: ";
  // The status line and "X-Fill: " take 25 bytes and the closing "\r\n\r\n" takes 4, so the filler
  // is size − 29 bytes and size must be at least 29; 1 MiB gets 1048547 x's.
  return start + std::string(size - start.size() - 4, 'x') + "\r\n\r\n";
}

// Bytes run 0, 1, …, 250, 0, 1, … with period 251, which divides no power of two, so a body piece
// dropped, doubled or moved by a buffer-sized amount shows as a mismatch.
std::string Pattern(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i % 251);
  return s;
}

// One reader case: the input bytes, whether End follows them, and the expected completeness,
// outcome, status and body. A non-null header names one response header whose value must match.
struct ReaderCase {
  const char* name;
  std::string bytes;
  bool end;       // the stream ends after the bytes
  bool complete;  // expected
  HTTPError outcome;
  int32_t status;
  std::string body;
  int64_t cap = 0;               // 0: the default cap
  const char* header = nullptr;  // a header to look at, and its value
  const char* value = nullptr;
};
// gtest prints a parameter through this, so a failing case shows its name instead of its bytes.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class HTTPResponseReaderTest : public ::testing::TestWithParam<ReaderCase> {};

// However the bytes come in pieces, the reader ends the same way. (Where a
// header block's end is only decided by the bytes in hand, see the test below;
// no case here depends on it.)
TEST_P(HTTPResponseReaderTest, ReadsTheSameInOnePieceAndSplitAnywhere) {
  const ReaderCase& c = GetParam();
  // With no cuts the whole input goes in as one piece; this result is the reference that every
  // split must equal.
  const Result whole = ReadInPieces(c.bytes, {}, c.end, c.cap);
  EXPECT_EQ(whole.complete, c.complete);
  EXPECT_EQ(whole.outcome, c.outcome);
  EXPECT_EQ(whole.status, c.status);
  EXPECT_TRUE(whole.body == c.body)
      << "body of " << whole.body.size() << " bytes, expected " << c.body.size();
  // The header is found by its name exactly as the case writes it, e.g. "content-LENGTH", so names
  // must be kept in their received case and values with their trailing blanks.
  if (c.header) {
    const auto it = std::find_if(whole.headers.begin(), whole.headers.end(),
                                 [&](const auto& h) { return h.first == c.header; });
    ASSERT_NE(it, whole.headers.end()) << c.header;
    EXPECT_EQ(it->second, c.value);
  }

  EXPECT_TRUE(whole.tookAllUntilComplete);

  // Cut once anywhere, at every byte, twice anywhere (a line end can straddle
  // either cut), and at random: pieces of a few bytes (a few KiB in large
  // inputs) or of up to a quarter of the input.
  const size_t size = c.bytes.size();
  std::vector<std::vector<size_t>> splits;
  // Inputs of up to 4096 bytes get one split for each single cut position. They also get one split
  // that cuts between every pair of bytes, so each byte arrives alone.
  if (size <= 4096) {
    for (size_t cut = 1; cut < size; ++cut) splits.push_back({cut});
    splits.emplace_back();
    for (size_t cut = 1; cut < size; ++cut) splits.back().push_back(cut);
  }
  // Inputs of up to 100 bytes also get every pair of cuts; a 100-byte input gives 99 · 98 / 2 =
  // 4851 pairs.
  if (size <= 100) {
    for (size_t first = 1; first < size; ++first) {
      for (size_t second = first + 1; second < size; ++second) splits.push_back({first, second});
    }
  }
  // The generator is seeded with the input size, so each case gets the same random cuts on every
  // run and a failure repeats.
  std::mt19937 random(static_cast<unsigned>(size));
  for (int i = 0; i < 40; ++i) {
    // Even rounds cut pieces of 1 to 7 bytes, or 1 to 4096 bytes past 64 KiB, which keeps a 5 MiB
    // case near 2560 pieces. Odd rounds cut pieces of up to a quarter of the input, and at least 1
    // byte.
    const size_t small = size <= 65536 ? 7 : 4096;
    const size_t most = i % 2 == 0 ? small : std::max<size_t>(1, size / 4);
    std::vector<size_t> cuts;
    // Cut positions rise strictly and the last one lands at or past the end of the input; an empty
    // input gets no cuts.
    for (size_t at = 0; at < size;) {
      at += std::uniform_int_distribution<size_t>(1, most)(random);
      cuts.push_back(at);
    }
    splits.push_back(std::move(cuts));
  }
  for (const auto& cuts : splits) {
    // ASSERT stops at the first split whose result differs from the whole read, and Describe names
    // its cuts.
    ASSERT_EQ(ReadInPieces(c.bytes, cuts, c.end, c.cap), whole) << Describe(cuts);
  }
}

// The length is given because the bytes hold a NUL. The 9 bytes are a chunk-size line, a NUL, 0xFF
// and line ends, and they must come through as body unchanged.
const std::string kRawBody("4\r\n\0\xff\r\n\r\n", 9);
// The header block limit; the two HeaderBlockOf cases sit exactly at it and one byte past it.
constexpr size_t kMiB = size_t{1} << 20;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Http, HTTPResponseReaderTest,
    ::testing::Values(
        ReaderCase{"Content-Length ends it without the end of the stream",
                   "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, true,
                   HTTPError::None, 200, "hello", 0, "Content-Length", "5"},
        ReaderCase{"bytes past Content-Length are not body",
                   "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nhello", false, true,
                   HTTPError::None, 200, "hel"},
        ReaderCase{"header names in any case, blanks around the value",
                   "HTTP/1.0 200 OK\r\ncontent-LENGTH:  2 \t\r\n\r\nok", false, true,
                   HTTPError::None, 200, "ok", 0, "content-LENGTH", "2 \t"},
        ReaderCase{"without length the body runs to the end of the stream",
                   "HTTP/1.0 200 OK\r\n\r\nhello world", true, true, HTTPError::None, 200,
                   "hello world"},
        ReaderCase{"without length and before the end: not complete",
                   "HTTP/1.0 200 OK\r\n\r\nhello", false, false, HTTPError::None, 200, "hello"},
        ReaderCase{"Content-Length 0 runs to the end",
                   "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\nlate", true, true,
                   HTTPError::None, 200, "late"},
        ReaderCase{"Content-Length not a number runs to the end",
                   "HTTP/1.0 200 OK\r\nContent-Length: 2x\r\n\r\nabc", true, true,
                   HTTPError::None, 200, "abc"},
        ReaderCase{"Content-Length negative runs to the end",
                   "HTTP/1.0 200 OK\r\nContent-Length: -1\r\n\r\nabc", true, true,
                   HTTPError::None, 200, "abc"},
        ReaderCase{"the first Content-Length counts",
                   "HTTP/1.0 200 OK\r\nContent-Length: 2\r\nContent-Length: 4\r\n\r\nabcd", false,
                   true, HTTPError::None, 200, "ab"},
        ReaderCase{"an end of the stream before Content-Length bytes",
                   "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nshort", true, true,
                   HTTPError::ShortBody, 200, "short"},
        ReaderCase{"an end of the stream inside the header block",
                   "HTTP/1.0 200 OK\r\nX: y", true, true, HTTPError::None, 0, ""},
        ReaderCase{"no bytes, then the end", "", true, true, HTTPError::None, 0, ""},
        ReaderCase{"401 runs to the end despite Content-Length",
                   "HTTP/1.0 401 Unauthorized\r\nContent-Length: 2\r\n\r\nno entry", true, true,
                   HTTPError::None, 401, "no entry"},
        ReaderCase{"407 likewise",
                   "HTTP/1.0 407 Proxy Authentication Required\r\nContent-Length: 1\r\n\r\nxyz",
                   true, true, HTTPError::None, 407, "xyz"},
        ReaderCase{"301 body, Location kept",
                   "HTTP/1.0 301 Moved\r\nLocation: http://elsewhere.example/\r\n"
                   "Content-Length: 5\r\n\r\nmoved", false, true, HTTPError::None, 301, "moved", 0,
                   "Location", "http://elsewhere.example/"},
        ReaderCase{"status: the number at the start of the second field",
                   "HTTP/1.0 404Gone\r\n\r\nx", true, true, HTTPError::None, 404, "x"},
        ReaderCase{"status: two spaces leave the second field empty",
                   "HTTP/1.0  200 OK\r\n\r\nx", true, true, HTTPError::None, 0, "x"},
        ReaderCase{"status: no number", "ICY abc\r\n\r\nx", true, true, HTTPError::None, 0, "x"},
        ReaderCase{"LF line ends", "HTTP/1.0 200 OK\nContent-Length: 2\n\nok", false, true,
                   HTTPError::None, 200, "ok"},
        ReaderCase{"CR line ends", "HTTP/1.0 200 OK\rContent-Length: 2\r\rok", false, true,
                   HTTPError::None, 200, "ok"},
        ReaderCase{"CR LF CR LF ends a block of CR LF lines before an LF LF",
                   "HTTP/1.0 200 OK\r\n\r\n\nbody", true, true, HTTPError::None, 200, "\nbody"},
        ReaderCase{"LF LF ends a block of CR LF lines",
                   "HTTP/1.0 200 OK\r\nContent-Length: 2\n\nok", false, true, HTTPError::None, 200,
                   "ok"},
        ReaderCase{"folded lines join with one space",
                   "HTTP/1.0 200 OK\r\nX-Long: a\r\n  b\r\n\tc\r\nContent-Length: 2\r\n\r\nok",
                   false, true, HTTPError::None, 200, "ok", 0, "X-Long", "a b c"},
        ReaderCase{"a line without a colon is no header, an empty value is one",
                   "HTTP/1.0 200 OK\r\nnot a header\r\nX-Empty:\r\n\r\n", true, true,
                   HTTPError::None, 200, "", 0, "X-Empty", ""},
        ReaderCase{"body bytes are not decoded",
                   "HTTP/1.0 200 OK\r\nContent-Length: 9\r\nTransfer-Encoding: chunked\r\n\r\n" +
                       kRawBody, false, true, HTTPError::None, 200, kRawBody},
        ReaderCase{"close-delimited body past the cap",
                   "HTTP/1.0 200 OK\r\n\r\n" + Pattern(100), false, true, HTTPError::BodyTooLarge,
                   200, Pattern(64), 64},
        ReaderCase{"announced body past the cap",
                   "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n" + Pattern(100), false, true,
                   HTTPError::BodyTooLarge, 200, Pattern(64), 64},
        ReaderCase{"announced body of exactly the cap",
                   "HTTP/1.0 200 OK\r\nContent-Length: 64\r\n\r\n" + Pattern(64), false, true,
                   HTTPError::None, 200, Pattern(64), 64},
        ReaderCase{"a cap below the header block's size limits the header block",
                   "HTTP/1.0 200 OK\r\nX: yyyyyyyyyy\r\n\r\nok", true, true,
                   HTTPError::BodyTooLarge, 0, "", 16},
        ReaderCase{"a header block of exactly 1 MiB is taken",
                   HeaderBlockOf(kMiB) + "body", true, true, HTTPError::None, 200, "body"},
        ReaderCase{"one byte more is not",
                   HeaderBlockOf(kMiB + 1) + "body", true, true, HTTPError::HeaderTooLarge, 0,
                   ""},
        ReaderCase{"a large body without length",
                   "HTTP/1.0 200 OK\r\n\r\n" + Pattern(5 * kMiB), true, true, HTTPError::None,
                   200, Pattern(5 * kMiB)},
        ReaderCase{"a large announced body",
                   "HTTP/1.0 200 OK\r\nContent-Length: 5242880\r\n\r\n" + Pattern(5 * kMiB),
                   false, true, HTTPError::None, 200, Pattern(5 * kMiB)}),
    [](const auto& info) { return "case" + std::to_string(info.index); });
// clang-format on

// The kind of line end comes from the bytes in hand when a double line end is
// first among them: CR LF anywhere in them makes CR LF CR LF the end, even
// behind an LF LF. So a response with LF header lines and CR LF lines in its
// body ends its header block where the first piece that holds a double line
// end says.
TEST(HTTPResponseReader, HeaderEndIsDecidedByTheBytesInHand) {
  // In one piece, the CR LF in the body makes CR LF CR LF the end, so "body\r\n\r\n" falls inside
  // the header block and the body is "more".
  const std::string bytes = "HTTP/1.0 200 OK\n\nbody\r\n\r\nmore";
  const Result whole = ReadInPieces(bytes, {}, true, 0);
  EXPECT_EQ(whole.status, 200);
  EXPECT_EQ(whole.body, "more");
  // Cut 17 is the 15-byte status line plus two LFs, so the first piece holds LF LF and no CR LF.
  const Result split = ReadInPieces(bytes, {17}, true, 0);  // right after the LF LF
  EXPECT_EQ(split.status, 200);
  EXPECT_EQ(split.body, "body\r\n\r\nmore");
}

TEST(HTTPResponseReader, RoomIsEmptyOnceCompleteAndNeverPastTheAnnouncedBody) {
  HTTPResponseReader reader;
  reader.Feed("HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\na");
  // One of the three announced body bytes is in, so Room offers 2 bytes although 100 were asked
  // for.
  EXPECT_EQ(reader.Room(100).size(), 2u);
  reader.Feed("bc");
  EXPECT_TRUE(reader.Complete());
  EXPECT_TRUE(reader.Room(100).empty());
  // Once the reader is complete, Feed takes none of the further bytes and returns 0.
  EXPECT_EQ(reader.Feed("more"), 0u);
  reader.End();
  // End after completion leaves the outcome None, and TakeBody returns only the three announced
  // bytes.
  EXPECT_EQ(reader.Outcome(), HTTPError::None);
  EXPECT_EQ(reader.TakeBody(), "abc");
}

}  // namespace
