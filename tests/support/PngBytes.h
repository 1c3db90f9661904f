#pragma once
#include <cstdint>
#include <string>

namespace testsupport {

// v as four bytes, big end first, as PNG stores numbers.
std::string BigEndian32(uint32_t v);
// A PNG chunk of that type (four letters) and body, with its length and
// checksum.
std::string PngChunk(const char* type, const std::string& body);

}  // namespace testsupport
