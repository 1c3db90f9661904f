#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

// The ICC colour profile that a picture file carries: read from a PNG's iCCP
// chunk or a JPEG's APP2 chunks, and checked against the pixels it is to
// describe. A profile is kept as its bytes; nothing here converts colours.
class IccProfile {
 public:
  // The largest profile a JPEG can carry: 255 APP2 chunks of 65519 bytes.
  static constexpr size_t kMostBytes = size_t{255} * 65519;

  // The profile of a PNG's iCCP chunk (before its image data), inflated; ""
  // when there is none, it is damaged or it would exceed kMostBytes.
  static std::string FromPng(const unsigned char* data, size_t size);

  // One APP2 "ICC_PROFILE" chunk of a JPEG: its body after the identifier,
  // starting with its sequence number (1-based) and the count of chunks.
  // The profile is the chunks' data joined in sequence order; "" when the
  // chunks disagree on their count, one is missing or repeated, or any is
  // shorter than its two numbers.
  static std::string FromJpegChunks(const std::vector<std::string_view>& chunks);

  // True when profile is an ICC profile whose data colour space is that of
  // the pixels (grey, or RGB); false for "" and for any other.
  static bool Describes(std::string_view profile, bool grey);
};

}  // namespace fw
