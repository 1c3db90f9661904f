// A program outside the project that uses the platform layer: a regular
// expression (text, on PCRE2) and a picture encoded as JPEG (picture, on Qt
// Gui and TurboJPEG). Prints "ok" and exits 0 when both work.
#include <cstdio>
#include <memory>
#include <string>

#include "framework/picture/Picture.h"
#include "framework/runtime/RuntimeLock.h"
#include "framework/text/RegEx.h"

int main() {
  fw::RuntimeLock::Instance().Acquire();
  auto re = std::make_shared<fw::RegEx>();
  re->SearchPattern = "b+";
  re->ReplacementPattern = "-";
  const std::string replaced = re->Replace("abbbc");
  const fw::Picture picture(4, 3);
  const std::string jpeg = picture.Encode(fw::Picture::kFormatJPEG, 80);
  if (replaced != "a-c" || jpeg.size() < 4) {
    std::fprintf(stderr, "outside probe: got \"%s\" and %zu JPEG bytes\n", replaced.c_str(),
                 jpeg.size());
    return 1;
  }
  std::puts("ok");
  return 0;
}
