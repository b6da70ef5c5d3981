#pragma once
// The PDF/A-2b rules a PDF writer can break, checked on a finished file with qpdf (no
// validator is packaged in Debian): what each test of a delivered PDF asks of it.
#include <string>
#include <vector>

namespace folvex::test {

// What keeps the PDF from being PDF/A-2b, one line each; empty when nothing does:
// - a header of version 1.0 to 1.7, no encryption, a file /ID of two strings;
// - XMP metadata in the catalog naming part 2, conformance B, and repeating /Info's Title,
//   Author, Subject, Keywords, Creator, Producer, CreationDate and ModDate (dc:title,
//   dc:creator, dc:description, pdf:Keywords, xmp:CreatorTool, pdf:Producer,
//   xmp:CreateDate, xmp:ModifyDate);
// - an output intent GTS_PDFA1 whose embedded ICC profile is an RGB one with /N 3;
// - every font embedded (a font file in its descriptor, or its descendant's), with a
//   ToUnicode map;
// - no JavaScript, additional actions, Launch or URI actions, soft masks, transparency
//   groups or streams kept in external files.
std::vector<std::string> PdfArchiveProblems(const std::string& path);

}  // namespace folvex::test
