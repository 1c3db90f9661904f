// What the worker does with a downloaded picture's bytes: the real
// conversion (decode, stamp, encode as JPEG) on any bytes a server can send.
// A crash, leak, undefined behaviour, timeout, a picture that costs far more
// memory than the limit allows, or an exception out of it is a finding.
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <string>

#include "main_window/DownloadWorker.h"

namespace {

const app::PictureConversion& Conversion() {
  static const app::PictureConversion conversion = app::RealPictureConversion();
  return conversion;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // The stamp is drawn with a font as in the program, which takes a GUI
  // application; no display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The image readers' complaints about damaged data, one per input, would
  // bury the fuzzer's own lines.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  // Kept for the life of the process (argc lives as long in the fuzzer's main).
  static QGuiApplication* app = new QGuiApplication(*argc, *argv);
  (void)app;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string jpeg = Conversion()(std::move(bytes), "fuzz.example");
  // What comes out is "" or a whole JPEG.
  if (!jpeg.empty() && (jpeg.size() < 4 || jpeg.compare(0, 2, "\xFF\xD8") != 0 ||
                        jpeg.compare(jpeg.size() - 2, 2, "\xFF\xD9") != 0))
    __builtin_trap();
  return 0;
}
