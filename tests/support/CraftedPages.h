#pragma once
#include <cstddef>
#include <string>

namespace testsupport {

// piece repeated until the text holds about `bytes`.
std::string Repeated(const std::string& piece, size_t bytes);

// The start of an img tag with a ">" in an attribute value: it lets the
// extraction's engine look for a whole tag from there.
const std::string& OpenedImgTag();

// Crafted pages of about `bytes` bytes (more for the last pieces), each
// starting with OpenedImgTag(), from where no tag can be completed; without
// the extraction's search limit the engine took seconds over them at 64 KB,
// or gave up with "match limit exceeded". They give no address, but for
// QuotesWithoutGreaterThan, whose tag in front gives "a.jpg".
std::string UnfinishedValueThenQuoteSrcPieces(size_t bytes);
std::string UnfinishedValueThenDoubleQuotes(size_t bytes);
std::string ImgTagsWithoutSrc(size_t bytes);
std::string SrcValuesNeverClosed(size_t bytes);
std::string QuotesWithoutGreaterThan(size_t bytes);
std::string MixOfOpenedPieces(size_t bytes);

}  // namespace testsupport
