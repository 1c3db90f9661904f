/*
 * Builds PNG byte pieces: numbers written big end first, and whole chunks with their length and
 * checksum.
 */
#include "tests/support/PngBytes.h"

namespace testsupport {

std::string BigEndian32(uint32_t v) {
  return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string PngChunk(const char* type, const std::string& body) {
  const std::string typed = std::string(type, 4) + body;
  uint32_t crc = 0xFFFFFFFFu;
  for (const unsigned char c : typed) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  // The checksum, a bitwise CRC-32, covers the type and body but not the length field.
  return BigEndian32(uint32_t(body.size())) + typed + BigEndian32(crc ^ 0xFFFFFFFFu);
}

}  // namespace testsupport
