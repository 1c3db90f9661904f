// The worker's conversion keeps a picture as a viewer shows it: each source,
// made here, goes through the real conversion; the saved JPEG's colour
// profile, sampling factors and channels are read back from its bytes, and
// both pictures are rendered to sRGB through their own profiles (transparency
// over white) and compared.
#include <gtest/gtest.h>
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <lcms2.h>

#include <QBuffer>
#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "main_window/DownloadWorker.h"
#include "tests/support/CaseName.h"

namespace {

constexpr int kSide = 256;

// A photograph-like picture: smooth gradients, strongly saturated corners, a
// soft shape and fine detail in its brightness.
QImage Photo() {
  QImage img(kSide, kSide, QImage::Format_RGB32);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const double u = double(x) / kSide, v = double(y) / kSide;
      const double blob = 60 * std::exp(-((u - 0.4) * (u - 0.4) + (v - 0.6) * (v - 0.6)) * 12);
      const double ripple = 12 * std::sin(x * 0.7) * std::sin(y * 0.5);
      auto c = [](double d) { return std::clamp(int(d), 0, 255); };
      img.setPixel(x, y,
                   qRgb(c(250 * u + blob + ripple), c(230 * v + ripple),
                        c(255 - 240 * u * v + blob / 2 + ripple)));
    }
  return img;
}

// A logo: red, blue and green shapes with hard edges and thin lines on white.
QImage Logo() {
  QImage img(kSide, kSide, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.fillRect(20, 20, 90, 40, QColor(220, 20, 30));
  p.fillRect(130, 30, 100, 12, QColor(20, 40, 200));
  for (int i = 0; i < 12; ++i) p.fillRect(20 + i * 18, 100, 3, 120, QColor(200, 0, 0));
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0, 160, 60));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(180, 170), 50, 40);
  return img;
}

// Grey levels: a ramp, circles and noise.
QImage GreyScene() {
  QImage img(kSide, kSide, QImage::Format_Grayscale8);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const int d = (x - 128) * (x - 128) + (y - 100) * (y - 100);
      img.scanLine(y)[x] = uchar((x + y) / 2 + (d < 2500 ? 60 : 0) + ((x * 7 + y * 13) % 9));
    }
  return img;
}

// An icon with soft edges and a translucent overlay on a clear background.
QImage SoftIcon() {
  QImage img(kSide, kSide, QImage::Format_ARGB32);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const double r = std::hypot(x - 128.0, y - 128.0);
      const int a = std::clamp(int((110 - r) * 8), 0, 255);  // soft rim
      const int overlay = (x > 60 && x < 200 && y > 150 && y < 190) ? 120 : a;
      img.setPixel(x, y, qRgba(30 + x / 2, 20 + y / 3, 180 - x / 3, std::max(a, overlay)));
    }
  return img;
}

// The profile's bytes; the profile is closed.
std::string Saved(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::string bytes(size, '\0');
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

// An RGB profile of the given primaries and gamma, D50 white, whose tone
// curves are long tables, so that it takes more than one APP2 chunk.
std::string RgbProfile(const cmsCIExyYTRIPLE& primaries, double gamma) {
  std::vector<cmsUInt16Number> table(30000);
  for (size_t i = 0; i < table.size(); ++i)
    table[i] =
        cmsUInt16Number(std::lround(65535 * std::pow(double(i) / (table.size() - 1), gamma)));
  cmsToneCurve* curve =
      cmsBuildTabulatedToneCurve16(nullptr, cmsUInt32Number(table.size()), table.data());
  cmsToneCurve* curves[3] = {curve, curve, curve};
  const std::string bytes = Saved(cmsCreateRGBProfile(cmsD50_xyY(), &primaries, curves));
  cmsFreeToneCurve(curve);
  return bytes;
}

// A wide gamut of common photo editing: green and red beyond sRGB's.
std::string WideProfile() {
  return RgbProfile({{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}}, 2.2);
}

// A very wide gamut with primaries at the edge of what the eye sees and a
// gamma of 1.8: converted to sRGB, small differences in saturated and dark
// colours grow about twofold.
std::string VeryWideProfile() {
  return RgbProfile({{0.7347, 0.2653, 1.0}, {0.1596, 0.8404, 1.0}, {0.0366, 0.0001, 1.0}}, 1.8);
}

// A grey profile with a gamma of 2.2.
std::string GreyProfile() {
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
  const std::string bytes = Saved(cmsCreateGrayProfile(cmsD50_xyY(), curve));
  cmsFreeToneCurve(curve);
  return bytes;
}

// A JPEG written here with the reference library: the luma sampling factors
// h x v, the profile in APP2 chunks of 60000 bytes (not the encoder's own
// chunk size), and an EXIF orientation when it is not 1.
std::string Jpeg(const QImage& source, int h, int v, const std::string& profile,
                 int orientation = 1) {
  const bool grey = source.format() == QImage::Format_Grayscale8;
  const QImage img = grey ? source : source.convertToFormat(QImage::Format_RGB888);
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  jpeg_mem_dest(&c, &out, &outSize);
  c.image_width = JDIMENSION(img.width());
  c.image_height = JDIMENSION(img.height());
  c.input_components = grey ? 1 : 3;
  c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  c.comp_info[0].h_samp_factor = h;
  c.comp_info[0].v_samp_factor = v;
  jpeg_start_compress(&c, TRUE);
  if (orientation != 1) {
    const std::string exif =
        std::string("Exif\0\0MM\0\x2A\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01", 24) + char(0) +
        char(orientation) + std::string(6, '\0');
    jpeg_write_marker(&c, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.data()),
                      unsigned(exif.size()));
  }
  const size_t chunk = 60000, count = (profile.size() + chunk - 1) / chunk;
  for (size_t i = 0; i < count; ++i) {
    const std::string body = std::string("ICC_PROFILE\0", 12) + char(i + 1) + char(count) +
                             profile.substr(i * chunk, chunk);
    jpeg_write_marker(&c, JPEG_APP0 + 2, reinterpret_cast<const JOCTET*>(body.data()),
                      unsigned(body.size()));
  }
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<uchar*>(img.constScanLine(int(c.next_scanline)));
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::string bytes(reinterpret_cast<const char*>(out), outSize);
  free(out);
  return bytes;
}

// A PNG written by the image writer, with the profile in its iCCP chunk.
std::string Png(QImage img, const std::string& profile) {
  if (!profile.empty())
    img.setColorSpace(QColorSpace::fromIccProfile(QByteArray::fromStdString(profile)));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, "png");
  return bytes.toStdString();
}

// What a JPEG's bytes hold: its ICC profile (APP2 chunks joined in order),
// and the sampling factors of its components.
struct JpegContent {
  std::string profile;
  std::vector<std::pair<int, int>> sampling;  // h, v of each component
};

JpegContent ReadJpeg(const std::string& j) {
  JpegContent content;
  std::map<int, std::string> chunks;
  for (size_t i = 2; i + 4 <= j.size() && uchar(j[i]) == 0xFF;) {
    const uchar m = uchar(j[i + 1]);
    const size_t len = size_t(uchar(j[i + 2])) << 8 | uchar(j[i + 3]);
    const std::string body = j.substr(i + 4, len - 2);
    if (m == 0xE2 && body.compare(0, 12, std::string("ICC_PROFILE\0", 12)) == 0)
      chunks[uchar(body[12])] = body.substr(14);
    if (m == 0xC0 || m == 0xC1 || m == 0xC2)
      for (int k = 0; k < uchar(body[5]); ++k)
        content.sampling.emplace_back(uchar(body[7 + 3 * k]) >> 4, uchar(body[7 + 3 * k]) & 15);
    if (m == 0xDA) break;
    i += 2 + len;
  }
  for (const auto& [seq, data] : chunks) content.profile += data;
  return content;
}

// The picture as a viewer shows it: over white, through its profile (sRGB
// when it has none) to sRGB, as 32-bit pixels.
QImage Rendered(const std::string& bytes, const std::string& profile) {
  QImage img = QImage::fromData(QByteArray::fromStdString(bytes));
  EXPECT_FALSE(img.isNull());
  const bool grey = img.format() == QImage::Format_Grayscale8;
  // Over white: each channel weighed by the opacity, white by the rest.
  const QImage argb = img.convertToFormat(QImage::Format_ARGB32);
  QImage onWhite(img.size(), QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb p = argb.pixel(x, y);
      const double a = qAlpha(p) / 255.0;
      auto over = [a](int c) { return int(std::lround(c * a + 255 * (1 - a))); };
      onWhite.setPixel(x, y, qRgb(over(qRed(p)), over(qGreen(p)), over(qBlue(p))));
    }
  if (profile.empty()) return onWhite;
  cmsHPROFILE from = cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size()));
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  EXPECT_TRUE(from);
  cmsHTRANSFORM t = cmsCreateTransform(from, grey ? TYPE_GRAY_8 : TYPE_BGRA_8, srgb, TYPE_BGRA_8,
                                       INTENT_RELATIVE_COLORIMETRIC, 0);
  if (!t) {
    ADD_FAILURE() << "no transform from the profile";
    return onWhite;
  }
  QImage out(img.size(), QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y) {
    const void* in = grey ? img.constScanLine(y) : onWhite.constScanLine(y);
    cmsDoTransform(t, in, out.scanLine(y), cmsUInt32Number(img.width()));
  }
  cmsDeleteTransform(t);
  cmsCloseProfile(from);
  cmsCloseProfile(srgb);
  return out.convertToFormat(QImage::Format_RGB32);
}

double Psnr(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 0;
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
        sum += double(d) * d;
    }
  const double mse = sum / (3.0 * a.width() * a.height());
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// One kind of source and what its saved JPEG must hold.
struct Kind {
  std::string name;
  std::function<std::string()> source;        // the downloaded bytes
  std::string profile;                        // the source's profile, "" for none
  std::vector<std::pair<int, int>> sampling;  // the saved file's factors
  double leastPsnr;
  QImage (*upright)(const QImage&) = nullptr;  // the source as shown, when turned
};
void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

class PictureConversionKeepsTheLook : public ::testing::TestWithParam<Kind> {};

TEST_P(PictureConversionKeepsTheLook, ProfileSamplingChannelsAndPsnr) {
  cmsSetLogErrorHandler([](cmsContext, cmsUInt32Number, const char* text) {
    ADD_FAILURE() << "colour management: " << text;
  });
  const Kind& k = GetParam();
  const std::string source = k.source();
  const std::string saved = app::RealPictureConversion()(source, "");
  ASSERT_FALSE(saved.empty());
  const JpegContent content = ReadJpeg(saved);
  EXPECT_TRUE(content.profile == k.profile)
      << "profile of " << content.profile.size() << " bytes, " << k.profile.size() << " expected";
  EXPECT_EQ(content.sampling, k.sampling);
  QImage shown = Rendered(source, k.profile);
  if (k.upright) shown = k.upright(shown);
  const double psnr = Psnr(Rendered(saved, content.profile), shown);
  std::printf("[ PSNR     ] %s: %.1f dB\n", k.name.c_str(), psnr);
  EXPECT_GE(psnr, k.leastPsnr);
}

const std::vector<std::pair<int, int>> kGreyFactors = {{1, 1}};
const std::vector<std::pair<int, int>> kFull = {{1, 1}, {1, 1}, {1, 1}};
std::vector<std::pair<int, int>> Colour(int h, int v) { return {{h, v}, {1, 1}, {1, 1}}; }

QImage TurnedRight(const QImage& img) { return img.transformed(QTransform().rotate(90)); }

std::vector<Kind> Kinds() {
  const std::string wide = WideProfile(), veryWide = VeryWideProfile(), grey = GreyProfile();
  return {
      {"wide-gamut photo, 4:2:0 JPEG, profile in several chunks",
       [=] { return Jpeg(Photo(), 2, 2, wide); }, wide, Colour(2, 2), 50},
      // From a lossless source quality 100 itself costs about 51 dB (every
      // coefficient rounded, and the colours rounded both ways); converted to
      // sRGB from a wide gamut the differences grow.
      {"wide-gamut photo, PNG with the profile in iCCP", [=] { return Png(Photo(), wide); }, wide,
       kFull, 47},
      {"very wide gamut photo, 4:2:0 JPEG", [=] { return Jpeg(Photo(), 2, 2, veryWide); }, veryWide,
       Colour(2, 2), 50},
      {"very wide gamut photo, PNG", [=] { return Png(Photo(), veryWide); }, veryWide, kFull, 45},
      {"photo, PNG", [] { return Png(Photo(), ""); }, "", kFull, 50},
      {"logo, 4:4:4 JPEG", [] { return Jpeg(Logo(), 1, 1, ""); }, "", kFull, 50},
      {"logo, PNG", [] { return Png(Logo(), ""); }, "", kFull, 50},
      {"photo, 4:2:2 JPEG", [] { return Jpeg(Photo(), 2, 1, ""); }, "", Colour(2, 1), 45},
      {"photo, 4:4:0 JPEG", [] { return Jpeg(Photo(), 1, 2, ""); }, "", Colour(1, 2), 45},
      {"photo, 4:2:2 JPEG turned a quarter by its orientation",
       [] { return Jpeg(Photo(), 2, 1, "", 6); }, "", Colour(1, 2), 45, TurnedRight},
      {"grey JPEG", [] { return Jpeg(GreyScene(), 1, 1, ""); }, "", kGreyFactors, 50},
      {"grey JPEG with a grey profile", [=] { return Jpeg(GreyScene(), 1, 1, grey); }, grey,
       kGreyFactors, 50},
      {"grey PNG", [] { return Png(GreyScene(), ""); }, "", kGreyFactors, 50},
      {"soft transparency, RGBA PNG", [] { return Png(SoftIcon(), ""); }, "", kFull, 45},
  };
}

INSTANTIATE_TEST_SUITE_P(Kinds, PictureConversionKeepsTheLook, ::testing::ValuesIn(Kinds()),
                         testsupport::CaseName());

}  // namespace
