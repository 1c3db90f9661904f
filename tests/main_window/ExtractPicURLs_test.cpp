/*
 * Checks app::ExtractPicURLs, which returns the value of each double-quoted src that follows an
 * img tag, in page order. It also checks app::TagSearchLimit, which gives the point where the
 * searches stop. One table of pages, Cases(), is checked three ways: by the program, by a second
 * engine (std::regex with the same patterns) and by the plain rules in ExtractionOracle. Random
 * pages of pieces, bytes and crafted openings are compared the same way. Pages of 20 MB must give
 * their result without an exception, and a worker thread in the middle of an extraction must hand
 * over the runtime lock and be killable there.
 */
#include "main_window/ExtractPicURLs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <ostream>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "framework/runtime/RuntimeLock.h"
#include "framework/runtime/Thread.h"
#include "main_window/TagSearchLimit.h"
#include "tests/support/CraftedPages.h"
#include "tests/support/ExtractionOracle.h"

namespace {

// One row of the table: `name` becomes the test's name, and `expected` lists the values in page
// order with duplicates kept.
struct ExtractCase {
  const char* name;
  std::string page;
  fw::StringArray expected;
};

// Pages up to this size are printed whole.
constexpr size_t kPrintedPage = 200;

// googletest finds this overload by argument-dependent lookup when it prints a parameter. Crafted
// pages of 64 KiB print as their size and first 80 bytes, so a failure does not fill the log.
void PrintTo(const ExtractCase& c, std::ostream* os) {
  *os << c.name << ": ";
  if (c.page.size() <= kPrintedPage) {
    *os << ::testing::PrintToString(c.page);
  } else {
    *os << c.page.size() << " bytes from " << ::testing::PrintToString(c.page.substr(0, 80));
  }
}

// Crafted pages of this size took the engine seconds to search, or ended in
// "match limit exceeded", before the searches were limited.
constexpr size_t kCrafted = 64 * 1024;

using testsupport::OpenedImgTag;
using testsupport::Repeated;

// An ordinary page of `tags` img tags, each giving "p.jpg".
std::string PageOfTags(size_t tags) {
  // The piece is 50 bytes and holds one tag. The table expects 500 "p.jpg" values from
  // PageOfTags(500), one for each piece.
  return Repeated("<p>post</p><img class=\"photo\" src=\"p.jpg\" alt=\"\">\n", tags * 50);
}

const std::vector<ExtractCase>& Cases() {
  // The table is built once, crafted pages included, and shared by the parameterized suite and
  // both differential table tests.
  static const std::vector<ExtractCase> cases{
      ExtractCase{"empty page", "", {}},
      ExtractCase{"img not followed by whitespace", "<p>x</p><img/src=\"a.jpg\"><img>", {}},
      ExtractCase{"one tag", "<img src=\"a.jpg\">", {"a.jpg"}},
      ExtractCase{"several on one line duplicates kept",
                  "<img src=\"a.jpg\"><img src=\"b.jpg\"> <img alt=\"\" src=\"a.jpg\" />",
                  {"a.jpg", "b.jpg", "a.jpg"}},
      ExtractCase{
          "a post of a real page",
          "<div class=\"post\"><a href=\"https://blog.example/post/1\"><img class=\"photo\"\n"
          "  alt=\"sea\" width=\"500\" src=\"https://media.example/1_500.jpg\"/></a></div>\n"
          "<div class=\"post\"><img src=\"https://media.example/2.png\" alt=\"\"></div>\n",
          {"https://media.example/1_500.jpg", "https://media.example/2.png"}},
      ExtractCase{"line breaks around the parts of a tag",
                  "<img\nsrc\n=\r\n\"a.jpg\"\nalt=\"x\"\n>",
                  {"a.jpg"}},
      ExtractCase{"line break inside the value stays", "<img src=\"a\nb.jpg\">", {"a\nb.jpg"}},
      ExtractCase{"value as written: blanks and references kept",
                  "<img\tsrc = \" a.jpg?x=1&amp;y=2 \">",
                  {" a.jpg?x=1&amp;y=2 "}},
      ExtractCase{"capital letters", "<IMG SRC=\"A.JPG\">", {"A.JPG"}},
      ExtractCase{"tag without src takes the next tag's value",
                  "<img alt=\"x\"><p>t</p><img src=\"b.jpg\">",
                  {"b.jpg"}},
      ExtractCase{"a script's src is taken all the same",
                  "<img alt=\"x\"><script src=\"s.js\"></script>",
                  {"s.js"}},
      ExtractCase{"single quotes run on to a later double-quoted value",
                  "<img src='a.jpg'><img src=b.jpg><img src=\"c.jpg\"> <img src=\"d.jpg\">",
                  {"c.jpg", "d.jpg"}},
      ExtractCase{"single quotes and nothing after",
                  "<img src='a.jpg'> <p class=\"x\"><img src=b.jpg>",
                  {}},
      ExtractCase{"data-src before src", "<img data-src=\"d.jpg\" src=\"s.jpg\">", {"d.jpg"}},
      ExtractCase{"data-src after src", "<img src=\"s.jpg\" data-src=\"d.jpg\">", {"s.jpg"}},
      ExtractCase{"srcset before src", "<img srcset=\"a.jpg 2x\" src=\"s.jpg\">", {"s.jpg"}},
      ExtractCase{"greater-than in a later value ends the tag there",
                  "<img src=\"a.jpg\" alt=\"x>y\"><img src=\"b.jpg\">",
                  {"a.jpg", "b.jpg"}},
      ExtractCase{"greater-than inside the value stays", "<img src=\"a>b.jpg\">", {"a>b.jpg"}},
      ExtractCase{"empty value with a further attribute", "<img src=\"\" alt=\"x\">", {""}},
      ExtractCase{"empty value followed by a tag gives that whole tag",
                  "<img src=\"\"><img src=\"b.jpg\">",
                  {"<img src=\"b.jpg\">"}},
      ExtractCase{"no greater-than after the closing quote",
                  "<img src=\"a.jpg\"><img src=\"b.jpg\" alt=\"z\"",
                  {"a.jpg"}},
      ExtractCase{"inside comments scripts and attribute values",
                  "<!-- <img src=\"c.jpg\"> --><script>s='<img src=\"j.jpg\">';</script>"
                  "<a title='<img src=\"t.jpg\">'>x</a>",
                  {"c.jpg", "j.jpg", "t.jpg"}},
      // Crafted pages: a tag whose ">" stands before a src value that no ">"
      // follows; nothing can be completed from there on.
      ExtractCase{"unfinished value then many quote src pieces",
                  testsupport::UnfinishedValueThenQuoteSrcPieces(kCrafted),
                  {}},
      ExtractCase{"a tag then an unfinished value then many quote src pieces",
                  "<img src=\"a.jpg\">" + testsupport::UnfinishedValueThenQuoteSrcPieces(kCrafted),
                  {"a.jpg"}},
      ExtractCase{"unfinished value then many double quotes",
                  testsupport::UnfinishedValueThenDoubleQuotes(2 * kCrafted),
                  {}},
      ExtractCase{"many img without src", testsupport::ImgTagsWithoutSrc(kCrafted), {}},
      ExtractCase{"many img without src each closed", Repeated("<img alt=x>", kCrafted), {}},
      ExtractCase{"many src values never closed", testsupport::SrcValuesNeverClosed(kCrafted), {}},
      ExtractCase{"many src values and one greater-than at the end",
                  Repeated("<img src=\"", kCrafted) + ">",
                  {"<img src="}},
      ExtractCase{"many quotes without a greater-than after them",
                  testsupport::QuotesWithoutGreaterThan(2 * kCrafted),
                  {"a.jpg"}},
      ExtractCase{"a mix", testsupport::MixOfOpenedPieces(kCrafted), {}},
      ExtractCase{
          "a page cut off in a script after an unfinished value",
          PageOfTags(500) + OpenedImgTag() + "src=\"p.jp" + Repeated("\"k\":\"v\",", 2 * kCrafted),
          fw::StringArray(500, "p.jpg")},
      ExtractCase{"a page cut off in a tag",
                  PageOfTags(2000) + "<img class=\"photo\" src=\"p.jpg\" al",
                  fw::StringArray(2000, "p.jpg")},
  };
  return cases;
}

class ExtractPicURLsTest : public ::testing::TestWithParam<ExtractCase> {};

TEST_P(ExtractPicURLsTest, GivesTheSrcValuesInDocumentOrder) {
  // The whole list is compared, so both order and count matter.
  EXPECT_EQ(app::ExtractPicURLs(GetParam().page), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Pages, ExtractPicURLsTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) {
                           // googletest names may hold only letters, digits and '_', so "one tag"
                           // becomes "one_tag". Two rows whose names map to the same string would
                           // make the instantiation fail.
                           std::string s = info.param.name;
                           for (char& ch : s)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return s;
                         });

// The same steps on another engine: std::regex, with lazy quantifiers written
// out and [\s\S] for a full stop that takes line ends.
fw::StringArray ExtractWithStdRegex(const std::string& page) {
  const auto flags = std::regex::ECMAScript | std::regex::icase;
  // Reads as "<img", one whitespace, the fewest characters up to "src", "=" with optional blanks,
  // a double quote, at least one character up to the next quote, then the fewest characters up to
  // ">". Because the value needs one character, `<img src=""><img src="b.jpg">` matches as a
  // whole: the value runs from the second quote to the one before b.jpg.
  const std::regex tag(R"(<img\s[\s\S]*?src\s*=\s*"[\s\S]+?"[\s\S]*?>)", flags);
  // Matches from "<img" to the value's opening quote; only its first match is removed.
  const std::regex head(R"(<img\s[\s\S]*?src\s*=\s*")", flags);
  // Matches from the first quote left in the text to the first ">" after it.
  const std::regex tail(R"("[\s\S]*?>)", flags);
  fw::StringArray urls;
  std::smatch m;
  auto from = page.cbegin();
  // After the first search, match_prev_avail tells the engine that the character before `from`
  // belongs to the text, so later searches behave as on one string.
  while (std::regex_search(from, page.cend(), m, tag,
                           from == page.cbegin() ? std::regex_constants::match_default
                                                 : std::regex_constants::match_prev_avail)) {
    // For `<img src="a>b.jpg">` this leaves `a>b.jpg">`. For `<img src=""><img src="b.jpg">` it
    // leaves `"><img src="b.jpg">`.
    const std::string rest =
        std::regex_replace(m.str(0), head, "", std::regex_constants::format_first_only);
    // Removing the first quote-to-">" run gives `a>b.jpg` and `<img src="b.jpg">` in those two
    // examples, as the table expects.
    urls.push_back(std::regex_replace(rest, tail, "", std::regex_constants::format_first_only));
    // The next search starts after the whole match, so no tag inside it is read twice. A match is
    // never empty, so the loop always moves on.
    from = m[0].second;
  }
  return urls;
}

TEST(ExtractPicURLsDifferentialTest, TheTableAgreesWithAnotherEngine) {
  // std::regex backtracks by recursion and takes the crafted pages' time.
  for (const ExtractCase& c : Cases()) {
    // The print threshold also decides which rows std::regex sees. Every crafted page is longer
    // than it, as is the longest hand-written page.
    if (c.page.size() > kPrintedPage) continue;
    EXPECT_EQ(ExtractWithStdRegex(c.page), c.expected) << c.name;
  }
}

TEST(ExtractPicURLsDifferentialTest, TheTableAgreesWithTheRulesWrittenOut) {
  // The oracle takes every row, the crafted pages included.
  for (const ExtractCase& c : Cases())
    EXPECT_EQ(testsupport::ExtractionOracle(c.page), c.expected) << c.name;
}

// Pages of random pieces of tags, quotes and text.
std::string RandomPage(unsigned& seed) {
  // Twenty pieces, with case, tab and line-end variants of "<img", the other src-like names, both
  // quote kinds and ">", so random pages often hold tags that run on into later ones.
  static const char* const kPieces[] = {
      "<img ",        "<IMG\n",     "<img\t",     "<img/", "<img>", " src=\"", "src",
      " data-src=\"", " srcset=\"", "=",          " = ",   "\"",    "'",       ">",
      "a.jpg",        "b.jpg",      " alt=\"x\"", "\n",    "<p>",   "<!--"};
  std::string page;
  // A linear congruential step. Unsigned overflow wraps modulo 2^32, which is defined. The high
  // bits are used because the low bits of such a generator repeat with short periods.
  seed = seed * 1103515245u + 12345u;
  // 0 to 29 pieces, so an empty page can occur.
  const unsigned n = (seed >> 16) % 30;
  for (unsigned i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    page += kPieces[(seed >> 16) % (sizeof kPieces / sizeof *kPieces)];
  }
  return page;
}

TEST(ExtractPicURLsDifferentialTest, RandomPagesAgreeWithAnotherEngine) {
  // A fixed seed repeats the same 3000 pages on each run. Passing the seed by reference lets each
  // page carry on the sequence.
  unsigned seed = 2024;
  for (int i = 0; i < 3000; ++i) {
    const std::string page = RandomPage(seed);
    // ASSERT stops at the first page that disagrees, and the message prints that page.
    ASSERT_EQ(app::ExtractPicURLs(page), ExtractWithStdRegex(page))
        << ::testing::PrintToString(page);
  }
}

// Pages of random bytes from the few that the patterns look at, with the
// whitespace the engine counts beyond the usual four and bytes it does not.
std::string RandomBytes(std::mt19937& rng, size_t maxBytes) {
  static const char kBytes[] = "<imgIMG srcSRC=\"\">\t\n\r\v\f\x85\xa0x'/";
  std::uniform_int_distribution<size_t> size(0, maxBytes);
  // sizeof counts the literal's closing NUL, so the last real byte sits at sizeof - 2.
  std::uniform_int_distribution<size_t> pick(0, sizeof kBytes - 2);
  // The size is drawn from 0 to maxBytes inclusive, and every byte is then overwritten.
  std::string page(size(rng), ' ');
  for (char& ch : page) ch = kBytes[pick(rng)];
  return page;
}

// Crafted pages: many pieces that open a tag, a value or an attribute, and
// seldom a greater-than sign, so that most searches can complete only late or
// not at all.
std::string RandomCrafted(std::mt19937& rng, size_t maxPieces) {
  static const char* const kPieces[] = {"<img ", "<IMG\n", " src=\"", "\"src=\"", "src = \"",
                                        "\"",    "\"\"",   "x",       "a.jpg",    " ",
                                        "<img/", "=",      "\n",      "src",      "\t"};
  std::uniform_int_distribution<size_t> count(0, maxPieces);
  std::uniform_int_distribution<size_t> pick(0, sizeof kPieces / sizeof *kPieces - 1);
  std::uniform_int_distribution<int> percent(0, 99);
  // With 0, no ">" is ever drawn, so no match on the page can complete.
  const int gtPercent = percent(rng) % 4;  // 0 to 3 in a hundred pieces are ">"
  std::string page;
  // The piece count is drawn from 0 to maxPieces inclusive.
  for (size_t i = count(rng); i > 0; --i)
    page += percent(rng) < gtPercent ? ">" : kPieces[pick(rng)];
  return page;
}

// A page for a failure message: whole when short, else its start.
std::string Shown(const std::string& page) {
  constexpr size_t kShown = 2000;
  return page.size() <= kShown ? ::testing::PrintToString(page)
                               : ::testing::PrintToString(page.substr(0, kShown)) + "...";
}

// `pages` is how many pages each test draws. `make` draws each one from the test's single
// generator.
struct RandomPageKind {
  const char* name;
  int pages;
  std::function<std::string(std::mt19937&)> make;
};
void PrintTo(const RandomPageKind& k, std::ostream* os) { *os << k.name; }

class ExtractPicURLsRulesTest : public ::testing::TestWithParam<RandomPageKind> {};

// The program's extraction against the match rules written out plainly
// (tests/support), on pages of every shape.
TEST_P(ExtractPicURLsRulesTest, AgreesWithTheRulesWrittenOut) {
  // A fixed seed, so a failing page comes back on the next run. The limit test uses another seed
  // and so sees other pages.
  std::mt19937 rng(20261212);
  for (int i = 0; i < GetParam().pages; ++i) {
    const std::string page = GetParam().make(rng);
    const fw::StringArray ours = app::ExtractPicURLs(page);
    const std::vector<std::string> rules = testsupport::ExtractionOracle(page);
    // FAIL ends the test at the first mismatch, with the page's index, size and both lists.
    if (ours != rules) {
      FAIL() << "page " << i << " of " << page.size() << " bytes: " << Shown(page)
             << "\nours:  " << ::testing::PrintToString(ours)
             << "\nrules: " << ::testing::PrintToString(rules);
    }
  }
}

// The searches' limit stands just after the last img tag from which a match
// can be completed. A limit too early would lose addresses, one too late
// would leave the engine a search that finds nothing the long way.
TEST_P(ExtractPicURLsRulesTest, SearchesStopJustAfterTheLastTagThatCanBeCompleted) {
  std::mt19937 rng(20261213);
  for (int i = 0; i < GetParam().pages; ++i) {
    const std::string page = GetParam().make(rng);
    // The limit must be the exact position the oracle derives, not just a safe one: the comment
    // above gives what breaks on either side.
    ASSERT_EQ(app::TagSearchLimit(page), testsupport::ExtractionOracleSearchLimit(page))
        << "page " << i << ": " << Shown(page);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ExtractPicURLsRulesTest,
    ::testing::Values(
        RandomPageKind{"pieces", 20000,
                       [](std::mt19937& rng) {
                         // One number from the shared generator seeds RandomPage's own sequence,
                         // so each page is a fresh draw.
                         unsigned seed = static_cast<unsigned>(rng());
                         return RandomPage(seed);
                       }},
        RandomPageKind{"bytes", 20000, [](std::mt19937& rng) { return RandomBytes(rng, 60); }},
        RandomPageKind{"crafted", 3000, [](std::mt19937& rng) { return RandomCrafted(rng, 80); }},
        RandomPageKind{"large crafted", 40,
                       [](std::mt19937& rng) { return RandomCrafted(rng, 40000); }}),
    [](const auto& info) {
      std::string s = info.param.name;
      for (char& ch : s)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return s;
    });

// --- Pages as large as a body gets ---

constexpr size_t kLarge = size_t{20} << 20;

// Ordinary markup without a double quote or an img tag, to about `bytes`.
std::string Filler(size_t bytes) {
  static const std::string kLine = "<p>Some words of a post, <b>bold</b> and plain.</p>\n";
  std::string text;
  // The text stops at the first whole number of lines at or past `bytes`, so it runs at most one
  // line over; reserving that much avoids reallocations.
  text.reserve(bytes + kLine.size());
  while (text.size() < bytes) text += kLine;
  return text;
}

struct LargePageCase {
  const char* name;
  // Kept as functions so each 20 MB string is built only while its case runs and is freed after
  // it.
  std::function<std::string()> page;  // made when the test runs: 20 MB or more
  std::function<fw::StringArray()> expected;
};
void PrintTo(const LargePageCase& c, std::ostream* os) { *os << c.name; }

class ExtractPicURLsLargePageTest : public ::testing::TestWithParam<LargePageCase> {};

// The engine's own step limits would end these searches with an exception
// (a dead worker); every page up to the body cap gives its result.
TEST_P(ExtractPicURLsLargePageTest, GivesItsResultWithoutHittingAnEngineLimit) {
  const LargePageCase& c = GetParam();
  std::string page = c.page();
  // Guards each maker's promise that the page reaches the body size.
  ASSERT_GE(page.size(), kLarge);
  fw::StringArray urls;
  // The page is moved in to avoid a second 20 MB copy.
  ASSERT_NO_THROW(urls = app::ExtractPicURLs(std::move(page)));
  const fw::StringArray expected = c.expected();
  // Sizes are compared first so the loop indexes both lists within range.
  ASSERT_EQ(urls.size(), expected.size());
  for (size_t i = 0; i < urls.size(); ++i) {
    // Compared without printing megabytes when they differ.
    EXPECT_TRUE(urls[i] == expected[i])
        << "address " << i << " differs; sizes " << urls[i].size() << " and " << expected[i].size();
  }
}

// Built at static initialization and shared by the page and the expected list of the data: case.
// It holds no double quote, so the value ends only at the closing quote the case adds.
const std::string kDataSrc = "data:image/jpeg;base64," + std::string(kLarge, 'Q');

INSTANTIATE_TEST_SUITE_P(
    Pages, ExtractPicURLsLargePageTest,
    ::testing::Values(
        LargePageCase{"one img with no double quote, then 20 MB",
                      [] { return "<img src=a.jpg>" + Filler(kLarge); },
                      [] { return fw::StringArray{}; }},
        LargePageCase{"a 20 MB data: src",
                      [] { return "<p>x</p><img src=\"" + kDataSrc + "\" alt=\"\">\n<p>y</p>"; },
                      [] { return fw::StringArray{kDataSrc}; }},
        LargePageCase{"a src value never closed",
                      [] { return "<img src=\"a.jpg" + Filler(kLarge); },
                      [] { return fw::StringArray{}; }},
        LargePageCase{"a tag never closed by a greater-than",
                      [] {
                        // The alt value opens a quote that is never closed, and no ">" follows it.
                        return Filler(kLarge / 2) + "<img src=\"a.jpg\" alt=\"" +
                               std::string(kLarge / 2, 'x');
                      },
                      [] { return fw::StringArray{}; }},
        LargePageCase{"20 MB of img tags without src, then one with",
                      [] {
                        std::string page;
                        while (page.size() < kLarge) page += "<img alt=x>\n";
                        // By the rule of the table's "tag without src" row, the match runs from
                        // the first img tag up to the last tag's src, so the page gives one
                        // address.
                        return page + "<img src=\"last.jpg\">";
                      },
                      [] { return fw::StringArray{"last.jpg"}; }},
        LargePageCase{"20 MB of img tags without src and nothing after",
                      [] {
                        std::string page;
                        while (page.size() < kLarge) page += "<img alt=\"x\">";
                        return page;
                      },
                      [] { return fw::StringArray{}; }},
        LargePageCase{"quotes without a greater-than after the last tag",
                      [] { return "<img src=\"a.jpg\">" + std::string(kLarge, '"'); },
                      [] { return fw::StringArray{"a.jpg"}; }},
        LargePageCase{"an unfinished value then 20 MB of quote src pieces",
                      [] { return "<img src=\"x" + Repeated("\"src=\"", kLarge); },
                      [] { return fw::StringArray{}; }},
        LargePageCase{"an unfinished value then 20 MB of double quotes",
                      [] { return "<img src=\"x" + std::string(kLarge, '"'); },
                      [] { return fw::StringArray{}; }},
        LargePageCase{"the only tag at the end of 20 MB",
                      [] { return Filler(kLarge) + "<img src=\"end.jpg\">"; },
                      [] { return fw::StringArray{"end.jpg"}; }},
        LargePageCase{"200,000 tags",
                      [] {
                        std::string page;
                        // Tags numbered from 0 are added until the page reaches kLarge.
                        for (int i = 0; page.size() < kLarge; ++i)
                          page += "<div><img class=\"p\" src=\"/p/" + std::to_string(i) +
                                  ".jpg\"></div>\n";
                        return page;
                      },
                      [] {
                        fw::StringArray urls;
                        size_t size = 0;
                        for (int i = 0; size < kLarge; ++i) {
                          urls.push_back("/p/" + std::to_string(i) + ".jpg");
                          // Each tag's length is this skeleton's length plus its path's length.
                          // The sum therefore tracks the page's size, and the loop stops at the
                          // same number as the page's loop. For i = 0 that is 34 + 8 = 42 bytes.
                          size += std::string("<div><img class=\"p\" src=\"\"></div>\n").size() +
                                  urls.back().size();
                        }
                        return urls;
                      }}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(ExtractPicURLsYieldTest, GivesWayWhileWorkingSoTheWorkerCanBeEndedThere) {
  std::string page;
  // Enough tags that the extraction is still running when the main thread takes the lock back.
  for (int i = 0; i < 50000; ++i)
    page += "<p>post</p><img src=\"p" + std::to_string(i) + ".jpg\">\n";
  std::atomic<bool> started{false}, finished{false};
  auto worker = std::make_shared<fw::Thread>();
  // `page` is captured by reference. It outlives the worker because the worker is killed before
  // the test returns.
  worker->SetRunHandler([&](fw::Thread&) {
    started = true;
    const fw::StringArray urls = app::ExtractPicURLs(page);
    finished = true;
  });
  worker->Run();
  {
    // Wait in line for the runtime lock while the worker extracts: it must
    // hand the lock over from inside the call.
    fw::RuntimeLock::Unlocked unlocked;
    while (!started) std::this_thread::yield();
  }
  // The main thread holds the lock again here, which it can only do because the worker gave the
  // lock way inside the call.
  EXPECT_FALSE(finished);
  worker->Kill();
  EXPECT_FALSE(worker->IsRunning());
  // Still false after Kill, so the worker ended inside the extraction rather than finishing it.
  EXPECT_FALSE(finished);
  // Ends any thread still left, so none outlives the test.
  fw::Thread::KillAll();
}

}  // namespace
