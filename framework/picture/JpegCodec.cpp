#include "framework/picture/JpegCodec.h"

// clang-format off
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
#include <turbojpeg.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/picture/ByteOrder.h"
#include "framework/picture/IccProfile.h"

namespace fw {

void PrintTo(JpegDecodeResult r, std::ostream* os) {
  switch (r) {
    case JpegDecodeResult::Decoded:
      *os << "Decoded";
      return;
    case JpegDecodeResult::NotJpeg:
      *os << "NotJpeg";
      return;
    case JpegDecodeResult::Truncated:
      *os << "Truncated";
      return;
    case JpegDecodeResult::Corrupt:
      *os << "Corrupt";
      return;
    case JpegDecodeResult::TooLarge:
      *os << "TooLarge";
      return;
    case JpegDecodeResult::Unsupported:
      *os << "Unsupported";
      return;
  }
  *os << "JpegDecodeResult(" << static_cast<int>(r) << ")";
}

void PrintTo(JpegSampling s, std::ostream* os) {
  switch (s) {
    case JpegSampling::Full:
      *os << "4:4:4";
      return;
    case JpegSampling::HalfAcross:
      *os << "4:2:2";
      return;
    case JpegSampling::HalfDown:
      *os << "4:4:0";
      return;
    case JpegSampling::HalfBoth:
      *os << "4:2:0";
      return;
    case JpegSampling::QuarterAcross:
      *os << "4:1:1";
      return;
    case JpegSampling::Grey:
      *os << "grey";
      return;
  }
  *os << "JpegSampling(" << static_cast<int>(s) << ")";
}

namespace {

// Encoder output buffers up to this size are kept for the thread's next picture.
constexpr size_t kKeptOutputBytes = size_t{64} << 20;

// The encoder's errors leave through a jump back into Compress.
struct JumpingErrors {
  jpeg_error_mgr mgr;  // first, so that the library's pointer is ours
  std::jmp_buf back;
};

void JumpBack(j_common_ptr c) { std::longjmp(reinterpret_cast<JumpingErrors*>(c->err)->back, 1); }
void Silent(j_common_ptr) {}

// The encoder writes into one growing buffer, kept for the next picture.
struct GrowingOutput {
  jpeg_destination_mgr mgr;  // first, so that the library's pointer is ours
  unsigned char* buffer = nullptr;
  size_t capacity = 0;
  size_t size = 0;  // the bytes written, once the encoder is done
};

void StartOutput(j_compress_ptr c) {
  auto* out = reinterpret_cast<GrowingOutput*>(c->dest);
  out->mgr.next_output_byte = out->buffer;
  out->mgr.free_in_buffer = out->capacity;
}

boolean GrowOutput(j_compress_ptr c) {
  auto* out = reinterpret_cast<GrowingOutput*>(c->dest);
  const size_t grown = out->capacity * 2;
  auto* bigger = static_cast<unsigned char*>(std::realloc(out->buffer, grown));
  if (!bigger) {
    c->err->msg_code = JERR_OUT_OF_MEMORY;
    c->err->error_exit(reinterpret_cast<j_common_ptr>(c));
  }
  out->buffer = bigger;
  out->mgr.next_output_byte = bigger + out->capacity;
  out->mgr.free_in_buffer = grown - out->capacity;
  out->capacity = grown;
  return TRUE;
}

void EndOutput(j_compress_ptr c) {
  auto* out = reinterpret_cast<GrowingOutput*>(c->dest);
  out->size = out->capacity - out->mgr.free_in_buffer;
}

// The decoder's warnings that mean data is missing: the entropy-coded data of
// a scan ended early, or the input ended where more was expected.
bool MeansDataMissing(const char* message) {
  return std::strstr(message, "premature end of data segment") != nullptr ||
         std::strstr(message, "Premature end of JPEG file") != nullptr;
}

// The decoder and encoder of one thread, made on first use.
struct ThreadCodec {
  tjhandle decoder = nullptr;
  std::vector<unsigned char> withEnd;  // input copied with an end marker added
  jpeg_compress_struct encoder{};
  JumpingErrors errors{};
  GrowingOutput output{};
  bool encoderMade = false;

  ~ThreadCodec() {
    if (decoder) tjDestroy(decoder);
    if (encoderMade) jpeg_destroy_compress(&encoder);
    std::free(output.buffer);
  }
  tjhandle Decoder() {
    if (!decoder) decoder = tjInitDecompress();
    return decoder;
  }
  // After a call that failed the decoder is left mid-way and refuses the
  // next picture; a new one takes its place.
  void DropDecoder() {
    if (decoder) tjDestroy(decoder);
    decoder = nullptr;
  }
  jpeg_compress_struct* Encoder() {
    if (!encoderMade) {
      encoder.err = jpeg_std_error(&errors.mgr);
      errors.mgr.error_exit = JumpBack;
      errors.mgr.output_message = Silent;
      jpeg_create_compress(&encoder);
      output.mgr.init_destination = StartOutput;
      output.mgr.empty_output_buffer = GrowOutput;
      output.mgr.term_destination = EndOutput;
      encoder.dest = &output.mgr;
      encoderMade = true;
    }
    return &encoder;
  }
};

ThreadCodec& Codec() {
  static thread_local ThreadCodec codec;
  return codec;
}

// The orientation tag of an EXIF block (the APP1 body after "Exif\0\0"); 1
// when it has none or it cannot be read.
int ExifOrientation(const unsigned char* tiff, size_t n) {
  if (n < 8) return 1;
  const bool little = tiff[0] == 'I' && tiff[1] == 'I';
  if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
  const uint32_t ifd = Read32(tiff + 4, little);
  if (ifd > n - 2) return 1;
  const uint16_t entries = Read16(tiff + ifd, little);
  for (uint32_t i = 0; i < entries; ++i) {
    const size_t at = size_t{ifd} + 2 + size_t{i} * 12;
    if (at + 12 > n) break;
    if (Read16(tiff + at, little) != 0x0112) continue;
    const uint16_t value = Read16(tiff + at + 8, little);
    return value >= 1 && value <= 8 ? value : 1;
  }
  return 1;
}

// The EXIF orientation (1 when none) and the ICC profile chunks from the
// segments before the first scan; gives false when the data ends inside the
// first scan's header or right after it, before any of its coded data.
bool ScanSegments(const unsigned char* d, size_t n, int* orientation,
                  std::vector<std::string_view>* profileChunks) {
  constexpr char kIcc[] = "ICC_PROFILE";  // with its closing NUL: 12 bytes
  bool exifSeen = false;
  size_t i = 2;
  while (i + 4 <= n && d[i] == 0xFF) {
    const unsigned char m = d[i + 1];
    if (m == 0xD9) break;
    const size_t len = size_t{d[i + 2]} << 8 | d[i + 3];
    if (m == 0xDA) return i + 2 + len < n;
    if (len < 2 || i + 2 + len > n) break;
    const unsigned char* body = d + i + 4;
    if (m == 0xE1 && !exifSeen && len >= 8 && std::memcmp(body, "Exif\0\0", 6) == 0) {
      *orientation = ExifOrientation(body + 6, len - 8);
      exifSeen = true;
    }
    if (m == 0xE2 && len >= 2 + sizeof kIcc && std::memcmp(body, kIcc, sizeof kIcc) == 0)
      profileChunks->emplace_back(reinterpret_cast<const char*>(body) + sizeof kIcc,
                                  len - 2 - sizeof kIcc);
    i += 2 + len;
  }
  return !(i + 4 > n && i + 1 < n && d[i] == 0xFF && d[i + 1] == 0xDA);  // cut in its length
}

// The sampling of a TurboJPEG subsampling code.
JpegSampling SamplingOf(int subsamp) {
  switch (subsamp) {
    case TJSAMP_444:
      return JpegSampling::Full;
    case TJSAMP_422:
      return JpegSampling::HalfAcross;
    case TJSAMP_440:
      return JpegSampling::HalfDown;
    case TJSAMP_411:
      return JpegSampling::QuarterAcross;
    case TJSAMP_GRAY:
      return JpegSampling::Grey;
    case TJSAMP_420:
    default:
      return JpegSampling::HalfBoth;
  }
}

// The first component's sampling factors (the others' are 1), as the
// TurboJPEG encoder sets them for the same subsampling.
void SetSampling(jpeg_compress_struct* c, JpegSampling s) {
  int h = 1, v = 1;
  switch (s) {
    case JpegSampling::HalfAcross:
      h = 2;
      break;
    case JpegSampling::HalfDown:
      v = 2;
      break;
    case JpegSampling::HalfBoth:
      h = v = 2;
      break;
    case JpegSampling::QuarterAcross:
      h = 4;
      break;
    case JpegSampling::Full:
    case JpegSampling::Grey:
      break;
  }
  c->comp_info[0].h_samp_factor = h;
  c->comp_info[0].v_samp_factor = v;
  for (int i = 1; i < c->num_components; ++i)
    c->comp_info[i].h_samp_factor = c->comp_info[i].v_samp_factor = 1;
}

// Encodes rows with the thread's encoder into its output buffer; false when
// the encoder fails. Holds nothing that a jump out of the encoder would skip.
bool Compress(ThreadCodec& codec, const JpegCodec::Rows& rows, bool rowsStay, int width, int height,
              JpegPixels layout, const JpegEncoding& encoding) {
  jpeg_compress_struct* c = codec.Encoder();
  if (setjmp(codec.errors.back)) {
    jpeg_abort_compress(c);
    return false;
  }
  // The TurboJPEG encoder's settings for the same work, so that the same
  // pixels give the same bytes.
  c->image_width = static_cast<JDIMENSION>(width);
  c->image_height = static_cast<JDIMENSION>(height);
  c->in_color_space = layout == JpegPixels::Bgrx ? JCS_EXT_BGRX : JCS_EXT_RGB;
  c->input_components = layout == JpegPixels::Bgrx ? 4 : 3;
  jpeg_set_defaults(c);
  const int quality = std::clamp(encoding.quality, 0, 100);
  jpeg_set_quality(c, quality, TRUE);
  c->dct_method = quality >= 96 ? JDCT_ISLOW : JDCT_FASTEST;
  jpeg_set_colorspace(c, encoding.sampling == JpegSampling::Grey ? JCS_GRAYSCALE : JCS_YCbCr);
  SetSampling(c, encoding.sampling);
  jpeg_start_compress(c, TRUE);
  if (!encoding.profile.empty())
    jpeg_write_icc_profile(c, reinterpret_cast<const JOCTET*>(encoding.profile.data()),
                           static_cast<unsigned int>(encoding.profile.size()));
  // Rows that stay valid go in by the batch, the others one at a time.
  constexpr int kBatch = 16;
  JSAMPROW batch[kBatch];
  while (c->next_scanline < c->image_height) {
    const int first = static_cast<int>(c->next_scanline);
    const int n = rowsStay ? std::min(kBatch, height - first) : 1;
    for (int i = 0; i < n; ++i) batch[i] = const_cast<JSAMPROW>(rows(first + i));
    jpeg_write_scanlines(c, batch, static_cast<JDIMENSION>(n));
  }
  jpeg_finish_compress(c);
  return true;
}

}  // namespace

bool JpegCodec::LooksLikeJpeg(const unsigned char* data, size_t size) {
  return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

JpegDecodeResult JpegCodec::ReadHeader(const unsigned char* data, size_t size, size_t maxBytes,
                                       JpegHeader* header) {
  if (!LooksLikeJpeg(data, size)) return JpegDecodeResult::NotJpeg;
  tjhandle h = Codec().Decoder();
  int w = 0, hh = 0, subsamp = 0, colorspace = 0;
  if (!h) return JpegDecodeResult::Corrupt;
  // A warning (stray bytes between segments) still gives the header.
  if (tjDecompressHeader3(h, data, size, &w, &hh, &subsamp, &colorspace) != 0) {
    const bool warning = tjGetErrorCode(h) == TJERR_WARNING;
    Codec().DropDecoder();
    if (!warning) return JpegDecodeResult::Corrupt;
  }
  if (w <= 0 || hh <= 0) return JpegDecodeResult::Corrupt;
  if (uint64_t{uint32_t(w)} * uint32_t(hh) * 4 > maxBytes) return JpegDecodeResult::TooLarge;
  if (colorspace == TJCS_CMYK || colorspace == TJCS_YCCK) return JpegDecodeResult::Unsupported;
  header->width = w;
  header->height = hh;
  header->orientation = 1;
  header->sampling = SamplingOf(subsamp);
  std::vector<std::string_view> chunks;
  // The decoder takes a scan without data for a picture of grey.
  if (!ScanSegments(data, size, &header->orientation, &chunks)) return JpegDecodeResult::Truncated;
  header->profile = IccProfile::FromJpegChunks(chunks);
  return JpegDecodeResult::Decoded;
}

JpegDecodeResult JpegCodec::Decode(const unsigned char* data, size_t size, unsigned char* rgb,
                                   int width, int height, int pitch) {
  if (!LooksLikeJpeg(data, size)) return JpegDecodeResult::NotJpeg;
  ThreadCodec& codec = Codec();
  tjhandle h = codec.Decoder();
  if (!h) return JpegDecodeResult::Corrupt;
  // Without its end marker the decoder reads past the data and reports the
  // file as ending early, whether or not anything is missing. With the marker
  // added it reports only data that a scan really lacks.
  const unsigned char* in = data;
  size_t inSize = size;
  if (!(data[size - 2] == 0xFF && data[size - 1] == 0xD9)) {
    codec.withEnd.assign(data, data + size);
    codec.withEnd.push_back(0xFF);
    codec.withEnd.push_back(0xD9);
    in = codec.withEnd.data();
    inSize = codec.withEnd.size();
  }
  const int rc = tjDecompress2(h, in, inSize, rgb, width, pitch, height, TJPF_RGB, 0);
  JpegDecodeResult result = JpegDecodeResult::Decoded;
  if (rc != 0) {
    if (tjGetErrorCode(h) != TJERR_WARNING)
      result = JpegDecodeResult::Corrupt;
    else if (MeansDataMissing(tjGetErrorStr2(h)))
      result = JpegDecodeResult::Truncated;
    codec.DropDecoder();
  }
  if (in != data) {
    codec.withEnd.clear();
    if (codec.withEnd.capacity() > (size_t{1} << 20)) codec.withEnd.shrink_to_fit();
  }
  return result;
}

namespace {

// Encode's work, with rows that stay valid (rowsStay) or not.
std::string EncodeRows(const JpegCodec::Rows& rows, bool rowsStay, int width, int height,
                       JpegPixels layout, const JpegEncoding& encoding) {
  if (width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION ||
      encoding.profile.size() > IccProfile::kMostBytes)
    return {};
  ThreadCodec& codec = Codec();
  GrowingOutput& out = codec.output;
  // A first guess at the size; the buffer grows as needed.
  const size_t guess = size_t(width) * size_t(height) / 2 + encoding.profile.size() + 65536;
  if (out.capacity < guess) {
    std::free(out.buffer);
    out.buffer = static_cast<unsigned char*>(std::malloc(guess));
    out.capacity = out.buffer ? guess : 0;
    if (!out.buffer) return {};
  }
  std::string encoded;
  if (Compress(codec, rows, rowsStay, width, height, layout, encoding))
    encoded.assign(reinterpret_cast<const char*>(out.buffer), out.size);
  if (out.capacity > kKeptOutputBytes) {
    std::free(out.buffer);
    out.buffer = nullptr;
    out.capacity = 0;
  }
  return encoded;
}

}  // namespace

std::string JpegCodec::Encode(const Rows& rows, int width, int height, JpegPixels layout,
                              const JpegEncoding& encoding) {
  return EncodeRows(rows, false, width, height, layout, encoding);
}

std::string JpegCodec::Encode(const unsigned char* pixels, int width, int height, int pitch,
                              JpegPixels layout, const JpegEncoding& encoding) {
  return EncodeRows([=](int y) { return pixels + size_t(y) * size_t(pitch); }, true, width, height,
                    layout, encoding);
}

}  // namespace fw
