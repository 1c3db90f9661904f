// Times ExtractPicURLs on a 2 MB blog page with 400 img tags, and on the same
// page with every src value in single quotes, against the same extraction
// written plainly on PCRE2 with its JIT: the same three patterns and options,
// compiled once and kept, the tag texts collected from successive searches,
// then head and tail removed from each. Both run in this process on the same
// page in memory, in turns, and give the same addresses.
//
// Then a table of page shapes at 8 KB, 2 MB and 20 MB: crafted pages on which
// a search can be completed from no img tag (the plain extraction takes
// seconds on a few kilobytes of them, or gives up with "match limit
// exceeded"), and an ordinary page of tags. Targets: every shape at most
// 50 ms at 2 MB, and at 20 MB at most 12 times its own 2 MB figure; the
// ordinary page at most 1.1 times the plain extraction at 2 and 20 MB. The
// plain extraction runs on the crafted pages at 8 KB only, once, with PCRE2's
// default limits.
//
// Last, each 20 MB page is extracted on a worker thread while the main
// thread asks for the runtime lock again and again, as the window's events
// do: the longest wait is the longest step between two yield points; and
// "Stop" (the lock, then Kill) is timed at a few moments into the extraction.
// Target: at most 50 ms.
//
// Usage: bench_extract [runs]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/PairedRatios.h"
#include "bench/PcrePeer.h"
#include "framework/runtime/RuntimeLock.h"
#include "framework/runtime/Thread.h"
#include "main_window/ExtractPicURLs.h"
#include "tests/support/CraftedPages.h"

namespace {

constexpr int kTags = 400;
constexpr size_t kPageBytes = 2 * 1024 * 1024;

const char* const kWords[] = {"harbour",  "light",  "morning", "film",   "grain",
                              "street",   "window", "summer",  "analog", "shadow",
                              "portrait", "coast",  "city",    "quiet"};

std::string Words(unsigned& seed, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    if (i) s += ' ';
    s += kWords[(seed >> 16) % (sizeof kWords / sizeof *kWords)];
  }
  return s;
}

// One post of a photo blog: the picture, its caption, tags and notes.
std::string Post(int n, unsigned& seed, size_t fillerBytes) {
  std::ostringstream o;
  const std::string id = std::to_string(100000 + n * 37);
  o << "<article class=\"post photo\" id=\"post-" << id << "\">\n"
    << "  <div class=\"photo-wrapper\">\n"
    << "    <a href=\"https://blog.example/post/" << id << "\" title=\"" << Words(seed, 3) << "\">";
  if (n % 3 == 0) {
    o << "<img class=\"photo\" alt=\"" << Words(seed, 2) << "\" width=\"500\" height=\"750\" "
      << "src=\"https://media.example/pics/" << id << "_500.jpg\"/>";
  } else if (n % 3 == 1) {
    o << "<img src=\"https://media.example/pics/" << id << "_1280.jpg\" alt=\"" << Words(seed, 2)
      << "\" width=\"1280\" height=\"853\">";
  } else {
    o << "<img\n      src=\"https://media.example/pics/" << id << "_640.png\"\n      alt=\"\">";
  }
  o << "</a>\n  </div>\n  <div class=\"caption\">\n";
  std::string body;
  while (body.size() < fillerBytes) {
    body += "    <p>" + Words(seed, 12) + " <a href=\"https://blog.example/tagged/" +
            Words(seed, 1) + "\">#" + Words(seed, 1) + "</a> " + Words(seed, 9) + "</p>\n";
    body += "    <div class=\"meta\"><span class=\"date\">March " + std::to_string(1 + n % 28) +
            "</span> <span class=\"notes\">" + std::to_string(n * 7 % 500) +
            " notes</span></div>\n";
  }
  o << body << "  </div>\n</article>\n";
  return o.str();
}

// A blog page of about `bytes` with `tags` posts, each with one img tag.
std::string DoubleQuotedPage(size_t bytes = kPageBytes, int tags = kTags) {
  unsigned seed = 7;
  const std::string head =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>photo blog</title>\n<link rel=\"stylesheet\" "
      "href=\"https://blog.example/theme.css\">\n"
      "<script type=\"text/javascript\">var page = 1; function next() { return page + 1; "
      "}</script>\n"
      "</head>\n<body>\n<div id=\"posts\">\n";
  const std::string tail =
      "</div>\n<footer><a href=\"https://blog.example/page/2\">next</a></footer>\n"
      "</body>\n</html>\n";
  const size_t perPost = (bytes - std::min(bytes, head.size() + tail.size())) / tags;
  std::string page = head;
  for (int n = 0; n < tags; ++n) page += Post(n, seed, perPost > 600 ? perPost - 600 : 0);
  page += tail;
  return page;
}

// The same page with src="..." written src='...'.
std::string SingleQuoted(std::string page) {
  const std::string from = "src=\"";
  for (size_t at = page.find(from); at != std::string::npos; at = page.find(from, at)) {
    page[at + 4] = '\'';
    const size_t close = page.find('"', at + 5);
    page[close] = '\'';
    at = close;
  }
  return page;
}

double Ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// --- The table of shapes ---

constexpr double kShapeTargetMs = 50;  // every shape at 2 MB
constexpr double kGrowthTarget = 12;   // 20 MB against 2 MB
constexpr double kHoldTargetMs = 50;   // the longest step between yield points

struct Shape {
  const char* name;
  std::function<std::string(size_t)> page;  // a page of about that many bytes
  bool crafted;
};

const std::vector<Shape>& Shapes() {
  static const std::vector<Shape> shapes{
      {"unfinished value, quote src pieces", testsupport::UnfinishedValueThenQuoteSrcPieces, true},
      {"unfinished value, double quotes", testsupport::UnfinishedValueThenDoubleQuotes, true},
      {"img tags without src", testsupport::ImgTagsWithoutSrc, true},
      {"src values never closed", testsupport::SrcValuesNeverClosed, true},
      {"quotes without a greater-than", testsupport::QuotesWithoutGreaterThan, true},
      {"a mix", testsupport::MixOfOpenedPieces, true},
      {"ordinary page of tags",
       // One post of about 5 KB per img tag, as on the 2 MB page.
       [](size_t n) { return DoubleQuotedPage(n, std::max<int>(1, static_cast<int>(n / 5180))); },
       false},
  };
  return shapes;
}

// Puts the CPU caches to other use, so that the next run reads its page from
// memory whatever its size: a 2 MB page would otherwise be read from the
// cache, a 20 MB one from memory, and their ratio would show the cache rather
// than the work.
void LeaveTheCaches() {
  // Read, not written, so that no dirty line is left to be written back
  // during the timed run.
  static const std::vector<uint64_t> other(size_t{32} << 20,
                                           1);  // 256 MB: more than the last-level cache
  static volatile uint64_t sink = 0;
  uint64_t sum = 0;
  for (size_t i = 0; i < other.size(); i += 8) sum += other[i];  // one read a cache line
  sink = sink + sum;
}

// ExtractPicURLs on a page of its own made before the clock starts; the time
// in ms, and the number of addresses in found. cold: the caches are left first.
double TimeOurs(const std::string& page, size_t& found, bool cold = false) {
  std::string handed = page;
  if (cold) LeaveTheCaches();
  const auto t0 = std::chrono::steady_clock::now();
  found = app::ExtractPicURLs(std::move(handed)).size();
  return Ms(std::chrono::steady_clock::now() - t0);
}

std::string MedianRange(const std::vector<double>& v, const char* format) {
  char buf[96];
  std::snprintf(buf, sizeof buf, format, PairedRatios::Median(v),
                *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
  return buf;
}

// The plain extraction once on a crafted page, with PCRE2's default limits:
// how long it took and how it ended.
std::string PeerOnceWithDefaultLimits(const std::string& page) {
  pcre2_code* tag = nullptr;
  int error = 0;
  PCRE2_SIZE at = 0;
  tag = pcre2_compile(reinterpret_cast<PCRE2_SPTR>("<img\\s.*src\\s*=\\s*\".+\".*>"),
                      PCRE2_ZERO_TERMINATED, PCRE2_DOTALL | PCRE2_UNGREEDY | PCRE2_CASELESS, &error,
                      &at, nullptr);
  pcre2_jit_compile(tag, PCRE2_JIT_COMPLETE);
  pcre2_match_data* data = pcre2_match_data_create(4, nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  int rc = 0;
  for (size_t from = 0; from <= page.size();) {
    rc = pcre2_jit_match(tag, reinterpret_cast<PCRE2_SPTR>(page.data()), page.size(), from, 0, data,
                         nullptr);
    if (rc <= 0) break;
    from = pcre2_get_ovector_pointer(data)[1];
  }
  const double ms = Ms(std::chrono::steady_clock::now() - t0);
  pcre2_match_data_free(data);
  pcre2_code_free(tag);
  char buf[128];
  if (rc == PCRE2_ERROR_NOMATCH) {
    std::snprintf(buf, sizeof buf, "%.1f ms, done", ms);
  } else {
    PCRE2_UCHAR message[96] = {};
    pcre2_get_error_message(rc, message, sizeof message);
    std::snprintf(buf, sizeof buf, "%.1f ms, then \"%s\"", ms, reinterpret_cast<char*>(message));
  }
  return buf;
}

// Runs the table; false when a target is missed. In each run a shape's three
// sizes take turns (the first changing from run to run), and on the ordinary
// page ours and the peer take turns at each size, so that the ratios compare
// times taken moments apart.
bool RunShapes(int runs) {
  static const char* const kSizeNames[] = {"8 KB", "2 MB", "20 MB"};
  static const size_t kSizes[] = {size_t{8} << 10, size_t{2} << 20, size_t{20} << 20};
  DirectPcre peer;
  bool met = true;
  std::printf(
      "\nshapes, each run with the page out of the CPU caches: ours in ms, median "
      "(min-max) of %d runs\n",
      runs);
  for (const Shape& shape : Shapes()) {
    std::string pages[3];
    size_t found[3] = {};
    for (int k = 0; k < 3; ++k) {
      pages[k] = shape.page(kSizes[k]);
      TimeOurs(pages[k], found[k]);  // the patterns compiled and kept
      if (!shape.crafted && peer.Extract(pages[k]).size() != found[k]) {
        std::fprintf(stderr, "ours and the peer found different addresses: %s, %s\n", shape.name,
                     kSizeNames[k]);
        return false;
      }
    }
    PairedRatios sizes[3];       // ours, and the peer on the ordinary page
    std::vector<double> growth;  // 20 MB against 2 MB, run by run
    for (int r = 0; r < runs; ++r) {
      for (int turn = 0; turn < 3; ++turn) {
        const int k = (turn + r) % 3;
        double oursMs = 0, peerMs = 0;
        for (int side = 0; side < 2; ++side) {
          if ((side + r) % 2 == 0) {
            oursMs = TimeOurs(pages[k], found[k], true);
          } else if (!shape.crafted) {
            std::string handed = pages[k];
            LeaveTheCaches();
            const auto t0 = std::chrono::steady_clock::now();
            peer.Extract(std::move(handed));
            peerMs = Ms(std::chrono::steady_clock::now() - t0);
          }
        }
        sizes[k].Add(oursMs, peerMs);
      }
      growth.push_back(sizes[2].ours.back() / sizes[1].ours.back());
    }
    for (int k = 0; k < 3; ++k) {
      char label[96];
      std::snprintf(label, sizeof label, "%s, %s", shape.name, kSizeNames[k]);
      if (!shape.crafted) {
        // At 8 KB a call's fixed costs (a RegEx made, its patterns taken from
        // the pool) outweigh the search: shown, not judged.
        const bool judged = k > 0;
        sizes[k].Print(label, "ms", judged ? 1.1 : 0);
        met = met && (!judged || sizes[k].MedianRatio() <= 1.1);
        continue;
      }
      std::printf("%-34s ours %s ms, %zu addresses", label,
                  MedianRange(sizes[k].ours, "%.3f (%.3f-%.3f)").c_str(), found[k]);
      if (k == 0) {
        std::printf("  plain PCRE2-JIT: %s", PeerOnceWithDefaultLimits(pages[k]).c_str());
      } else if (k == 1) {
        const double median = PairedRatios::Median(sizes[k].ours);
        std::printf("  target <= %.0f ms %s", kShapeTargetMs,
                    median <= kShapeTargetMs ? "met" : "MISSED");
        met = met && median <= kShapeTargetMs;
      }
      std::printf("\n");
    }
    const double medianGrowth = PairedRatios::Median(growth);
    std::printf("%-34s 20 MB / 2 MB %s  target <= %.0f %s\n", shape.name,
                MedianRange(growth, "%.1f (%.1f-%.1f)").c_str(), kGrowthTarget,
                medianGrowth <= kGrowthTarget ? "met" : "MISSED");
    met = met && medianGrowth <= kGrowthTarget;
  }
  return met;
}

// --- Holding the runtime lock ---

// ExtractPicURLs(page) on a worker thread; the main thread holds the lock
// and gives the worker its turns.
class ExtractionOnWorker {
 public:
  explicit ExtractionOnWorker(const std::string& page) : page_(page) {
    worker_->SetRunHandler([this](fw::Thread&) {
      started_ = true;
      app::ExtractPicURLs(std::move(page_));
      finished_ = true;
    });
    worker_->Run();
  }
  ~ExtractionOnWorker() {
    worker_->Kill();
    fw::Thread::KillAll();
  }
  bool Finished() const { return finished_; }
  bool Started() const { return started_; }
  fw::Thread& Worker() { return *worker_; }

 private:
  std::string page_;
  std::atomic<bool> started_{false}, finished_{false};
  std::shared_ptr<fw::Thread> worker_ = std::make_shared<fw::Thread>();
};

// The longest wait of the main thread for the lock while the worker extracts:
// the lock is given up and asked for again at once, again and again.
double LongestHoldMs(const std::string& page) {
  ExtractionOnWorker run(page);
  double longest = 0;
  while (!run.Finished()) {
    const auto t0 = std::chrono::steady_clock::now();
    { fw::RuntimeLock::Unlocked turn; }  // back at the worker's next yield point
    longest = std::max(longest, Ms(std::chrono::steady_clock::now() - t0));
  }
  return longest;
}

// "Stop" delayMs into the extraction: the main thread, having let the worker
// run that long, asks for the lock (back at the worker's next yield point) and
// kills the worker, as the Stop button does; the time from the wish to Kill's
// return. Negative when the extraction had ended before the wish.
double StopMs(const std::string& page, double delayMs) {
  ExtractionOnWorker run(page);
  std::chrono::steady_clock::time_point wish;
  bool endedBefore = false;
  {
    fw::RuntimeLock::Unlocked letRun;
    while (!run.Started()) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(delayMs));
    endedBefore = run.Finished();
    wish = std::chrono::steady_clock::now();
  }
  run.Worker().Kill();
  const double ms = Ms(std::chrono::steady_clock::now() - wish);
  return endedBefore ? -1 : ms;
}

// One line: the shape, what was timed, the times' median (min-max) in ms and
// the target, judged on the median: on a busy machine the system takes the
// processor from a thread that holds the lock now and then. True when met.
bool PrintAgainstHoldTarget(const char* shape, const char* what, const std::vector<double>& ms) {
  const bool met = PairedRatios::Median(ms) <= kHoldTargetMs;
  std::printf("%-34s %s %s ms over %zu  target <= %.0f %s\n", shape, what,
              MedianRange(ms, "%.3f (%.3f-%.3f)").c_str(), ms.size(), kHoldTargetMs,
              met ? "met" : "MISSED");
  return met;
}

bool RunHolds(int runs) {
  constexpr size_t kLarge = size_t{20} << 20;
  bool met = true;
  std::printf(
      "\n20 MB pages extracted on a worker: the longest step between two yield points "
      "in each run, and Stop at moments into the extraction\n");
  for (const Shape& shape : Shapes()) {
    const std::string page = shape.page(kLarge);
    std::vector<double> holds, stops;
    for (int r = 0; r < runs; ++r) holds.push_back(LongestHoldMs(page));
    for (int r = 0; r < 2 * runs; ++r) {
      const double ms = StopMs(page, 0.6 * (r % 4));
      if (ms >= 0) stops.push_back(ms);
    }
    met = PrintAgainstHoldTarget(shape.name, "longest hold", holds) && met;
    if (stops.empty()) {
      std::printf("%-34s the extraction ended before each Stop\n", shape.name);
    } else {
      met = PrintAgainstHoldTarget(shape.name, "Stop", stops) && met;
    }
  }
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  fw::RuntimeLock::Instance().Acquire();  // as the program's threads run
  const int runs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 21;

  const std::string doubleQuoted = DoubleQuotedPage();
  const std::string singleQuoted = SingleQuoted(doubleQuoted);
  DirectPcre peer;
  std::printf("extraction from a %zu-byte page with %d img tags, ours and the peer in turns\n",
              doubleQuoted.size(), kTags);
  for (const auto& [name, page] : {std::pair{"double-quoted page", &doubleQuoted},
                                   std::pair{"single-quoted page", &singleQuoted}}) {
    // Once each first: the patterns get compiled and kept on both sides.
    const fw::StringArray first = app::ExtractPicURLs(*page);
    const std::vector<std::string> want = peer.Extract(*page);
    if (first != want) {
      std::fprintf(stderr, "ours and the peer found different addresses on the %s\n", name);
      return 1;
    }
    PairedRatios pr;
    for (int r = 0; r < runs; ++r) {
      // Who goes first changes from run to run.
      double oursMs = 0, peerMs = 0;
      size_t oursFound = 0, peerFound = 0;
      for (int side = 0; side < 2; ++side) {
        if ((side + r) % 2 == 0) {
          // Both sides are handed a page of their own, as the worker is handed
          // its download, and are done with it when they return; the copy that
          // stands in for the download is made before the clock starts.
          std::string handed = *page;
          const auto t0 = std::chrono::steady_clock::now();
          oursFound = app::ExtractPicURLs(std::move(handed)).size();
          oursMs = Ms(std::chrono::steady_clock::now() - t0);
        } else {
          std::string handed = *page;
          const auto t0 = std::chrono::steady_clock::now();
          peerFound = peer.Extract(std::move(handed)).size();
          peerMs = Ms(std::chrono::steady_clock::now() - t0);
        }
      }
      if (oursFound != want.size() || peerFound != want.size()) return 1;
      pr.Add(oursMs, peerMs);
    }
    std::printf("%s: %zu addresses\n", name, want.size());
    pr.Print(name, "ms", 1.1);
  }
  const bool shapesMet = RunShapes(runs);
  const bool holdsMet = RunHolds(std::max(5, runs / 2));
  std::printf("\n%s\n", shapesMet && holdsMet ? "every target met" : "a target MISSED");
  return 0;
}
