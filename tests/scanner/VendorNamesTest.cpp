// The vendor-name table against the source and mode names that real SANE backends
// document in their manual pages (sane-<backend>(5)).
#include <gtest/gtest.h>

#include "scanner/library/sane/VendorNames.h"

namespace folvex {
namespace {

// The backend is only a label for the failure message; classification sees the name alone.
struct SourceCase {
  const char* backend;
  const char* name;
  scanner::library::SourceKind kind;
};

// Names for card slots, slides, negatives, transparency adapters, manual trays or plain glass must
// come out as None. Only feeder and flatbed names count as sources the station can use. Duplex
// names are a kind of their own, apart from the plain feeder.
TEST(VendorNamesTest, SourceNamesOfRealBackends) {
  const SourceCase cases[] = {
      {"test", "Flatbed", scanner::library::SourceKind::Flatbed},
      {"test", "Automatic Document Feeder", scanner::library::SourceKind::Feeder},
      {"fujitsu", "ADF Front", scanner::library::SourceKind::Feeder},
      {"fujitsu", "ADF Back", scanner::library::SourceKind::Feeder},
      {"fujitsu", "ADF Duplex", scanner::library::SourceKind::FeederDuplex},
      {"fujitsu", "Card Front", scanner::library::SourceKind::None},
      {"fujitsu", "Card Duplex", scanner::library::SourceKind::None},
      {"canon_dr", "Flatbed", scanner::library::SourceKind::Flatbed},
      {"canon_dr", "ADF Duplex", scanner::library::SourceKind::FeederDuplex},
      {"epjitsu", "ADF Front", scanner::library::SourceKind::Feeder},
      {"kodak", "ADF Back", scanner::library::SourceKind::Feeder},
      {"hp5590", "ADF", scanner::library::SourceKind::Feeder},
      {"hp5590", "ADF Duplex", scanner::library::SourceKind::FeederDuplex},
      {"hp5590", "TMA Slides", scanner::library::SourceKind::None},
      {"hp5590", "TMA Negatives", scanner::library::SourceKind::None},
      {"sharp", "Automatic Document Feeder", scanner::library::SourceKind::Feeder},
      {"sharp", "Transparency Adapter", scanner::library::SourceKind::None},
      {"bh", "Automatic Document Feeder", scanner::library::SourceKind::Feeder},
      {"bh", "Manual Feed Tray", scanner::library::SourceKind::None},
      {"epson2 adf-mode", "Simplex", scanner::library::SourceKind::Feeder},
      {"epson2 adf-mode", "Duplex", scanner::library::SourceKind::FeederDuplex},
      {"any", "FlatBed", scanner::library::SourceKind::Flatbed},
      {"any", "Document Feeder", scanner::library::SourceKind::Feeder},
      {"any", "Scanner glass with a lid", scanner::library::SourceKind::None},
  };
  // EXPECT rather than ASSERT, so every mismatched row is reported in one run, each tagged with
  // its backend and name.
  for (const SourceCase& c : cases)
    EXPECT_EQ(scanner::library::ClassifySourceName(c.name).kind, c.kind) << c.backend << ": " << c.name;
}

// One row of the mode table: a backend label for failure messages, the mode name as the backend
// spells it, and the kind it must classify as.
struct ModeCase {
  const char* backend;
  const char* name;
  scanner::library::ModeKind kind;
};

// Lineart, halftone and binary all count as BlackWhite, and the lower-case spellings classify the
// same. Names carrying a bit count still take their colour kind. Lineart or halftone combined with
// colour must be None, not BlackWhite.
TEST(VendorNamesTest, ModeNamesOfRealBackends) {
  const ModeCase cases[] = {
      {"test", "Gray", scanner::library::ModeKind::Gray},
      {"test", "Color", scanner::library::ModeKind::Color},
      {"fujitsu", "Lineart", scanner::library::ModeKind::BlackWhite},
      {"fujitsu", "Halftone", scanner::library::ModeKind::BlackWhite},
      {"canon_dr", "Gray", scanner::library::ModeKind::Gray},
      {"epson2", "Binary", scanner::library::ModeKind::BlackWhite},
      {"epsonds", "Lineart", scanner::library::ModeKind::BlackWhite},
      {"hp5590", "Color (48 bits)", scanner::library::ModeKind::Color},
      {"sharp", "Lineart Color", scanner::library::ModeKind::None},
      {"leo", "Black & White", scanner::library::ModeKind::BlackWhite},
      {"leo", "Grayscale", scanner::library::ModeKind::Gray},
      {"teco1", "Color", scanner::library::ModeKind::Color},
      {"bh", "lineart", scanner::library::ModeKind::BlackWhite},
      {"bh", "halftone", scanner::library::ModeKind::BlackWhite},
      {"cardscan", "Gray", scanner::library::ModeKind::Gray},
      {"SANE standard", "Color Lineart", scanner::library::ModeKind::None},
      {"SANE standard", "Color Halftone", scanner::library::ModeKind::None},
      {"any", "24bit Color", scanner::library::ModeKind::Color},
      {"any", "16bit Gray", scanner::library::ModeKind::Gray},
      {"any", "Infrared", scanner::library::ModeKind::None},
  };
  // As with sources, each row is checked on its own and labelled with its backend.
  for (const ModeCase& c : cases)
    EXPECT_EQ(scanner::library::ClassifyModeName(c.name).kind, c.kind) << c.backend << ": " << c.name;
}

// Where a backend offers several names of one kind, the plain one is chosen.
TEST(VendorNamesTest, PlainNamesAreBetterThanTheirVariants) {
  // Front beats Back, so a feeder offering both is driven on its front side.
  EXPECT_GT(scanner::library::ClassifySourceName("ADF Front").preference,
            scanner::library::ClassifySourceName("ADF Back").preference);
  // Lineart ranks above Halftone, so plain black-and-white wins where a backend offers both.
  EXPECT_GT(scanner::library::ClassifyModeName("Lineart").preference,
            scanner::library::ClassifyModeName("Halftone").preference);
  // A trailing bit count lowers the rank: "Color (48 bits)" loses to "Color".
  EXPECT_GT(scanner::library::ClassifyModeName("Color").preference,
            scanner::library::ClassifyModeName("Color (48 bits)").preference);
  // A leading "24bit" ranks level with plain "Color", yet "16bit Gray" below loses to "Gray".
  EXPECT_EQ(scanner::library::ClassifyModeName("24bit Color").preference,
            scanner::library::ClassifyModeName("Color").preference);
  EXPECT_GT(scanner::library::ClassifyModeName("Gray").preference,
            scanner::library::ClassifyModeName("16bit Gray").preference);
}

}  // namespace
}  // namespace folvex
