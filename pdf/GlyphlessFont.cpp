/*
 * Builds, byte by byte, a TrueType font of two outline-free glyphs and the six PDF objects that
 * embed it as a composite font. Table writes big-endian fields, and each font table is built as
 * its own string. GlyphlessTrueType lays the tables behind a directory of checksums and offsets,
 * then patches head's checksum adjustment last, because that value depends on every other byte.
 * GlyphlessFontObjects draws six object numbers, links the dictionaries through them and
 * Flate-compresses three streams: the font program, a code-to-glyph map and the ToUnicode CMap.
 */
#include "pdf/GlyphlessFont.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "pdf/PdfImage.h"

namespace folvex::pdf {

namespace {

// Shared by head, hhea, hmtx and the PDF dictionaries, so the embedded metrics agree with /DW,
// /FontBBox, /Ascent and /Descent.
constexpr int kUnitsPerEm = 1000;
constexpr int kAdvance = 500;
constexpr int kAscent = 750;
constexpr int kDescent = -250;
constexpr const char* kFontName = "FolvexGlyphless";

// Big-endian fields of a TrueType table.
class Table {
 public:
  Table& U16(unsigned value) {
    bytes_ += static_cast<char>((value >> 8) & 0xFF);
    bytes_ += static_cast<char>(value & 0xFF);
    return *this;
  }
  // A negative value goes through int16_t so it is stored in two's complement: -250 becomes
  // 0xFF06.
  Table& I16(int value) { return U16(static_cast<uint16_t>(static_cast<int16_t>(value))); }
  Table& U32(uint32_t value) { return U16(value >> 16).U16(value & 0xFFFF); }
  Table& Zeros(int count) {
    bytes_.append(static_cast<size_t>(count), '\0');
    return *this;
  }
  Table& Bytes(const std::string& bytes) {
    bytes_ += bytes;
    return *this;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// The sum of a table's big-endian 32-bit words, the last one padded with zeros.
uint32_t CheckSum(const std::string& bytes) {
  // The sum wraps modulo 2^32. A 54-byte table is summed as 14 words, the last holding two bytes
  // and two zeros.
  uint32_t sum = 0;
  for (size_t i = 0; i < bytes.size(); i += 4) {
    uint32_t word = 0;
    for (size_t k = 0; k < 4; ++k)
      word = (word << 8) | (i + k < bytes.size() ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    sum += word;
  }
  return sum;
}

// Big-endian UTF-16 of ASCII text, with a zero high byte before each character, so 15 characters
// give 30 bytes.
std::string Utf16(const std::string& ascii) {
  std::string out;
  for (char c : ascii) out += std::string(1, '\0') + c;
  return out;
}

// The font's name table: family and PostScript name, for Windows (Unicode, US English).
std::string NameTable() {
  const std::string name = Utf16(kFontName);
  Table t;
  // Format 0 and two records, with strings starting after the 6-byte header and two 12-byte
  // records, at 30.
  t.U16(0).U16(2).U16(6 + 2 * 12);
  // Both records point at offset 0 with the same length, so family and PostScript name share one
  // copy of the string.
  for (const unsigned id : {1u, 6u}) t.U16(3).U16(1).U16(0x409).U16(id).U16(name.size()).U16(0);
  return t.Bytes(name).bytes();
}

std::string Flated(const std::string& data) {
  std::string out;
  // Compressed into out by the same Flate writer as image data; Finish ends the stream before out
  // is returned.
  FlateImageData flate(out);
  flate.Write(reinterpret_cast<const unsigned char*>(data.data()), data.size());
  flate.Finish();
  return out;
}

// Every two-byte code to glyph 1, the blank one.
std::string CidToGidMap() {
  // 65536 big-endian entries of 1, which is 131072 bytes before Flate compression.
  std::string map;
  map.reserve(2 * 65536);
  for (int cid = 0; cid < 65536; ++cid) map += std::string("\x00\x01", 2);
  return map;
}

std::string Hex4(unsigned value) {
  char text[9];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

// Every code to the character of the same number, in ranges of 256 (a range may differ
// only in its last byte); surrogate codes stand for no character and map to none.
std::string ToUnicodeMap() {
  // High bytes 0xD8 to 0xDF are skipped, leaving 248 ranges, which are written as sections of 100,
  // 100 and 48.
  std::vector<unsigned> highBytes;
  for (unsigned high = 0; high < 256; ++high)
    if (high < 0xD8 || high > 0xDF) highBytes.push_back(high);
  std::string cmap =
      "/CIDInit/ProcSet findresource begin 12 dict begin begincmap\n"
      "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
      "/CMapName/Adobe-Identity-UCS def/CMapType 2 def\n"
      "1 begincodespacerange\n<0000><FFFF>\nendcodespacerange\n";
  // At most 100 entries to a section.
  for (size_t first = 0; first < highBytes.size(); first += 100) {
    const size_t end = std::min(highBytes.size(), first + 100);
    cmap += std::to_string(end - first) + " beginbfrange\n";
    for (size_t i = first; i < end; ++i) {
      // For high byte 0x41 the entry is <4100><41FF><4100>: codes 0x4100 to 0x41FF map to U+4100
      // onward, with only the last byte rising.
      const unsigned low = highBytes[i] << 8;
      cmap += "<" + Hex4(low) + "><" + Hex4(low | 0xFF) + "><" + Hex4(low) + ">\n";
    }
    cmap += "endbfrange\n";
  }
  return cmap + "endcmap CMapName currentdict/CMap defineresource pop end end\n";
}

std::string ObjectRef(int id) { return std::to_string(id) + " 0 R"; }

}  // namespace

std::string GlyphlessTrueType() {
  // The tables are added in ascending tag order, which is the order the directory lists them in.
  std::vector<std::pair<std::string, std::string>> tables;
  // The fields of each table on a few lines, as its layout groups them.
  // clang-format off
  // Only the terminating segment: characters reach the glyph through the PDF's map.
  tables.emplace_back("cmap", Table()
                                  .U16(0).U16(1).U16(3).U16(1).U32(12)
                                  .U16(4).U16(24).U16(0).U16(2).U16(2).U16(0).U16(0)
                                  .U16(0xFFFF).U16(0).U16(0xFFFF).U16(1).U16(0)
                                  .bytes());
  // Both glyphs have no outline: every loca offset is 0 and glyf holds only padding.
  tables.emplace_back("glyf", Table().Zeros(4).bytes());
  // checkSumAdjustment is the U32(0) at byte 8 and is filled in at the end. The bounding box spans
  // the advance by the descent and ascent, and indexToLocFormat 0 makes loca use short offsets.
  tables.emplace_back("head", Table()
                                  .U32(0x00010000).U32(0x00010000).U32(0).U32(0x5F0F3CF5)
                                  .U16(0x000B).U16(kUnitsPerEm).Zeros(16)
                                  .I16(0).I16(kDescent).I16(kAdvance).I16(kAscent)
                                  .U16(0).U16(8).I16(2).I16(0).I16(0)
                                  .bytes());
  // The last field, numberOfHMetrics, is 2, so hmtx gives each glyph its own advance and left side
  // bearing.
  tables.emplace_back("hhea", Table()
                                  .U32(0x00010000).I16(kAscent).I16(kDescent).I16(0).U16(kAdvance)
                                  .I16(0).I16(0).I16(0).I16(1).I16(0).I16(0).Zeros(8).I16(0).U16(2)
                                  .bytes());
  tables.emplace_back("hmtx", Table().U16(kAdvance).I16(0).U16(kAdvance).I16(0).bytes());
  tables.emplace_back("loca", Table().U16(0).U16(0).U16(0).bytes());
  // Two glyphs and maxZones 2; every other limit is 0 because nothing is drawn.
  tables.emplace_back("maxp", Table().U32(0x00010000).U16(2).Zeros(4 * 2).U16(2).Zeros(8 * 2).bytes());
  tables.emplace_back("name", NameTable());
  // Version 3.0 carries no glyph names. The U32(1) marks the font fixed-pitch, since every glyph
  // is 500 units wide.
  tables.emplace_back("post", Table().U32(0x00030000).U32(0).I16(-100).I16(50).U32(1).Zeros(16).bytes());
  // clang-format on

  const unsigned count = static_cast<unsigned>(tables.size());
  // For 9 tables this gives power 8 and log 3, so searchRange is 128, entrySelector 3 and
  // rangeShift 144 - 128 = 16.
  unsigned power = 1, log = 0;
  while (power * 2 <= count) power *= 2, ++log;
  Table font;
  font.U32(0x00010000).U16(count).U16(power * 16).U16(log).U16(count * 16 - power * 16);
  // Table data starts after the 12-byte header and one 16-byte record per table, which is 156 for
  // 9 tables.
  uint32_t offset = 12 + 16 * count, headOffset = 0;
  std::string data;
  for (const auto& [tag, bytes] : tables) {
    if (tag == "head") headOffset = offset;
    // The record keeps the unpadded length. CheckSum pads the last word with zeros itself, so its
    // sum matches the padded copy.
    font.Bytes(tag).U32(CheckSum(bytes)).U32(offset).U32(static_cast<uint32_t>(bytes.size()));
    std::string padded = bytes;
    // Each table starts on a four-byte boundary: head's 54 bytes get 2 zeros, and glyf's 4 bytes
    // get none.
    padded.append((4 - padded.size() % 4) % 4, '\0');
    offset += static_cast<uint32_t>(padded.size());
    data += padded;
  }
  std::string file = font.bytes() + data;
  // head's checkSumAdjustment makes the whole file sum to the format's constant.
  const uint32_t adjustment = 0xB1B0AFBAu - CheckSum(file);
  for (int k = 0; k < 4; ++k) file[headOffset + 8 + k] = static_cast<char>((adjustment >> (24 - 8 * k)) & 0xFF);
  return file;
}

std::vector<FontObject> GlyphlessFontObjects(const std::function<int()>& newId) {
  const int type0 = newId(), cidFont = newId(), descriptor = newId(), program = newId(), cidToGid = newId(),
            toUnicode = newId();
  const std::string name = std::string("/") + kFontName;
  const std::string trueType = GlyphlessTrueType();
  // Dictionaries refer to each other by the drawn numbers: Type0 to the CID font and ToUnicode,
  // the CID font to the descriptor and CIDToGIDMap, and the descriptor to the program, whose
  // /Length1 is its size before compression.
  return {
      {type0,
       "/Type/Font/Subtype/Type0/BaseFont" + name + "/Encoding/Identity-H/DescendantFonts[" + ObjectRef(cidFont) +
           "]/ToUnicode " + ObjectRef(toUnicode),
       std::nullopt},
      {cidFont,
       "/Type/Font/Subtype/CIDFontType2/BaseFont" + name +
           "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor " + ObjectRef(descriptor) +
           "/DW " + std::to_string(kAdvance) + "/CIDToGIDMap " + ObjectRef(cidToGid),
       std::nullopt},
      {descriptor,
       "/Type/FontDescriptor/FontName" + name + "/Flags 4/FontBBox[0 " + std::to_string(kDescent) + " " +
           std::to_string(kAdvance) + " " + std::to_string(kAscent) + "]/ItalicAngle 0/Ascent " +
           std::to_string(kAscent) + "/Descent " + std::to_string(kDescent) + "/CapHeight " + std::to_string(kAscent) +
           "/StemV 80/FontFile2 " + ObjectRef(program),
       std::nullopt},
      {program, "/Filter/FlateDecode/Length1 " + std::to_string(trueType.size()), Flated(trueType)},
      {cidToGid, "/Filter/FlateDecode", Flated(CidToGidMap())},
      {toUnicode, "/Filter/FlateDecode", Flated(ToUnicodeMap())},
  };
}

}  // namespace folvex::pdf
