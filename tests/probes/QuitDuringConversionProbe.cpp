// The whole program, in a process of its own, quit by its close box while a
// picture it downloaded whole is being converted. The conversion does not end
// before the event loop has returned. Usage:
//   quit_during_conversion_probe BLOG_URL DESKTOP named|unnamed
// (named: the writes use named temporary files, as where O_TMPFILE is not to
// be had). Standard output gets, in the order they happen: "quit" when the
// close box is pressed, "windows gone" (or "a window still shown") once the
// loop has returned, "converted" when the conversion is done. Exits with the
// program's status.
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "framework/files/FolderItem.h"
#include "framework/files/SpecialFolder.h"
#include "framework/net/NameResolver.h"
#include "framework/ui/Window.h"
#include "main_window/DownloadWorker.h"
#include "main_window/Window1.h"

namespace {

std::atomic<bool> gConverting{false};
std::mutex gM;
std::condition_variable gCv;
bool gLoopReturned = false;  // guarded by gM

// One line on standard output, whole, from any thread.
void Say(const std::string& line) {
  const std::string text = line + "\n";
  (void)!write(1, text.data(), text.size());
}

bool NoWindowShown() {
  const QWidgetList widgets = QApplication::topLevelWidgets();
  return std::none_of(widgets.begin(), widgets.end(), [](QWidget* w) { return w->isVisible(); });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string blogUrl = argv[1];
  fw::SpecialFolder::SetDesktopForTests(argv[2]);
  fw::FolderItem::SetNamedTempFilesForTests(std::string(argv[3]) == "named");
  fw::NameResolver::SetFunction(
      [](const std::string&) { return std::vector<std::string>{"127.0.0.1"}; });
  app::SetPictureConversion(
      [real = app::RealPictureConversion()](std::string bytes, const std::string& watermark) {
        gConverting = true;
        {
          std::unique_lock g(gM);
          gCv.wait_for(g, std::chrono::seconds(30), [] { return gLoopReturned; });
        }
        std::string out = real(std::move(bytes), watermark);
        Say("converted");
        return out;
      });
  app::SetStartupObserver([&blogUrl](const std::string& step) {
    if (step == "event loop returned") {
      Say(NoWindowShown() ? "windows gone" : "a window still shown");
      {
        std::lock_guard g(gM);
        gLoopReturned = true;
      }
      gCv.notify_all();
    }
    if (step != "_RuntimeRun") return;
    QTimer::singleShot(0, [&blogUrl] {
      const auto main =
          std::dynamic_pointer_cast<app::Window1>(fw::GetImplicitWindow("Window1.Window1"));
      if (!main) std::_Exit(4);
      main->TextField1()->SetText(blogUrl);
      main->TextField2()->SetText("backup");
      main->TextField3()->SetText("pic");
      main->TextField5()->SetText("0");
      main->PushButton1()->Push();
      std::weak_ptr<app::Window1> weak = main;
      auto* poll = new QTimer(QCoreApplication::instance());  // goes with the application
      QObject::connect(poll, &QTimer::timeout, [poll, weak] {
        const auto w = weak.lock();
        if (!w || !gConverting) return;
        poll->stop();
        Say("quit");
        w->Widget()->close();
      });
      poll->start(2);
    });
  });
  char name[] = "snapharbor";
  char* args[] = {name, nullptr};
  return app::RunProgram(1, args);
}
