#pragma once
// The peers' picture work, written plainly on libjpeg-turbo's TurboJPEG API:
// decode to 24-bit RGB into a buffer kept from picture to picture, encode at a
// quality with the source's chroma subsampling (one grey channel for a grey
// source), the source's ICC profile segments copied in after the JFIF header,
// bytes out in a std::string. Shared by the benches.
#include <turbojpeg.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

class TurboPeer {
 public:
  TurboPeer() : dec_(tjInitDecompress()), enc_(tjInitCompress()) {}
  ~TurboPeer() {
    tjDestroy(dec_);
    tjDestroy(enc_);
    if (out_) tjFree(out_);
  }
  TurboPeer(const TurboPeer&) = delete;
  TurboPeer& operator=(const TurboPeer&) = delete;

  // The JPEG in decoded and encoded again at quality; "" when it does not decode.
  std::string Reencode(const std::string& in, int quality) {
    const auto* data = reinterpret_cast<const unsigned char*>(in.data());
    int w = 0, h = 0, subsamp = 0, colorspace = 0;
    if (tjDecompressHeader3(dec_, data, in.size(), &w, &h, &subsamp, &colorspace) != 0) return {};
    const int pitch = w * 3;
    if (pixels_.size() < size_t(pitch) * h) pixels_.resize(size_t(pitch) * h);
    if (tjDecompress2(dec_, data, in.size(), pixels_.data(), w, pitch, h, TJPF_RGB, 0) != 0)
      return {};
    const unsigned long need = tjBufSize(w, h, subsamp);
    if (outCapacity_ < need) {
      if (out_) tjFree(out_);
      out_ = tjAlloc(int(need));
      outCapacity_ = need;
    }
    unsigned long size = outCapacity_;
    if (tjCompress2(enc_, pixels_.data(), w, pitch, h, TJPF_RGB, &out_, &size, subsamp, quality,
                    TJFLAG_NOREALLOC) != 0)
      return {};
    // The output starts with its start marker and the JFIF segment; the
    // profile's segments go right after them.
    const size_t afterJfif = 4 + (size_t(out_[4]) << 8 | out_[5]);
    std::string out(reinterpret_cast<const char*>(out_), afterJfif);
    out += ProfileSegments(in);
    out.append(reinterpret_cast<const char*>(out_) + afterJfif, size - afterJfif);
    return out;
  }

 private:
  // The APP2 ICC profile segments of a JPEG's headers, whole and in order.
  static std::string ProfileSegments(const std::string& j) {
    std::string segments;
    for (size_t i = 2; i + 4 <= j.size() && static_cast<unsigned char>(j[i]) == 0xFF;) {
      const unsigned char m = static_cast<unsigned char>(j[i + 1]);
      if (m == 0xDA) break;
      const size_t len =
          size_t(static_cast<unsigned char>(j[i + 2])) << 8 | static_cast<unsigned char>(j[i + 3]);
      if (m == 0xE2 && j.compare(i + 4, 12, std::string("ICC_PROFILE\0", 12)) == 0)
        segments.append(j, i, 2 + len);
      i += 2 + len;
    }
    return segments;
  }

  tjhandle dec_, enc_;
  std::vector<unsigned char> pixels_;
  unsigned char* out_ = nullptr;
  unsigned long outCapacity_ = 0;
};
