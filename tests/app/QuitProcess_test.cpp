// The program quit by its close box while it converts a picture, in a process
// of its own (tests/probes/QuitDuringConversionProbe.cpp), where the runtime
// owns the application object and may end the process itself.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "framework/picture/Picture.h"
#include "tests/support/FixtureBlog.h"
#include "tests/support/TempFolder.h"

extern char** environ;

namespace {

namespace stdfs = std::filesystem;

struct TempFileCase {
  const char* name;
  const char* mode;  // the probe's third argument
};
void PrintTo(const TempFileCase& c, std::ostream* os) { *os << c.name; }

class QuitProcess : public ::testing::TestWithParam<TempFileCase> {};

// The windows go first; the picture downloaded whole is then converted and
// saved whole, and the process ends with status 0, no temporary file left.
TEST_P(QuitProcess, QuitDuringAConversionSavesThePictureAndEndsWithStatusZero) {
  testsupport::TempFolder temp("quitprocess_test");
  const stdfs::path desktop = temp.Path() / "Desktop";
  testsupport::FixtureBlog blog;
  blog.AddPicture("/pics/a.jpg", 40, 30, 0x3366CC);
  blog.SetPage(1, {blog.Address("/pics/a.jpg")});
  blog.HoldPage(2);

  const std::string probe = std::string(TEST_BINARY_DIR) + "/tests/quit_during_conversion_probe";
  const std::string url = blog.BlogUrl(), folder = desktop.string();
  char* argv[] = {const_cast<char*>(probe.c_str()), const_cast<char*>(url.c_str()),
                  const_cast<char*>(folder.c_str()), const_cast<char*>(GetParam().mode), nullptr};
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, probe.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  ASSERT_EQ(spawned, 0) << probe;
  std::string said;
  char buf[256];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) said.append(buf, size_t(n));
  close(out[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);

  ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(said, "quit\nwindows gone\nconverted\n");
  std::vector<std::string> entries;
  if (stdfs::is_directory(desktop / "backup"))
    for (const auto& e : stdfs::directory_iterator(desktop / "backup"))
      entries.push_back(e.path().filename());
  EXPECT_EQ(entries, std::vector<std::string>{"pic-1.jpg"});
  const fw::Ref<fw::Picture> pic =
      fw::Picture::FromFile((desktop / "backup" / "pic-1.jpg").string());
  ASSERT_NE(pic, nullptr) << "not a whole picture";
  EXPECT_EQ(pic->Width(), 40);
  EXPECT_EQ(pic->Height(), 30);
}

INSTANTIATE_TEST_SUITE_P(TempFiles, QuitProcess,
                         ::testing::Values(TempFileCase{"UnnamedTemporaryFile", "unnamed"},
                                           TempFileCase{"NamedTemporaryFile", "named"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
