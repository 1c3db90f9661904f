#include "framework/ui/RunOnMainThread.h"

#include <QCoreApplication>
#include <mutex>

#include "framework/runtime/MainThread.h"

namespace fw {

namespace {
// Qt's event queue orders a post before the event's delivery with locks inside
// libQt6Core, which ThreadSanitizer does not see. A functor handed over is
// written on the posting thread and read, run and destroyed on the main
// thread; this mutex, held around the post and taken on the main thread
// before the functor is touched, shows ThreadSanitizer that order. Made on
// first use and never destroyed: a helper thread may post after main() has
// returned.
std::mutex& HandOver() {
  static std::mutex* const m = new std::mutex;
  return *m;
}
}  // namespace

bool OnMainThreadWithApplication() { return QCoreApplication::instance() && IsMainThread(); }

bool PostToEventQueue(QObject* context, std::function<void()> f) {
  if (!context) return false;
  std::lock_guard g(HandOver());
  QMetaObject::invokeMethod(
      context,
      [f = std::move(f)] {
        { std::lock_guard seen(HandOver()); }
        f();
      },
      Qt::QueuedConnection);
  return true;
}

bool RunOnMainThread(std::function<void()> f, QObject* context) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  if (IsMainThread()) {
    f();
    return true;
  }
  return PostToEventQueue(context ? context : app, std::move(f));
}

}  // namespace fw
