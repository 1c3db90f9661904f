/*
 * Gets the bytes of an ICC colour profile out of picture data and checks them. FromPng walks a
 * PNG's chunks to the iCCP one and inflates its stream with Inflate, capped at kMostBytes.
 * FromJpegChunks joins APP2 chunk bodies in their sequence order. Describes checks a profile's
 * header against the pixels' colour space.
 */
#include "framework/picture/IccProfile.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "framework/picture/ByteOrder.h"

namespace fw {

namespace {

// Inflates a zlib stream, giving up past most bytes; "" on damage or excess.
std::string Inflate(const unsigned char* data, size_t size, size_t most) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return {};
  z.next_in = const_cast<unsigned char*>(data);
  z.avail_in = static_cast<uInt>(std::min<size_t>(size, UINT32_MAX));
  std::string out;
  size_t done = 0;
  bool whole = false;
  for (;;) {
    // When the output is full, its room doubles from 4096, capped at most (4096, 8192, 16384,
    // ...); full at most means too large, and "" results.
    if (done == out.size()) {  // full: more room, up to most
      if (out.size() >= most) break;
      out.resize(std::min(most, std::max<size_t>(out.size() * 2, 4096)));
    }
    z.next_out = reinterpret_cast<unsigned char*>(out.data() + done);
    z.avail_out = static_cast<uInt>(out.size() - done);
    const int rc = inflate(&z, Z_NO_FLUSH);
    done = out.size() - z.avail_out;
    if (rc == Z_STREAM_END) {
      whole = true;
      break;
    }
    if (rc != Z_OK && rc != Z_BUF_ERROR) break;      // damaged
    // Room is left but input is not, so the stream was cut off.
    if (z.avail_out != 0 && z.avail_in == 0) break;  // the data ends inside the stream
  }
  inflateEnd(&z);
  if (!whole) return {};
  out.resize(done);
  return out;
}

}  // namespace

std::string IccProfile::FromPng(const unsigned char* d, size_t n) {
  constexpr size_t kSignature = 8;
  if (n < kSignature || std::memcmp(d, "\x89PNG\r\n\x1A\n", kSignature) != 0) return {};
  for (size_t i = kSignature; i + 8 <= n;) {
    const size_t len = Read32(d + i, false);
    const unsigned char* type = d + i + 4;
    // The loop's i + 8 <= n keeps n - i - 8 from wrapping; a chunk longer than the data left gives
    // "".
    if (len > n - i - 8) return {};
    // A profile must come before the image data, so the search stops there.
    if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) return {};
    if (std::memcmp(type, "iCCP", 4) == 0) {
      // A name of 1 to 79 bytes, its end, the compression method (0), the stream.
      const unsigned char* body = d + i + 8;
      const void* nul = std::memchr(body, 0, std::min<size_t>(len, 80));
      if (!nul) return {};
      const size_t at = static_cast<const unsigned char*>(nul) - body + 1;
      // The byte after the name's end is the compression method, which must be 0; the stream
      // follows it.
      if (at + 1 > len || body[at] != 0) return {};
      return Inflate(body + at + 1, len - at - 1, kMostBytes);
    }
    // 12 covers the length, type and CRC: a chunk of 100 data bytes at 8 puts the next at 120.
    i += 12 + len;
  }
  return {};
}

std::string IccProfile::FromJpegChunks(const std::vector<std::string_view>& chunks) {
  if (chunks.empty()) return {};
  const size_t count = chunks.size();
  std::vector<std::string_view> inOrder(count);
  for (const std::string_view c : chunks) {
    if (c.size() < 2) return {};
    const size_t seq = static_cast<unsigned char>(c[0]);
    if (static_cast<unsigned char>(c[1]) != count || seq < 1 || seq > count) return {};
    // A slot already filled means a sequence number came twice.
    if (inOrder[seq - 1].data()) return {};  // repeated
    inOrder[seq - 1] = c.substr(2);
  }
  std::string profile;
  for (const std::string_view c : inOrder) profile.append(c);
  return profile;
}

bool IccProfile::Describes(std::string_view profile, bool grey) {
  // The header: its size first, the data colour space at 16, "acsp" at 36.
  if (profile.size() < 128 || profile.substr(36, 4) != "acsp") return false;
  // The size the header states must not exceed the bytes held.
  if (Read32(reinterpret_cast<const unsigned char*>(profile.data()), false) > profile.size())
    return false;
  return profile.substr(16, 4) == (grey ? "GRAY" : "RGB ");
}

}  // namespace fw
