/*
 * Builds the crafted pages declared in the header. Each one is OpenedImgTag() followed by pieces
 * that Repeated grows to the size asked for.
 */
#include "tests/support/CraftedPages.h"

namespace testsupport {

// Appends whole pieces, so the text can overshoot bytes by up to one piece less a byte. For
// example, piece "ab" with bytes 5 gives "ababab", six bytes; the reserve covers that overshoot.
std::string Repeated(const std::string& piece, size_t bytes) {
  std::string text;
  text.reserve(bytes + piece.size());
  while (text.size() < bytes) text += piece;
  return text;
}

const std::string& OpenedImgTag() {
  // Function-local static, built on the first call and shared by every builder.
  static const std::string opened = "<img alt=\">\" ";
  return opened;
}

std::string UnfinishedValueThenQuoteSrcPieces(size_t bytes) {
  return OpenedImgTag() + "src=\"x" + Repeated("\"src=\"", bytes);
}

std::string UnfinishedValueThenDoubleQuotes(size_t bytes) {
  return OpenedImgTag() + "src=\"x" + std::string(bytes, '"');
}

std::string ImgTagsWithoutSrc(size_t bytes) {
  return OpenedImgTag() + Repeated("<img ", bytes) + "src=\"x\"";
}

std::string SrcValuesNeverClosed(size_t bytes) {
  return OpenedImgTag() + Repeated("<img src=\"", bytes);
}

std::string QuotesWithoutGreaterThan(size_t bytes) {
  return "<img src=\"a.jpg\">" + OpenedImgTag() + "src=\"b.jpg\"" + Repeated("\" \"", bytes);
}

std::string MixOfOpenedPieces(size_t bytes) {
  return OpenedImgTag() + Repeated("<img \"src=\"x\"\" src = \"<IMG\nsrc=\"''\"", bytes);
}

}  // namespace testsupport
