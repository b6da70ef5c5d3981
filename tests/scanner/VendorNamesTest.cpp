// The vendor-name table against the source and mode names that real SANE backends
// document in their manual pages (sane-<backend>(5)).
#include <gtest/gtest.h>

#include "scanner/library/sane/VendorNames.h"

namespace folvex {
namespace {

struct SourceCase {
  const char* backend;
  const char* name;
  SourceKind kind;
};

TEST(VendorNamesTest, SourceNamesOfRealBackends) {
  const SourceCase cases[] = {
      {"test", "Flatbed", SourceKind::Flatbed},
      {"test", "Automatic Document Feeder", SourceKind::Feeder},
      {"fujitsu", "ADF Front", SourceKind::Feeder},
      {"fujitsu", "ADF Back", SourceKind::Feeder},
      {"fujitsu", "ADF Duplex", SourceKind::FeederDuplex},
      {"fujitsu", "Card Front", SourceKind::None},
      {"fujitsu", "Card Duplex", SourceKind::None},
      {"canon_dr", "Flatbed", SourceKind::Flatbed},
      {"canon_dr", "ADF Duplex", SourceKind::FeederDuplex},
      {"epjitsu", "ADF Front", SourceKind::Feeder},
      {"kodak", "ADF Back", SourceKind::Feeder},
      {"hp5590", "ADF", SourceKind::Feeder},
      {"hp5590", "ADF Duplex", SourceKind::FeederDuplex},
      {"hp5590", "TMA Slides", SourceKind::None},
      {"hp5590", "TMA Negatives", SourceKind::None},
      {"sharp", "Automatic Document Feeder", SourceKind::Feeder},
      {"sharp", "Transparency Adapter", SourceKind::None},
      {"bh", "Automatic Document Feeder", SourceKind::Feeder},
      {"bh", "Manual Feed Tray", SourceKind::None},
      {"epson2 adf-mode", "Simplex", SourceKind::Feeder},
      {"epson2 adf-mode", "Duplex", SourceKind::FeederDuplex},
      {"any", "FlatBed", SourceKind::Flatbed},
      {"any", "Document Feeder", SourceKind::Feeder},
      {"any", "Scanner glass with a lid", SourceKind::None},
  };
  for (const SourceCase& c : cases) EXPECT_EQ(ClassifySourceName(c.name).kind, c.kind) << c.backend << ": " << c.name;
}

struct ModeCase {
  const char* backend;
  const char* name;
  ModeKind kind;
};

TEST(VendorNamesTest, ModeNamesOfRealBackends) {
  const ModeCase cases[] = {
      {"test", "Gray", ModeKind::Gray},
      {"test", "Color", ModeKind::Color},
      {"fujitsu", "Lineart", ModeKind::BlackWhite},
      {"fujitsu", "Halftone", ModeKind::BlackWhite},
      {"canon_dr", "Gray", ModeKind::Gray},
      {"epson2", "Binary", ModeKind::BlackWhite},
      {"epsonds", "Lineart", ModeKind::BlackWhite},
      {"hp5590", "Color (48 bits)", ModeKind::Color},
      {"sharp", "Lineart Color", ModeKind::None},
      {"leo", "Black & White", ModeKind::BlackWhite},
      {"leo", "Grayscale", ModeKind::Gray},
      {"teco1", "Color", ModeKind::Color},
      {"bh", "lineart", ModeKind::BlackWhite},
      {"bh", "halftone", ModeKind::BlackWhite},
      {"cardscan", "Gray", ModeKind::Gray},
      {"SANE standard", "Color Lineart", ModeKind::None},
      {"SANE standard", "Color Halftone", ModeKind::None},
      {"any", "24bit Color", ModeKind::Color},
      {"any", "16bit Gray", ModeKind::Gray},
      {"any", "Infrared", ModeKind::None},
  };
  for (const ModeCase& c : cases) EXPECT_EQ(ClassifyModeName(c.name).kind, c.kind) << c.backend << ": " << c.name;
}

// Where a backend offers several names of one kind, the plain one is chosen.
TEST(VendorNamesTest, PlainNamesAreBetterThanTheirVariants) {
  EXPECT_GT(ClassifySourceName("ADF Front").preference, ClassifySourceName("ADF Back").preference);
  EXPECT_GT(ClassifyModeName("Lineart").preference, ClassifyModeName("Halftone").preference);
  EXPECT_GT(ClassifyModeName("Color").preference, ClassifyModeName("Color (48 bits)").preference);
  EXPECT_EQ(ClassifyModeName("24bit Color").preference, ClassifyModeName("Color").preference);
  EXPECT_GT(ClassifyModeName("Gray").preference, ClassifyModeName("16bit Gray").preference);
}

}  // namespace
}  // namespace folvex
