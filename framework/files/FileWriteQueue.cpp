#include "framework/files/FileWriteQueue.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <ostream>
#include <utility>

#include "framework/files/FolderItem.h"

namespace fw {

// The first failure not taken yet; written by the helper thread, taken by the owner.
struct FileWriteQueue::Failures {
  std::mutex m;
  std::optional<FileWriteFailure> first;  // guarded by m
};

namespace {
// The reason as the system words it; safe on any thread.
const char* Reason(int errorNumber) {
  const char* text = strerrordesc_np(errorNumber);
  return text ? text : "unknown error";
}
}  // namespace

void PrintTo(const FileWriteFailure& f, std::ostream* os) {
  *os << f.path << ": " << Reason(f.errorNumber);
}

FileWriteQueue::FileWriteQueue(size_t depth, JobQueue::AtEnd atEnd)
    : failures_(std::make_shared<Failures>()), jobs_(depth, atEnd) {}

void FileWriteQueue::Submit(Ref<FolderItem> target, std::string bytes) {
  jobs_.Submit([target = std::move(target), bytes = std::move(bytes), failures = failures_] {
    if (!target) return;
    int error = 0;
    if (target->WriteNewFile(bytes, &error)) return;
    // Nobody may be looking at the owner any more (a stopped run): the line on
    // standard error is what is sure to stay.
    std::fprintf(stderr, "cannot write %s: %s\n", target->NativePath().c_str(), Reason(error));
    std::lock_guard g(failures->m);
    if (!failures->first) failures->first = FileWriteFailure{target->NativePath(), error};
  });
}

std::optional<FileWriteFailure> FileWriteQueue::TakeFailure() {
  std::lock_guard g(failures_->m);
  return std::exchange(failures_->first, std::nullopt);
}

}  // namespace fw
