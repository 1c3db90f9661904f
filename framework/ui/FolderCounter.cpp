#include "framework/ui/FolderCounter.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>

#include "framework/files/FolderItem.h"
#include "framework/runtime/Thread.h"
#include "framework/ui/RunOnMainThread.h"

namespace fw {

namespace {

// Folders up to this many entries are read on the calling thread: about a
// millisecond at most.
constexpr int32_t kInlineLimit = 4096;
// How long after a folder's last change a count must begin for its figure to
// be trusted while the times stay the same: file times come from a clock that
// ticks every few milliseconds, so a change within the same tick as the count
// would not show. File systems that keep whole seconds only get two seconds.
constexpr int64_t kSettleNs = 50'000'000;
constexpr int64_t kCoarseSettleNs = 2'000'000'000;

int64_t Ns(const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

int64_t NowNs() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return Ns(t);
}

// What a folder looked like at one moment.
struct Look {
  bool isFolder = false;
  dev_t dev = 0;
  ino_t ino = 0;
  int64_t mtime = 0, ctime = 0;
  bool wholeSeconds = false;

  bool operator==(const Look& o) const {
    return isFolder == o.isFolder && dev == o.dev && ino == o.ino && mtime == o.mtime &&
           ctime == o.ctime;
  }
  // True when a count that began at startNs cannot have missed a change that
  // leaves these times as they are.
  bool SettledFor(int64_t startNs) const {
    const int64_t last = mtime > ctime ? mtime : ctime;
    return startNs - last >= (wholeSeconds ? kCoarseSettleNs : kSettleNs);
  }
};

Look LookAt(const std::string& path) {
  Look l;
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return l;
  l.isFolder = true;
  l.dev = st.st_dev;
  l.ino = st.st_ino;
  l.mtime = Ns(st.st_mtim);
  l.ctime = Ns(st.st_ctim);
  l.wholeSeconds = st.st_mtim.tv_nsec == 0 && st.st_ctim.tv_nsec == 0;
  return l;
}

int32_t Clamp(int64_t n) { return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n); }

}  // namespace

struct FolderCounter::Shared : std::enable_shared_from_this<Shared> {
  std::function<void()> landed;  // written before any count starts; called on the main thread

  std::mutex m;
  bool running = false;  // a count runs off the main thread; guarded by m
  bool quit = false;     // the counter is gone; guarded by m
  std::atomic<bool> cancel{false};
  int32_t inlineLimit = kInlineLimit;  // guarded by m

  // The latest figure, guarded by m.
  bool have = false;
  std::string path;
  Look look;
  int64_t count = 0;
  bool settled = false;

  void Store(const std::string& p, const Look& l, int64_t n, int64_t startNs) {
    have = true;
    path = p;
    look = l;
    count = n;
    settled = l.SettledFor(startNs);
  }

  // Counts p on a helper thread of the runtime (plain system calls, no
  // runtime lock), then hands the landing to the main thread's event loop
  // (m held; one count at a time). A counter that is gone by then gets no call.
  void StartCount(const std::string& p) {
    running = true;
    std::shared_ptr<Shared> self = shared_from_this();
    try {
      RunHelperThread([self, p] {
        const int64_t start = NowNs();
        const Look l = LookAt(p);
        const int64_t n = l.isFolder ? FolderItem::CountEntries(p, -1, &self->cancel) : 0;
        {
          std::lock_guard g(self->m);
          self->running = false;
          if (self->quit) return;
          if (n >= 0) self->Store(p, l, n, start);
        }
        std::weak_ptr<Shared> weak = self;
        RunOnMainThread([weak] {
          const std::shared_ptr<Shared> s = weak.lock();
          if (!s || !s->landed) return;
          {
            std::lock_guard g(s->m);
            if (s->quit) return;
          }
          const std::function<void()> f = s->landed;  // it may end this object
          f();
        });
      });
    } catch (...) {
      running = false;  // no thread to be had: the next call tries again
      throw;
    }
  }
};

FolderCounter::FolderCounter(std::function<void()> landed) : shared_(std::make_shared<Shared>()) {
  shared_->landed = std::move(landed);
}

FolderCounter::~FolderCounter() {
  // A count under way stops at its next entry and its landing is dropped; its
  // thread lets go of what it shares with this object by itself.
  std::lock_guard g(shared_->m);
  shared_->quit = true;
  shared_->cancel = true;
}

void FolderCounter::SetInlineLimitForTests(int32_t entries) {
  std::lock_guard g(shared_->m);
  shared_->inlineLimit = entries;
}

int32_t FolderCounter::Count(const std::string& path) {
  Shared& s = *shared_;
  const int64_t start = NowNs();  // before the look, so a later change shows in it
  const Look now = LookAt(path);
  if (!now.isFolder) return 0;
  int64_t limit;
  {
    std::lock_guard g(s.m);
    const bool known = s.have && s.path == path;
    if (known && s.look == now && s.settled) return Clamp(s.count);
    // A count under way lands soon and calls for another look.
    if (s.running) return known ? Clamp(s.count) : -1;
    if (known && s.count > s.inlineLimit) {
      s.StartCount(path);
      return Clamp(s.count);
    }
    limit = s.inlineLimit;
  }
  const int64_t n = FolderItem::CountEntries(path, limit, nullptr);
  std::lock_guard g(s.m);
  if (n >= 0) {
    s.Store(path, now, n, start);
    return Clamp(n);
  }
  // Bigger than it looked: the rest goes off the main thread.
  const bool known = s.have && s.path == path;
  s.StartCount(path);
  return known ? Clamp(s.count) : -1;
}

}  // namespace fw
