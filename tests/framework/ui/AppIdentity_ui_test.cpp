/*
 * Checks that SetAppIdentity sets the application name and desktop entry, and that the icon built
 * from the listed picture files reaches a shown window and the message box. Each parameter case
 * writes its files into a temporary folder, sets the identity, then compares the icon sizes and a
 * centre pixel per size against the files that could be loaded. The message box blocks in its own
 * event loop, so a 5 ms timer inspects and accepts it from inside that loop. TearDown closes the
 * window and clears the application icon so no case sees an earlier case's icon.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "framework/classes/LayoutTableWriter.h"
#include "framework/classes/PropertyTarget.h"
#include "framework/ui/AppIdentity.h"
#include "framework/ui/MsgBox.h"
#include "framework/ui/Window.h"
#include "tests/support/TempFolder.h"

namespace {

// Picture files named in an identity: a square picture of a side, a missing
// file (side 0) or a file that holds no picture (side -1).
struct IdentityCase {
  const char* what;
  std::vector<int> files;
  std::vector<int> iconSides;  // the sizes the windows' icon has; none: no icon
};

// Lets the test runner name each case by its what text instead of printing the struct's bytes.
void PrintTo(const IdentityCase& c, std::ostream* os) { *os << c.what; }

class AppIdentityTest : public ::testing::TestWithParam<IdentityCase> {
 protected:
  void TearDown() override {
    if (window) window->Close();
    // Clears the application-wide icon; without this, the case where no file loads could still
    // show the previous case's icon.
    QApplication::setWindowIcon(QIcon());
  }

  // Writes the case's files; a picture of side n is filled with a red of n / 2.
  std::vector<std::string> Files() {
    std::vector<std::string> paths;
    for (int side : GetParam().files) {
      // The file number comes from paths.size(), so a missing entry still uses a number: {0, 32,
      // -1} gives icon0 (never written), icon1 (32 px) and icon2 (text).
      const std::string path = (folder.Path() / ("icon" + std::to_string(paths.size()) + ".png"));
      if (side > 0) {
        QImage picture(side, side, QImage::Format_ARGB32);
        // The red channel of side / 2 tells the sizes apart: side 16 gives red 8, side 256 gives
        // red 128, so the pixel check shows which file a size came from.
        picture.fill(QColor(side / 2, 40, 200));
        EXPECT_TRUE(picture.save(QString::fromStdString(path)));
      } else if (side < 0) {
        std::ofstream(path) << "not a picture";
      }
      paths.push_back(path);
    }
    return paths;
  }

  static std::vector<int> Sides(const QIcon& icon) {
    std::vector<int> sides;
    for (QSize s : icon.availableSizes()) {
      EXPECT_EQ(s.width(), s.height());
      sides.push_back(s.width());
    }
    // Sorted so the comparison does not depend on the order availableSizes reports.
    std::sort(sides.begin(), sides.end());
    return sides;
  }

  testsupport::TempFolder folder{"app-identity"};
  fw::Ref<fw::Window> window;
};

TEST_P(AppIdentityTest, NameEntryAndIconReachWindowsAndTheMessageBox) {
  fw::SetAppIdentity({"Probe Name", "probe-entry", Files()});
  EXPECT_EQ(QCoreApplication::applicationName().toStdString(), "Probe Name");
  EXPECT_EQ(QGuiApplication::desktopFileName().toStdString(), "probe-entry");
  const std::vector<int> want = GetParam().iconSides;

  window = std::make_shared<fw::Window>();
  fw::SetProperties(window, fw::LayoutTableWriter().String("Title", "Own Title").Bytes());
  window->Show();
  QWidget* top = window->Widget();
  EXPECT_EQ(top->windowTitle().toStdString(), "Own Title");  // no name appended
  EXPECT_EQ(Sides(top->windowIcon()), want);
  EXPECT_EQ(top->windowIcon().isNull(), want.empty());
  for (int side : want) {
    const QImage shown = top->windowIcon().pixmap(side, side).toImage();
    // The centre pixel at each size must carry that file's red; for side 48 this is (24, 40, 200).
    EXPECT_EQ(shown.pixelColor(side / 2, side / 2), QColor(side / 2, 40, 200)) << side;
  }

  // The real box: looked at and dismissed from the event loop it runs.
  std::string title;
  // Starts as {-1} so that, if the box is never seen, the comparison fails even when the expected
  // list is empty.
  std::vector<int> boxSides{-1};
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // Ticks that come before the box opens do nothing.
    if (!box) return;
    title = box->windowTitle().toStdString();
    boxSides = Sides(box->windowIcon());
    // Accepting closes the box, which lets MsgBox return so the checks below can run.
    box->accept();
  });
  poll.start(5);
  fw::MsgBox("Please type a number.");
  EXPECT_EQ(title, "Probe Name");
  EXPECT_EQ(boxSides, want);
}

INSTANTIATE_TEST_SUITE_P(
    Icons, AppIdentityTest,
    ::testing::Values(IdentityCase{"three sizes", {16, 48, 256}, {16, 48, 256}},
                      IdentityCase{"a missing file and a non-picture left out", {0, 32, -1}, {32}},
                      IdentityCase{"none loads: no icon", {0, -1}, {}}));

}  // namespace
