#pragma once
// The strips of a JPEG-in-TIFF page joined into one JPEG stream without decoding them.
// libtiff codes each strip as a stream of its own (same tables, same frame but for its
// height, a fresh start of the coding): in one stream that is what a restart interval
// is. The joined stream has the page's height, a restart interval of one strip's blocks,
// and the strips' coded data one after the other with a restart marker between them.
#include <string>
#include <vector>

namespace folvex::pages {

struct JpegStripPage {
  unsigned width = 0;
  unsigned height = 0;
  unsigned rowsPerStrip = 0;
  std::string tables;  // the page's JPEGTables, or empty
};

// The joined stream, or empty with the reason in why when the strips are not pieces of
// one stream: their tables or frames differ, a frame is not sequential Huffman coding,
// a strip's rows are not whole block rows, a strip holds markers of its own (restarts,
// several scans) or does not end with its end marker, or a strip's blocks are more than
// a restart interval can count.
std::string JoinJpegStrips(const JpegStripPage& page, const std::vector<std::string>& strips, std::string& why);

}  // namespace folvex::pages
