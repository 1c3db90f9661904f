/*
 * Tests the three entry points of fw::IccProfile on hand-built bytes. The first group pulls a
 * profile out of a PNG's iCCP chunk, the second joins numbered JPEG chunks back into one profile,
 * and the third checks that a profile fits grey or colour pixels. Profile builds just enough of a
 * header, PngWith wraps chunks in a 1x1 PNG, and IccpChunk compresses a profile the way iCCP
 * stores it. Each PNG case expects either the whole original profile or an empty string.
 */
#include "framework/picture/IccProfile.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <string>
#include <vector>

#include "tests/support/CaseName.h"
#include "tests/support/PngBytes.h"

namespace {

using testsupport::PngChunk;

// A profile header for pixels of colourSpace ("RGB ", "GRAY", "CMYK"),
// followed by filler up to size bytes.
std::string Profile(const char* colourSpace, size_t size = 600) {
  std::string p(size, 'x');
  // Writes size big-endian into bytes 0 to 3, so 600 becomes 00 00 02 58; the colour space goes at
  // offset 16 and the signature at offset 36.
  p.replace(0, 4, std::string{char(size >> 24), char(size >> 16), char(size >> 8), char(size)});
  p.replace(16, 4, colourSpace);
  p.replace(36, 4, "acsp");
  return p;
}

// The start of a PNG of 1x1 pixels whose chunks before its data are extra.
std::string PngWith(const std::string& extra) {
  // The 13 IHDR bytes give width 1 and height 1, bit depth 8 and colour type 2, then zero for
  // compression, filter and interlace.
  return "\x89PNG\r\n\x1A\n" +
         PngChunk("IHDR", std::string("\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0", 13)) + extra +
         PngChunk("IDAT", "data") + PngChunk("IEND", "");
}

std::string Zlib(const std::string& bytes) {
  // qCompress puts four bytes of uncompressed length in front; mid(4) drops them, leaving the bare
  // zlib stream that iCCP holds.
  return qCompress(QByteArray::fromStdString(bytes), 9).mid(4).toStdString();
}

std::string IccpChunk(const std::string& profile) {
  // The name, its closing NUL and compression method 0 make the 11 bytes before the stream.
  return PngChunk("iCCP", std::string("a profile\0\0", 11) + Zlib(profile));
}

std::string FromPng(const std::string& png) {
  return fw::IccProfile::FromPng(reinterpret_cast<const unsigned char*>(png.data()), png.size());
}

struct PngCase {
  std::string name;
  std::string png;
  std::string profile;  // expected
};
// Makes gtest print only the case name instead of the raw bytes of a parameter.
void PrintTo(const PngCase& c, std::ostream* os) { *os << c.name; }

class IccProfileFromPng : public ::testing::TestWithParam<PngCase> {};

TEST_P(IccProfileFromPng, GivesTheInflatedProfileOrNone) {
  // Unlike EXPECT_EQ, a failure here does not print the two long strings.
  EXPECT_TRUE(FromPng(GetParam().png) == GetParam().profile);
}

std::vector<PngCase> PngCases() {
  const std::string rgb = Profile("RGB ", 5000);
  const std::string iccp = IccpChunk(rgb);
  std::string damaged = iccp;
  // The last 4 bytes are the chunk CRC and the 4 before them the zlib checksum, so size - 10 falls
  // in the deflate data.
  damaged[damaged.size() - 10] ^= 0x55;  // inside the compressed stream
  const std::string cut = PngChunk(
      "iCCP", std::string("a profile\0\0", 11) + Zlib(rgb).substr(0, Zlib(rgb).size() / 2));
  // A small stream that inflates far past what a JPEG can carry.
  const std::string huge = IccpChunk(std::string(fw::IccProfile::kMostBytes + 1000, '\0'));
  // In the last case, the signature (8) plus IHDR (25) puts iCCP at 33 and its data at 41, so
  // cutting at 60 ends mid-chunk.
  return {
      {"iCCP before the data", PngWith(iccp), rgb},
      {"iCCP after another chunk", PngWith(PngChunk("gAMA", "\0\0\xB1\x8F") + iccp), rgb},
      {"no iCCP", PngWith(""), ""},
      {"iCCP after the data is not read", PngWith("") + iccp, ""},
      {"damaged stream", PngWith(damaged), ""},
      {"stream cut short", PngWith(cut), ""},
      {"inflating past the largest profile a JPEG carries", PngWith(huge), ""},
      {"no name end", PngWith(PngChunk("iCCP", std::string(90, 'n'))), ""},
      {"unknown compression method",
       PngWith(PngChunk("iCCP", std::string("p\0\x01", 3) + Zlib(rgb))), ""},
      {"chunk longer than the file", PngWith(iccp).substr(0, 60), ""},
  };
}

INSTANTIATE_TEST_SUITE_P(Cases, IccProfileFromPng, ::testing::ValuesIn(PngCases()),
                         testsupport::CaseName());

// A chunk body: sequence number, count, data.
std::string JpegChunk(int seq, int count, const std::string& data) {
  // Sequence number and count take one byte each ahead of the data.
  return std::string{char(seq), char(count)} + data;
}

TEST(IccProfileFromJpegChunks, JoinsTheChunksInSequenceOrder) {
  const std::string a = JpegChunk(1, 3, "first "), b = JpegChunk(2, 3, "second "),
                    c = JpegChunk(3, 3, "third");
  EXPECT_EQ(fw::IccProfile::FromJpegChunks({a, b, c}), "first second third");
  EXPECT_EQ(fw::IccProfile::FromJpegChunks({c, a, b}), "first second third");
}

TEST(IccProfileFromJpegChunks, ChunksThatDoNotMakeOneProfileGiveNone) {
  const std::string a = JpegChunk(1, 2, "first "), b = JpegChunk(2, 2, "second");
  EXPECT_EQ(fw::IccProfile::FromJpegChunks({}), "");
  EXPECT_EQ(fw::IccProfile::FromJpegChunks({a}), "");                          // one missing
  EXPECT_EQ(fw::IccProfile::FromJpegChunks({a, a}), "");                       // one repeated
  EXPECT_EQ(fw::IccProfile::FromJpegChunks({a, JpegChunk(2, 3, "x")}), "");    // counts differ
  EXPECT_EQ(fw::IccProfile::FromJpegChunks({a, JpegChunk(0, 2, "x")}), "");    // numbered 0
  EXPECT_EQ(fw::IccProfile::FromJpegChunks({a, std::string("\x02", 1)}), "");  // too short
  EXPECT_EQ(fw::IccProfile::FromJpegChunks({b, a}), "first second");
}

TEST(IccProfileDescribes, TakesOnlyAProfileForPixelsOfThatKind) {
  EXPECT_TRUE(fw::IccProfile::Describes(Profile("RGB "), false));
  EXPECT_FALSE(fw::IccProfile::Describes(Profile("RGB "), true));
  EXPECT_TRUE(fw::IccProfile::Describes(Profile("GRAY"), true));
  EXPECT_FALSE(fw::IccProfile::Describes(Profile("GRAY"), false));
  EXPECT_FALSE(fw::IccProfile::Describes(Profile("CMYK"), false));
  EXPECT_FALSE(fw::IccProfile::Describes("", false));
  // 100 bytes is shorter than the 128-byte ICC header.
  EXPECT_FALSE(fw::IccProfile::Describes(Profile("RGB ").substr(0, 100), false));
  std::string unsigned_ = Profile("RGB ");
  // Overwrites the "acsp" signature at offset 36.
  unsigned_.replace(36, 4, "xxxx");
  EXPECT_FALSE(fw::IccProfile::Describes(unsigned_, false));
  std::string longer = Profile("RGB ");
  // Byte 2 of the size field is 0x02 for 600; setting it to 0x7F makes the stated size 0x7F58,
  // which is 32600 bytes.
  longer[2] = 0x7F;  // says it is longer than it is
  EXPECT_FALSE(fw::IccProfile::Describes(longer, false));
}

}  // namespace
