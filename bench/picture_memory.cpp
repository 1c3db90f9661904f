// Peak memory of the download worker taking one big picture, served under a
// ".jpg" name from a loopback server, fetched, decoded and saved (or
// refused) by the worker:
// - a 64-megapixel (8192x8192) RGBA PNG of a few hundred kilobytes, half of
//   it see-through, which is saved;
// - a 42-byte GIF that promises 8192x8192 pixels and holds one byte of
//   picture data, which is refused.
// Each case runs in a process of its own, whose peak resident size (VmHWM)
// is read after the page; the target is under 600 MB (twice the decoded
// size, 512 MB, plus the compressed bytes and the idle program). The PNG is
// made by a child process, so its making does not count.
//
// Usage: bench_picture_memory
#include <stdlib.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "framework/files/SpecialFolder.h"
#include "framework/runtime/Clock.h"
#include "framework/runtime/RuntimeLock.h"
#include "framework/runtime/Thread.h"
#include "main_window/DownloadWorker.h"
#include "main_window/MainWindowProperties.h"
#include "tests/support/GifBytes.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempFolder.h"

namespace {

namespace stdfs = std::filesystem;
constexpr int kSide = 8192;

double PeakMb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return -1;
}

int MakePicture(const char* path) {
  QImage img(kSide, kSide, QImage::Format_ARGB32);
  img.fill(qRgba(30, 90, 160, 255));
  QPainter p(&img);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.fillRect(0, 0, kSide / 2, kSide, QColor(200, 60, 20, 0));
  p.fillRect(kSide / 4, kSide / 4, kSide / 2, kSide / 2, QColor(20, 160, 60, 128));
  p.end();
  return img.save(path, "png") ? 0 : 1;
}

// A GIF of 8192x8192 pixels with a two-colour table, a graphic control block
// and one byte of picture data: 42 bytes.
std::string BombGif() {
  return testsupport::GifBytes(kSide, kSide, std::string("\0\0\0\xFF\xFF\xFF", 6), 2,
                               std::string("\x44", 1),
                               std::string("\x21\xF9\x04\0\0\0\0\0", 8));  // graphic control
}

// Serves bytes under a ".jpg" name, lets the worker take them, and prints
// the process's peak; *saved is the size of the file written (0: none).
double PeakWhileTaking(const std::string& bytes, const stdfs::path& dir, size_t* saved) {
  fw::SpecialFolder::SetDesktopForTests((dir / "Desktop").string());
  fw::SetClock(std::make_shared<fw::ManualClock>(/*autoAdvance=*/true));
  testsupport::LoopbackServer server;
  server.ServeFile("/pics/big.jpg", bytes);
  server.ServeFile("/page/2", "<html><img src=\"" + server.Url("/pics/big.jpg") + "\"></html>");
  server.ServeFile("/page/1", "<html><p>nothing yet</p></html>");
  server.Hold("/page/3");  // page 1 has no picture, page 2 the big one

  app::MainWindowProperties props;
  props.url = server.Url("");
  props.folder = "out";
  props.picturename = "pic";
  auto thread = std::make_shared<fw::Thread>();
  thread->SetRunHandler([&props](fw::Thread& t) { app::RunDownloadWorker(props, t); });
  thread->Run();
  {
    fw::RuntimeLock::Unlocked unlocked;
    server.WaitForRequest("/page/3", 1,
                          /*timeoutMs=*/-1);  // page 3 asked for: the picture is done with
  }
  thread->Suspend();
  thread->Kill();
  const stdfs::path file = dir / "Desktop" / "out" / "pic-1.jpg";
  *saved = stdfs::exists(file) ? stdfs::file_size(file) : 0;
  const double peak = PeakMb();
  fw::SetClock(nullptr);
  fw::SpecialFolder::SetDesktopForTests("");
  return peak;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::string(argv[1]) == "make") return MakePicture(argv[2]);
  const std::string self = argv[0];
  if (argc == 1) {  // each case in a process of its own
    const int png = std::system(("'" + self + "' png").c_str());
    const int gif = std::system(("'" + self + "' gif").c_str());
    return png == 0 && gif == 0 ? 0 : 1;
  }
  const bool gif = std::string(argv[1]) == "gif";
  QCoreApplication app(argc, argv);
  fw::RuntimeLock::Instance().Acquire();
  const testsupport::TempFolder temp(
      "bench_picture_memory");  // removed with all it holds at the end
  const stdfs::path& dir = temp.Path();
  std::string bytes;
  if (gif) {
    bytes = BombGif();
  } else {
    const std::string png = (dir / "big.png").string();
    if (std::system(("'" + self + "' make '" + png + "'").c_str()) != 0) return 1;
    std::ifstream in(png, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    bytes = s.str();
  }
  size_t saved = 0;
  const double peak = PeakWhileTaking(bytes, dir, &saved);
  const double decoded = double(kSide) * kSide * 4 / (1 << 20);
  // The PNG is whole and must be saved; the GIF holds almost none of its
  // pixels and must be refused.
  const bool rightOutcome = gif ? saved == 0 : saved > 0;
  std::printf("%dx%d %s of %zu bytes (decoded %.0f MB): %s (%zu bytes)\n", kSide, kSide,
              gif ? "GIF promising" : "RGBA PNG", bytes.size(), decoded,
              saved ? "saved" : "refused", saved);
  std::printf("  peak resident size of the process: %.0f MB; target under 600 MB %s\n", peak,
              peak < 600 && rightOutcome ? "met" : "MISSED");
  return 0;
}
