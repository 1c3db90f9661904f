/*
 * Exercises fw::FileWriteQueue with FolderItem targets in a temporary folder. Submit hands over a
 * file's contents; WaitAll or the queue's destruction waits for the writes. An existing file is
 * never overwritten and a nil target writes nothing. A failed write is printed to standard error,
 * and the first failure can be taken once with TakeFailure. Read returns a file's raw bytes so
 * contents can be compared exactly.
 */
#include "framework/files/FileWriteQueue.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "framework/files/FolderItem.h"
#include "tests/support/TempFolder.h"

namespace {

namespace stdfs = std::filesystem;

class FileWriteQueueTest : public ::testing::Test {
 protected:
  fw::Ref<fw::FolderItem> Item(const std::string& name) {
    return std::make_shared<fw::FolderItem>((dir_ / name).string());
  }
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  testsupport::TempFolder temp_{"filewritequeue_test"};
  // Declared after temp_, so member initialisation order creates the folder before its path is
  // read.
  const stdfs::path dir_ = temp_.Path();
};

TEST_F(FileWriteQueueTest, WritesEveryFileWholeInTurn) {
  fw::FileWriteQueue q(2);
  // Each file gets a different length (10000 + i) and a different letter, so a swapped, mixed or
  // truncated write shows up in the comparison.
  for (int i = 0; i < 20; ++i)
    q.Submit(Item("f" + std::to_string(i)), std::string(10000 + i, char('a' + i)));
  q.WaitAll();
  EXPECT_TRUE(q.HasRoom());
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(Read("f" + std::to_string(i)), std::string(10000 + i, char('a' + i)));
  // Exactly 20 entries means no temporary file was left next to the written files.
  EXPECT_EQ(std::distance(stdfs::directory_iterator(dir_), {}), 20);  // no temporary file left
}

TEST_F(FileWriteQueueTest, GoingAwayWaitsForWhatWasHandedOver) {
  {
    fw::FileWriteQueue q;
    q.Submit(Item("a"), std::string(1 << 20, 'x'));
    q.Submit(Item("b"), "second");
  }
  EXPECT_EQ(Read("a").size(), size_t{1} << 20);
  EXPECT_EQ(Read("b"), "second");
}

TEST_F(FileWriteQueueTest, ExistingFileIsKeptAndNilTargetWritesNothing) {
  std::ofstream(dir_ / "keep") << "old";
  fw::FileWriteQueue q;
  q.Submit(Item("keep"), "new");
  q.Submit(nullptr, "nowhere");
  q.Submit(Item("after"), "ok");
  q.WaitAll();
  EXPECT_EQ(Read("keep"), "old");
  EXPECT_EQ(Read("after"), "ok");
  // Only "keep" and "after" exist: the nil target created nothing and the refused write left no
  // temporary file.
  EXPECT_EQ(std::distance(stdfs::directory_iterator(dir_), {}), 2);
}

// Every failed write is named on standard error with its reason, one line
// each, and the first is kept for the owner, to be taken once; the writes
// after a failure still go on.
TEST_F(FileWriteQueueTest, FailedWritesAreNamedOnStandardErrorAndTheFirstIsKept) {
  std::ofstream(dir_ / "keep") << "old";
  fw::FileWriteQueue q;
  // Capture starts before the first Submit so that messages from the write threads are caught too.
  testing::internal::CaptureStderr();
  q.Submit(Item("keep"), "new");
  q.Submit(Item("missing/x"), "no folder");
  q.Submit(Item("after"), "ok");
  q.WaitAll();
  const std::string err = testing::internal::GetCapturedStderr();
  // The exact text shows one line per failure, in submission order, with the system's error
  // message for EEXIST and ENOENT.
  EXPECT_EQ(err, "cannot write " + (dir_ / "keep").string() + ": File exists\n" + "cannot write " +
                     (dir_ / "missing" / "x").string() + ": No such file or directory\n");
  const std::optional<fw::FileWriteFailure> first = q.TakeFailure();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->path, (dir_ / "keep").string());
  EXPECT_EQ(first->errorNumber, EEXIST);
  EXPECT_FALSE(q.TakeFailure().has_value()) << "taken twice";
  EXPECT_EQ(Read("after"), "ok");
}

}  // namespace
