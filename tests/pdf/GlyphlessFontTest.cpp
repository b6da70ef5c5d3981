// The invisible text's font program is a TrueType file that FreeType (through fontconfig's
// fc-scan) reads, under its name, with no character of its own: characters reach its one
// empty glyph only through the PDF's maps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "pdf/GlyphlessFont.h"
#include "tests/pdf/PdfTestSupport.h"

namespace folvex::test {
namespace {

TEST(GlyphlessFont, IsATrueTypeFileThatFreeTypeReads) {
  const std::string folder = ::testing::TempDir();
  const std::string path = folder + "glyphless-" + std::to_string(getpid()) + ".ttf";
  std::ofstream(path, std::ios::binary) << pdf::GlyphlessTrueType();
  const Result scan =
      RunCommand("fc-scan --format '%{fontformat}|%{postscriptname}|%{charset}' " + Quoted(path), folder);
  std::remove(path.c_str());
  EXPECT_EQ(scan.status, 0) << scan.err;
  EXPECT_EQ(scan.out, "TrueType|FolvexGlyphless|");
}

}  // namespace
}  // namespace folvex::test
