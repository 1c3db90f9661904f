/*
 * Writes a GIF89a file byte by byte in file order: screen size, flags, global table, the caller's
 * extensions, one image descriptor covering the whole screen, code size, data sub-blocks,
 * terminator, optional trailer.
 */
#include "tests/support/GifBytes.h"

#include <algorithm>

namespace testsupport {

std::string GifBytes(int w, int h, const std::string& table, int codeSize, const std::string& data,
                     const std::string& extensions, bool trailer) {
  std::string g = "GIF89a";
  auto put16 = [&](int v) {
    g += char(v & 0xFF);
    g += char((v >> 8) & 0xFF);
  };
  put16(w);
  put16(h);
  int sizeBits = 0;  // the table holds 2 << sizeBits entries
  while ((size_t{6} << sizeBits) < table.size()) ++sizeBits;
  // 0x80 marks the global table as present. With six bytes (two entries) sizeBits stays 0; with
  // twelve it becomes 1.
  g += char(0x80 | sizeBits);
  g += std::string(2, '\0');  // background colour, aspect ratio
  g += table;
  g += extensions;
  g += ',';
  put16(0);
  put16(0);
  put16(w);
  put16(h);
  g += '\0';
  g += char(codeSize);
  // Sub-blocks hold at most 255 bytes, so 600 data bytes go out as 255, 255 and 90.
  for (size_t i = 0; i < data.size(); i += 255) {
    const size_t n = std::min<size_t>(255, data.size() - i);
    g += char(n);
    g += data.substr(i, n);
  }
  g += '\0';
  if (trailer) g += ';';
  return g;
}

}  // namespace testsupport
