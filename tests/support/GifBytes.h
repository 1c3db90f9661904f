#pragma once
#include <string>

namespace testsupport {

// A GIF89a file of one w x h picture: the global colour table table (three
// bytes an entry, a power of two entries from 2 to 256), the extension blocks
// extensions as they are, then the picture at 0,0 with LZW code size codeSize
// and its coded data cut into sub-blocks; trailer adds the closing byte.
std::string GifBytes(int w, int h, const std::string& table, int codeSize, const std::string& data,
                     const std::string& extensions = "", bool trailer = true);

}  // namespace testsupport
