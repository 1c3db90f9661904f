#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace fw {

// What decoding JPEG data gave.
enum class JpegDecodeResult {
  Decoded,      // the pixels are all there
  NotJpeg,      // no JPEG start marker
  Truncated,    // the data ends before the picture does (the decoder says so)
  Corrupt,      // the decoder gave up, or the size is 0
  TooLarge,     // over the pixel limit, judged from the header
  Unsupported,  // a colour model the RGB output cannot take (CMYK)
};
void PrintTo(JpegDecodeResult r, std::ostream* os);

// How a JPEG samples colour: at every pixel (4:4:4), at every second pixel
// across (4:2:2), on every second row (4:4:0), both (4:2:0), at every fourth
// pixel across (4:1:1), or not at all (one grey channel).
enum class JpegSampling { Full, HalfAcross, HalfDown, HalfBoth, QuarterAcross, Grey };
void PrintTo(JpegSampling s, std::ostream* os);

// What a JPEG's headers say.
struct JpegHeader {
  int width = 0;
  int height = 0;
  int orientation = 1;  // the EXIF orientation, 1..8; 1 when there is none
  JpegSampling sampling = JpegSampling::HalfBoth;
  std::string profile;  // the ICC profile of its APP2 chunks; "" for none
};

// Pixel layouts the encoder takes: three bytes a pixel, red first; or four,
// in memory order blue, green, red, unused.
enum class JpegPixels { Rgb, Bgrx };

// How a picture is encoded: quality 0..100 (clamped), colour sampling, and
// the ICC profile written with it ("" for none).
struct JpegEncoding {
  int quality = 100;
  JpegSampling sampling = JpegSampling::Full;
  std::string_view profile;
};

// JPEG decoding and encoding in process, with 24-bit RGB pixels (three bytes
// a pixel, red first) in a buffer the caller provides. Each thread gets its
// own decoder and encoder state, so these may run without the runtime lock.
class JpegCodec {
 public:
  // True when data starts with the JPEG start marker; never fails.
  static bool LooksLikeJpeg(const unsigned char* data, size_t size);

  // Size, orientation, colour sampling and colour profile from the headers;
  // Corrupt when they cannot be read, TooLarge when width x height x 4 bytes
  // exceeds maxBytes, Unsupported for CMYK data. A sampling the encoder
  // cannot write is given as the nearest finer one.
  static JpegDecodeResult ReadHeader(const unsigned char* data, size_t size, size_t maxBytes,
                                     JpegHeader* header);

  // Decodes into rgb (height rows of pitch bytes, pitch >= width x 3). A
  // picture is Truncated when the decoder reports that its entropy-coded data
  // ran out, or that the file ended while a marker segment was still
  // expected; a picture whose data is whole but lacks only its end marker is
  // Decoded. Other decoder warnings (stray bytes between segments) do not
  // refuse a picture. Corrupt when the decoder gives up.
  static JpegDecodeResult Decode(const unsigned char* data, size_t size, unsigned char* rgb,
                                 int width, int height, int pitch);

  // Gives the pixels of row y; rows are asked for once each, top to bottom,
  // and a row need stay valid only until the next is asked for.
  using Rows = std::function<const unsigned char*(int y)>;

  // The rows, width x height pixels laid out as layout says, encoded as a
  // baseline JPEG as encoding says (a grey sampling takes the pixels' grey
  // level), the profile in APP2 chunks after the JFIF header; "" when
  // encoding fails or the profile is too large to carry.
  static std::string Encode(const Rows& rows, int width, int height, JpegPixels layout,
                            const JpegEncoding& encoding);
  // The same from height rows of pitch bytes at pixels.
  static std::string Encode(const unsigned char* pixels, int width, int height, int pitch,
                            JpegPixels layout, const JpegEncoding& encoding);
};

}  // namespace fw
